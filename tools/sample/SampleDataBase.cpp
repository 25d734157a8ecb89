/*
 * Builds the sample main data base and the part price archive as byte strings, and stores the
 * archive with the settings that point to it. One SampleTree carries the writer, the component id
 * counter and the shared blocks through the builders of the repair, parts and maintenance trees,
 * which pick their figures by engine layout and make. Blocks that link in a circle are reserved
 * first and set later, so call order matters: the maintenance tree needs component ids from the
 * repair tree, and the vehicle and suspension components, the indexes and the header follow.
 * Target structs hand block references to the index writers.
 */
#include "tools/sample/SampleDataBase.h"

#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <stdexcept>
#include <vector>

#include "tools/sample/AdbRecords.h"
#include "tools/sample/AdbWriter.h"
#include "tools/sample/SampleArticles.h"
#include "tools/sample/SampleFigureArticles.h"
#include "tools/sample/SampleHtmlArticles.h"
#include "tools/sample/SampleAtoZIndex.h"
#include "tools/sample/SampleLargeFigure.h"
#include "tools/sample/SamplePartFigures.h"
#include "tools/sample/SampleImages.h"
#include "tools/sample/SamplePieces.h"
#include "tools/sample/SampleVehicles.h"

namespace kez::sample {

namespace {

// Information types by their IT id.
enum ItId : std::int32_t {
    Precautions = 1,
    // Id 2 has a row in kItRows but no enumerator, since no section is built for it here. A new
    // enumerator needs a row of its own in that table to have a title.
    Description = 3,
    Adjustments = 5,
    Testing = 6,
    Diagnosis = 7,
    ComponentLocation = 8,
    Specifications = 9,
    Service = 10,
    PartsAndLabor = 12,
    Bulletins = 13,
    RelatedBulletins = 283,
    Hardware = 38,
    ExplodedDiagrams = 83,
    PartsInformation = 90,
    SpecialTools = 42,
    PromIdentification = 333,
    ServiceIntervals = 334,
    Replace = 335,
};

// Holds one row for each ItId enumerator, and the row for id 2. The rows do not stand in the order
// of their ids. Like the other tables of vectors and the string map, it is filled at run time, so
// sampleMainDataBase must not be called from the initializer of a global in another source file.
const std::vector<AdbItRow> kItRows = {
    {Precautions, 0, 0, "Precautions"},
    {2, 0, 0, "Applications"},
    {Description, 0, 0, "Description & Operation"},
    {Adjustments, 0, 0, "Adjustments"},
    {Testing, 0, 0, "Testing & Inspection"},
    {Diagnosis, 0, 0, "Diagnosis"},
    {ComponentLocation, 0, 0, "Component Locations"},
    {Specifications, 0, 0, "Specifications"},
    {Service, 0, 0, "Service & Repair"},
    {PartsAndLabor, 0, 0, "Parts & Labor"},
    {Bulletins, 32000, 0, "Technical Service Bulletins"},
    {RelatedBulletins, 0, 0, "Related Bulletins"},
    {ExplodedDiagrams, 0, 0, "Exploded Diagrams"},
    {Hardware, 0, 0, "Hardware & Accessories"},
    {PartsInformation, 0, 0, "Parts Information"},
    {SpecialTools, 0, 0, "Special Tools"},
    {PromIdentification, 0, 0, "PROM Identification"},
    {ServiceIntervals, 0, 0, "Maintenance Service Intervals"},
    {Replace, 0, 0, "Replace"},
};

// Specification types and the units of each.
const std::vector<AdbSpecTypeRow> kSpecTypes = {
    {Torque, "Torque", 0},
    {Length, "Length", 0},
    {Capacity, "Capacity", 0},
    {Pressure, "Pressure", 0},
    {Temperature, "Temperature", 0},
};

// Each unit names its quantity last, and kConversions pairs the units of one quantity in both
// directions. The pressures at engine speed have rows of their own because their conversions scale
// the first part of a value and leave the others at factor 1, so the speed stays as it is. The
// degree texts are split into two literals because C and F are hex digits: written in one, the
// escape would swallow the letter.
const std::vector<AdbUnitRow> kUnits = {
    {NewtonMeters, "Newton Meters", "N.m", Torque},
    {FootPounds, "Foot Pounds", "ft. lbs.", Torque},
    {Millimeters, "Millimeters", "mm", Length},
    {Inches, "Inches", "in.", Length},
    {Liters, "Liters", "L", Capacity},
    {Quarts, "Quarts", "qts.", Capacity},
    {Kilopascals, "Kilopascals", "kPa", Pressure},
    {PoundsPerSquareInch, "Pounds per Square Inch", "psi", Pressure},
    {KilopascalsAtRpm, "Kilopascals at Engine Speed", "kPa @ rpm", Pressure},
    {PsiAtRpm, "Pounds per Square Inch at Engine Speed", "psi @ rpm", Pressure},
    {DegreesCelsius, "Degrees Celsius", "\xB0" "C", Temperature},
    {DegreesFahrenheit, "Degrees Fahrenheit", "\xB0" "F", Temperature},
};

// Id, from unit, to unit; then a factor and an addend for each of three parts of a value.
const std::vector<AdbConversionRow> kConversions = {
    {{1, NewtonMeters, FootPounds}, {0.737562, 0, 0.737562, 0, 0.737562, 0}},
    {{2, FootPounds, NewtonMeters}, {1.35582, 0, 1.35582, 0, 1.35582, 0}},
    {{3, Millimeters, Inches}, {0.0393701, 0, 0.0393701, 0, 0.0393701, 0}},
    {{4, Inches, Millimeters}, {25.4, 0, 25.4, 0, 25.4, 0}},
    {{5, Liters, Quarts}, {1.05669, 0, 1.05669, 0, 1.05669, 0}},
    {{6, Quarts, Liters}, {0.946353, 0, 0.946353, 0, 0.946353, 0}},
    {{7, Kilopascals, PoundsPerSquareInch}, {0.145038, 0, 0.145038, 0, 0.145038, 0}},
    {{8, PoundsPerSquareInch, Kilopascals}, {6.89476, 0, 6.89476, 0, 6.89476, 0}},
    {{9, KilopascalsAtRpm, PsiAtRpm}, {0.145038, 0, 1, 0, 1, 0}},
    {{10, PsiAtRpm, KilopascalsAtRpm}, {6.89476, 0, 1, 0, 1, 0}},
    {{11, DegreesCelsius, DegreesFahrenheit}, {1.8, 32, 1.8, 32, 1.8, 32}},
    {{12, DegreesFahrenheit, DegreesCelsius}, {0.555556, -17.7778, 0.555556, -17.7778, 0.555556,
                                                -17.7778}},
};

// ---- What differs by engine and by make ----

// Figures of an engine layout (the cylinder arrangement named in the engine text).
struct EngineFamily {
    // Two characters, a letter and one digit. familyOf searches for the text, engineFigure reads
    // the digit as the number of cylinders, and the letter V selects the two-bank drawing and the
    // "Each bank" remark on the head gasket.
    const char* layout;
    const char* firingOrder;
    const char* headBoltTorque;  // in N.m: every pass a torque is given for
    const char* headBoltSteps;   // the note: the passes, with no values in a unit
    // A number rather than text because compressionTest also calculates the psi value from it.
    int compressionKpa;
    int oilPressureKpa;  // at 2000 rpm
    // Text without a unit: the specification table adds Liters as the unit, and the fluids article
    // appends " L" itself.
    const char* oilCapacityLiters;
    // Text without a unit, shown with Millimeters in the specification table and with " mm." in
    // the spark plug interval.
    const char* plugGapMm;
    const char* headGasketHours;  // regular, warranty
    const char* headGasketWarrantyHours;
};

// The layout of each row is also part of the keys under which blocks are shared, so two rows with
// the same layout would not give two sets of figures: familyOf stops at the first, and the shared
// blocks are written once.
const EngineFamily kFamilies[] = {
    {"L4", "1-3-4-2", "30", "then 90 degrees, then a further 90 degrees", 930, 290, "4.0", "1.1",
     "4.8", "4.1"},
    {"L6", "1-5-3-6-2-4", "30 then 60 then 115", "in sequence, in three passes", 1030, 310,
     "5.7", "0.89", "5.6", "4.9"},
    {"V6", "1-2-3-4-5-6", "45", "then 90 degrees", 1000, 300, "4.3", "1.5", "7.9", "6.8"},
    {"V8", "1-5-4-2-6-3-7-8", "30", "then 90 degrees, then a further 90 degrees", 1100, 340,
     "4.7", "1.4", "8.6", "7.4"},
};

// Finds the row whose layout stands as a word of its own in the engine text. "5.0L V8 VIN F"
// contains " V8 " and gives the V8 row; a layout at the very start or end of the text has no space
// on one side and is not found. The reference points into the static table, so it stays valid.
const EngineFamily& familyOf(const SampleModelRun& run)
{
    std::string engine = run.engine;
    for (const auto& family : kFamilies)
        if (engine.find(std::string(" ") + family.layout + " ") != std::string::npos)
            return family;
    // An engine without a family stops the whole build here, before a table or an article with
    // missing figures is written.
    throw std::out_of_range(std::string("no engine family for ") + run.engine);
}

// "5.0L" of "5.0L V8 VIN F".
std::string displacementOf(const SampleModelRun& run)
{
    std::string engine = run.engine;
    // Cuts at the first space. Without a space, find gives npos and the whole engine text comes
    // back.
    return engine.substr(0, engine.find(' '));
}

// Part numbers and prices of a make.
struct MakeParts {
    // Compared letter by letter with the make of a run, so spelling and case must agree with the
    // vehicle table.
    const char* make;
    const char* headGasket;
    const char* padKit;
    const char* rotor;
    const char* generator;
    const char* sparkPlug;
};

// sampleArchive repeats some of these numbers as literals: the head gaskets of Ford, Chevrolet and
// Jeep, the pad kits of Ford and Chevrolet and the Ford generator. A number changed here must
// change there too, or the archive's price belongs to a number that no part line carries.
const MakeParts kMakeParts[] = {
    {"Chevrolet", "10105117", "18022720", "14039000", "10463152", "5614006"},
    {"Dodge", "4663857", "4423896", "4313636", "5234014", "4557124"},
    {"Ford", "E7TZ-6051-A", "E7TZ-2001-A", "F1TZ-1125-B", "E9ZZ-10346-A", "AWSF-32P"},
    {"Honda", "12251-P2A-004", "45022-S04-000", "45251-S04-000", "31100-P2A-003",
     "98079-5514N"},
    {"Jeep", "53007523", "4713780", "52008484", "56005690", "4637556"},
    {"Nissan", "11044-1E400", "41060-1E425", "40206-1E405", "23100-1E400", "22401-1E415"},
    {"Toyota", "11115-74030", "04465-33050", "43512-33030", "27060-74430", "90919-01164"},
};

// The row of a table by make for the run's make.
template <class Row, size_t N>
const Row& rowOfMake(const Row (&rows)[N], const SampleModelRun& run)
{
    // The comparison goes through std::string because == on two char pointers would compare
    // addresses, not letters. The array is taken by reference so that its length N is deduced and
    // a table can grow without a count to maintain; the result refers to the table itself, not to
    // a copy.
    for (const auto& row : rows)
        if (std::string(row.make) == run.make)
            return row;
    // Both tables by make need a row for every make among the model runs; a make added to the
    // vehicles alone ends the build here.
    throw std::out_of_range(std::string("no sample row for ") + run.make);
}

const MakeParts& partsOf(const SampleModelRun& run) { return rowOfMake(kMakeParts, run); }

// Prices by part; the archive carries newer ones for some of them.
constexpr const char* kHeadGasketPrice = "38.60";
// One price serves all makes. The archive has 58.90 for the Ford pad kit and 64.15 for the
// Chevrolet one, so either differs from this price and the source of a shown price can be told.
constexpr const char* kPadKitPrice = "61.35";
// The archive has no row for a rotor, so this price stands alone.
constexpr const char* kRotorPrice = "88.00";
// The archive has 229.00 for the Ford generator only; the other makes have no archive row for this
// part.
constexpr const char* kGeneratorPrice = "245.00";
// No spark plug has a row in the archive either.
constexpr const char* kSparkPlugPrice = "3.15";

// One engine bulletin for each make, found through rowOfMake, which needs the member named make.
struct SampleBulletin {
    const char* make;
    const char* name;
    const char* number;
    // Six digits: two each for year, month and day, as bulletinList formats its own dates.
    // "910418" is 18 April 1991.
    const char* date;
    const char* synopsis;
    const char* repair;
};

// promsOf names the Chevrolet bulletin by its number, 91-102-6E, as a literal. If the number
// changes here, the PROM records must follow, or they refer to a bulletin that the tree does not
// hold.
const SampleBulletin kBulletins[] = {
    {"Chevrolet", "Engine - Spark Knock During Acceleration", "91-102-6E", "910418",
     "Spark knock on light acceleration may be caused by carbon deposits or an early PROM.",
     "Clean the combustion chambers with top engine cleaner, then check the PROM "
     "identification; install the superseding PROM where one is listed."},
    {"Dodge", "Engine - Hesitation On Acceleration", "18-05-93", "930308",
     "A hesitation when accelerating from a stop with a cold engine.",
     "Reprogram the engine controller with the revised calibration."},
    {"Ford", "Engine - Ticking Noise At Cold Start", "92-14-8", "920713",
     "A ticking noise from the valve train for up to 30 seconds after a cold start.",
     "Replace the hydraulic lash adjusters and change the engine oil and filter."},
    {"Honda", "Engine - Oil Leak At Distributor", "95-018", "950320",
     "Oil seeps from the distributor housing onto the transaxle.",
     "Replace the distributor O-ring and the shaft seal; clean the area before the "
     "final inspection."},
    {"Jeep", "Engine - Rear Main Seal Leak", "09-02-96", "960212",
     "Oil drips from the bell housing after the vehicle is parked overnight.",
     "Replace the rear main seal with the revised two-piece seal."},
    {"Nissan", "Engine - Timing Chain Noise", "NTB95-042", "950601",
     "A rattle from the front of the engine at idle after a cold start.",
     "Replace the upper timing chain tensioner."},
    {"Toyota", "Engine - Rough Idle After Cold Start", "EG93-004", "930122",
     "The engine idles roughly for the first minutes after a cold start.",
     "Clean the idle air control passages and the throttle body."},
};

const SampleBulletin& bulletinOf(const SampleModelRun& run) { return rowOfMake(kBulletins, run); }

// Judged by the first year alone, so a run that begins in 1981 and goes on past 1982 counts as one
// without an engine computer for all its years. Runs without one get no electrical branch in
// either the repair tree or the parts tree.
bool hasEngineComputer(const SampleModelRun& run) { return run.firstYear >= 1982; }
bool hasProms(const SampleModelRun& run)
{
    // The engine computer is required because the PROM list hangs below the electrical branch,
    // which repairRoot leaves out for earlier runs.
    return hasEngineComputer(run) && std::string(run.make) == "Chevrolet";
}

// ---- Figures ----

constexpr std::int32_t kFigureTime = 1767225600;

// A hot spot over an area of a piece (its number).
AdbHotSpot hotSpot(std::uint8_t piece, const DrawnArea& area, BlockRef target)
{
    // Pieces count from 0 in the order in which addFigure gets them. The casts are needed because
    // a braced list refuses a narrowing from int; they do not check the range, so the area must
    // fit into 16 bits.
    return {piece, static_cast<std::int16_t>(area.left), static_cast<std::int16_t>(area.top),
            static_cast<std::int16_t>(area.right), static_cast<std::int16_t>(area.bottom), target};
}

// A figure of one row of pieces and its image record.
BlockRef addFigure(AdbWriter& w, const std::string& title, const std::vector<AdbHotSpot>& spots,
                   const std::vector<AdbBitmap>& pieces, const std::string& caption)
{
    // Writes from the inside out, since each block names the ones before it: first the pieces,
    // then the image block with spots and caption, then the image record. The record is what comes
    // back and what articles and lists refer to. The order of the pieces settles the numbers that
    // the hot spots use.
    std::vector<BlockRef> blocks;
    for (const auto& piece : pieces)
        blocks.push_back(addBitmap(w, piece));
    return addImageRecord(w, addImageBlock(w, {title, kFigureTime, spots, 1, blocks, caption}));
}

// A line drawing shrunk into grey levels, as the standard formats carry scanned figures.
BrimoltImage greyFigure(int width, int height, unsigned seed)
{
    BrimoltImage image = bilevelImageOf(drawLineArt(width, height, seed), 200);
    image.reduce(2, 1);
    return image;
}

// ---- The tree ----

// Builds the tree. Nodes alike for several runs are written once, under a key.
class SampleTree {
public:
    // Public because the builders write through it directly as well as through the methods here.
    // Everything goes into this one writer, so the order of calls settles the ids and places of
    // the blocks, and a new block put between old ones shifts those that follow.
    AdbWriter writer{"2.3"};

    // Children by run of model years.
    BlockRef byRun(const std::function<std::vector<BlockRef>(const SampleModelRun&)>& children)
    {
        // Calls children at once, one time for each run and in the order of the runs, and gives
        // each run a range of its own. A run with first id 40 and a count of 3 becomes the range
        // {40, 3, list}. A run whose list is empty still gets a range, with no children in it.
        std::vector<AdbVehicleRange> ranges;
        for (const auto& run : sampleModelRuns())
            ranges.push_back({run.firstCarId, run.count(), children(run)});
        return writer.childList(ranges);
    }

    // The single-block form of sharedList, kept in the same map: the block is stored as a list of
    // one. Both forms therefore share one set of keys, and a key must not be used for a list in
    // one place and for a single block in another, as front() would then give just the first
    // entry.
    BlockRef shared(const std::string& key, const std::function<BlockRef()>& make)
    {
        return sharedList(key, [&] { return std::vector<BlockRef>{make()}; }).front();
    }
    std::vector<BlockRef> sharedList(const std::string& key,
                                     const std::function<std::vector<BlockRef>()>& make)
    {
        // Calls make on the first use of a key; later calls get the stored blocks, and their own
        // make is ignored. Whatever the blocks depend on must therefore be in the key or be the
        // same for every caller. A make may ask for other shared blocks, as the engine
        // specifications do for the cooling table: the result is inserted after make returns, and
        // insertion leaves the entries of a std::map where they are.
        auto it = shared_.find(key);
        if (it == shared_.end())
            it = shared_.emplace(key, make()).first;
        // A copy of the list, so a caller can add to it without changing what the next caller
        // gets.
        return it->second;
    }

    // For children that are the same for every vehicle. An empty list gives a node with no child
    // list at all, not one with an empty list.
    BlockRef section(ItId it, const std::vector<BlockRef>& children)
    {
        return addInformationType(writer, it,
                                  children.empty() ? kNoBlock : writer.childListForAll(children));
    }
    // For children that differ by run. Unlike section, it writes a child list even where the lists
    // of some or all runs are empty.
    BlockRef sectionByRun(ItId it,
                          const std::function<std::vector<BlockRef>(const SampleModelRun&)>& children)
    {
        return addInformationType(writer, it, byRun(children));
    }

    // Takes the next component id from the same counter as setComponent, so the ids of the
    // components made through this class do not repeat. The arguments are complete before the
    // call, so components among the children have lower ids than their parent.
    BlockRef component(const std::string& name, BlockRef childList, BlockRef mfgLink = kNoBlock)
    {
        return addComponent(writer, {name, childList, mfgLink, 'C', nextCompId_++});
    }
    // A component reserved before its children, so that links can name it.
    BlockRef reserveComponent() { return writer.reserve(adb::Component); }
    // Answers the component id.
    std::int32_t setComponent(BlockRef block, const std::string& name, BlockRef childList,
                              BlockRef mfgLink = kNoBlock)
    {
        // The counter is read for the record and raised only on return, so the id answered is the
        // one written. The first component set is the engine: its record gets 100, 100 is
        // answered, and the brakes get 101. Reserving a block does not take a component id.
        writer.set(block, componentRecord(writer, writer.nextId(),
                                          {name, childList, mfgLink, 'C', nextCompId_}));
        return nextCompId_++;
    }

    // A link list naming one node path, for every vehicle.
    BlockRef linkTo(const std::vector<BlockRef>& path)
    {
        // The path runs from the root of a tree down to the target. Its blocks need only be
        // reserved, not set, which is what lets an article link to a section that is still to
        // contain it.
        return writer.childListForAll({writer.nodePath(path)});
    }

private:
    std::int32_t nextCompId_ = 100;
    // Blocks already written, by key. The references belong to the writer of this tree and mean
    // nothing in another one.
    std::map<std::string, std::vector<BlockRef>> shared_;
};

// The blocks that links name, reserved before the blocks that link to them.
struct LinkTargets {
    BlockRef repairRoot = kNoBlock;
    BlockRef vehicle = kNoBlock;
    BlockRef engine = kNoBlock;
    BlockRef brakes = kNoBlock;
};

// What repairRoot hands on. The component ids go into the service intervals, the vehicle block is
// still to be set by setVehicleComponent, and the index targets are complete once
// sampleMainDataBase has added the intervals.
struct RepairTree {
    BlockRef root = kNoBlock;
    BlockRef vehicle = kNoBlock;  // reserved first in the root, set last
    RepairIndexTargets index;
    std::int32_t engineCompId = 0;
    std::int32_t brakesCompId = 0;
};

// ---- Engine ----

BlockRef engineFigure(SampleTree& t, const SampleModelRun& run, BlockRef specLinks)
{
    const EngineFamily& family = familyOf(run);
    // Reads one digit: '8' - '0' is 8 for "V8". A layout with ten or more cylinders would need
    // another way to get the number.
    int cylinders = family.layout[1] - '0';
    // Keyed by the layout alone, so the specification links of the first call are the ones kept.
    // That holds because engineRoot passes the same links each time. The description article and
    // the component locations thus show one and the same figure.
    return t.shared(std::string("engine figure ") + family.layout, [&] {
        const bool vee = family.layout[0] == 'V';
        // The layout function gets the same size, cylinder count and vee flag as the drawing
        // below, so the hot spot lies on the engine block as drawn. Changing the arguments of one
        // call alone would move them apart.
        const DrawnArea block =
            engineFigureLayout(kPageFigureWidth, kPageFigureHeight, cylinders, vee).block;
        return addFigure(
            t.writer, std::string(family.layout) + " Engine Component Locations",
            {hotSpot(0, block, specLinks)},
            {bilevelPiece(drawEngineFigure(kPageFigureWidth, kPageFigureHeight, cylinders, vee), 17)},
            std::string("Fig. 1: ") + family.layout + " engine, top view (firing order " +
                family.firingOrder + ")");
    });
}

// The engine compartment from above in two pieces side by side, arithmetic-coded.
BlockRef engineCompartmentFigure(SampleTree& t, BlockRef specLinks)
{
    return t.shared("engine compartment", [&] {
        // The hot spot stands on piece 0, the left half. Its area is given by hand, from (20, 20)
        // to (220, 150), inside the 640 by 480 drawing; the right half has none.
        return addFigure(t.writer, "Engine Compartment Components",
                         {{0, 20, 20, 220, 150, specLinks}},
                         {bilevelPiece(drawLineArt(640, 480, 11), 17),
                          bilevelPiece(drawLineArt(640, 480, 12), 17)},
                         "Fig. 2: Engine compartment, left and right side");
    });
}

// Scanned at half the resolution down the page: every stored row stands for two.
BlockRef compressionGaugeFigure(SampleTree& t)
{
    // Used twice: as a child of the testing section and in the header's table of specification
    // images. The key makes both refer to one image record.
    return t.shared("compression gauge", [&] {
        return addFigure(t.writer, "Compression Gauge Installation", {},
                         {bilevelPiece(drawLineArt(640, 480, 13), 18)},
                         "Fig. 1: Gauge adapter in the spark plug hole");
    });
}

// A cell of a specification table: one row and one column, the data flag set outside the
// first column (the labels).
AdbSpecCell specCell(std::int32_t row, std::int32_t column, const std::string& value,
                     std::int32_t unit = 0)
{
    AdbSpecCell c;
    c.row = row;
    c.column = column;
    c.value = value;
    c.unitId = unit;
    // Judged by the column number alone. A text such as "With rear heater", which stands in column
    // 2 of the cooling table, has the flag set although it reads like a label.
    c.field4 = column > 1;
    // One row and one column is the default. coolingSpecificationText sets extra[0] to 2 for a
    // cell over two rows and extra[1] to 2 for one over two columns.
    c.extra[0] = c.extra[1] = 1;
    return c;
}

// The specification figures: names of the specification image table.
constexpr const char* kGaugeFigureName = "COMPRESSION GAUGE";
// A specification refers to its figure by this name and not by a block. The constant is used both
// in the cell and in the header's image table, so the two cannot drift apart.
constexpr const char* kClampFigureName = "Hose Clamps";

BlockRef hoseClampFigure(SampleTree& t)
{
    return t.shared("hose clamps", [&] {
        return addFigure(t.writer, "Hose Clamp Position", {},
                         {bilevelPiece(drawLineArt(320, 240, 14), 17)},
                         "Fig. 1: Clamp screw on top of the hose");
    });
}

std::string engineSpecificationText(const EngineFamily& family)
{
    AdbSpecification spec;
    // The four specification builders here use the versions 3, 1, 2 and 0 and fill different
    // fields for them. This one has headings in the columns, a note on a cell, a figure among the
    // note lines and a text below the table.
    spec.version = 3;
    spec.firstNumber = Torque;
    spec.tableText = std::string(family.layout) + " Engine Mechanical";
    // Six row records for the six calls of row() below; a new line in the table needs this count
    // raised as well.
    spec.rows.assign(6, {{0, 0, 'R', 0, 0, 0}, {}, ""});
    spec.columns = {{{0, 0, 'C', 0, 0, 0}, {}, "Component"},
                    {{0, 0, 'C', 0, 0, 0}, {}, "Specification"}};
    // Adds two cells for a table row: the name in column 1, without a unit, and the value in
    // column 2 with its unit. The note becomes the text of the value cell, which emplace_back
    // hands back by reference.
    auto row = [&](std::int32_t r, const std::string& name, const std::string& value,
                   std::int32_t unit, const std::string& note = "") {
        spec.cells.push_back(specCell(r, 1, name));
        spec.cells.emplace_back(specCell(r, 2, value, unit)).text = note;
    };
    // For the L6 the value is "30 then 60 then 115", all in newton meters. Turns in degrees go
    // into the note instead, so that the unit of the cell applies to every number in it.
    row(1, "Cylinder head bolts", family.headBoltTorque, NewtonMeters, family.headBoltSteps);
    row(2, "Compression pressure, minimum", std::to_string(family.compressionKpa), Kilopascals);
    row(3, "Oil pressure at 2000 rpm", std::to_string(family.oilPressureKpa), Kilopascals);
    row(4, "Oil capacity with filter", family.oilCapacityLiters, Liters);
    row(5, "Spark plug gap", family.plugGapMm, Millimeters);
    // Unit 0 means none: the dashes and digits of a firing order are text, not a quantity to
    // convert.
    row(6, "Firing order", family.firingOrder, 0);
    spec.noteLines = {kGaugeFigureName};
    spec.notesText = "Values apply to an engine at operating temperature unless stated.";
    return specificationText(spec);
}

// Cooling system specifications in the oldest format with a "VERSION" line: a cell spanning two
// rows and one spanning two columns, notes (one of them the bare "Note:" that is never shown),
// an empty place, and a figure named in a cell.
std::string coolingSpecificationText()
{
    AdbSpecification spec;
    spec.version = 1;
    spec.firstNumber = Capacity;
    spec.tableText = "Cooling System";
    // Six row records and three columns without heading texts; the cells below must stay within
    // these numbers.
    spec.rows.assign(6, {{0, 0, 'R', 0, 0, 0}, {}, ""});
    spec.columns.assign(3, {{0, 0, 'C', 0, 0, 0}, {}, ""});
    // Returns a reference into spec.cells, which holds only until the next call, because adding a
    // cell can move the whole vector. That is why each cell is finished before the next one is
    // added.
    auto cell = [&](std::int32_t row, std::int32_t column, const std::string& value,
                    std::int32_t unit = 0) -> AdbSpecCell& {
        return spec.cells.emplace_back(specCell(row, column, value, unit));
    };
    // This label covers rows 1 and 2, with and without a rear heater. Row 2 therefore begins with
    // its cell in column 2, and a cell at (2, 1) would collide with it.
    cell(1, 1, "Coolant capacity").extra[0] = 2;
    cell(1, 2, "With rear heater");
    cell(1, 3, "7.5", Liters).field1 = 2;
    cell(2, 2, "Without rear heater");
    cell(2, 3, "6.8", Liters).field1 = 2;
    cell(3, 1, "Radiator cap opening pressure");
    AdbSpecCell& cap = cell(3, 2, "108", Kilopascals);
    // The value covers columns 2 and 3, so row 3 has no cell in column 3.
    cap.extra[1] = 2;
    cap.field1 = 1;
    cap.text = "Note:";
    // Neither this row nor the next has a cell in column 3; these are the places left empty.
    cell(4, 1, "Cooling fan switches on");
    cell(4, 2, "95", DegreesCelsius);
    cell(5, 1, "Cooling fan switches off");
    cell(5, 2, "90", DegreesCelsius);
    cell(6, 1, "Hose clamp torque");
    AdbSpecCell& clamp = cell(6, 2, "3", NewtonMeters);
    clamp.text = "Tighten the clamps with the engine cold, the screw on the top of the hose so "
                 "that it can be reached from above.";
    // A cell with no value whose line names the clamp figure. The name must be in the header's
    // table of specification images for the figure to be found.
    cell(6, 3, "").lines = {kClampFigureName};
    spec.noteLines = {};
    return specificationText(spec);
}

BlockRef engineDescription(SampleTree& t, const SampleModelRun& run, BlockRef figure,
                           BlockRef specLinks, BlockRef testLinks)
{
    const EngineFamily& family = familyOf(run);
    // Two writers share the work: IsoArticleWriter makes the typeset parts, and ArticleText takes
    // their bytes and adds the links and the figure, which need block references. The pieces must
    // be appended in reading order, because each call adds to the end of the text.
    IsoArticleWriter heading;
    heading.centred().size(15).bold().text(std::string(run.engine) + " ENGINE").plain();
    heading.leftAligned().lineEnd().lineEnd();
    ArticleText text;
    text.text(heading.bytes());
    text.text("The " + displacementOf(run) + " " + family.layout + " engine of the " +
              std::to_string(run.firstYear) + "-" + std::to_string(run.lastYear) + " " +
              run.make + " " + run.model + " fires in the order " + family.firingOrder +
              ".\nSee the ");
    // A metalink encloses its own wording, so the words of the link stand between the start and
    // metalinkEnd; without the end, the text after it would belong to the link.
    text.metalink(specLinks).text("engine specifications").metalinkEnd();
    // A hyperlink writes its own label ("See: " and the target).
    text.text(" before any repair, and test the compression when a cylinder misfires (");
    text.hyperlink(testLinks).text(").\n\n");
    text.figure(figure).text("\n");
    return addArticle(t.writer, text.data(), false, 1);
}

BlockRef compressionTest(SampleTree& t, const SampleModelRun& run)
{
    const EngineFamily& family = familyOf(run);
    // The text depends on nothing but the minimum pressure of the family, so runs of one layout
    // share the article even when their makes differ.
    return t.shared(std::string("compression ") + family.layout, [&] {
        IsoArticleWriter a;
        a.size(15).bold().text("COMPRESSION TEST").plain().lineEnd().lineEnd();
        a.text("1.").column(5).line("Run the engine to operating temperature, then stop it.");
        a.text("2.").column(5).line("Disable the ignition and the fuel injection.");
        a.text("3.").column(5).line("Remove all spark plugs and open the throttle fully.");
        a.text("4.").column(5).line("Crank each cylinder through five compression strokes.");
        a.lineEnd();
        a.text("Minimum pressure").dotBreak();
        // Multiplies before dividing, since 145 / 1000 on its own is 0 in whole numbers. The
        // result is cut off, not rounded: 930 kPa gives 134850 / 1000 = 134 psi, and 1100 kPa
        // gives 159.
        a.line(std::to_string(family.compressionKpa) + " kPa (" +
               std::to_string(family.compressionKpa * 145 / 1000) + " psi)");
        a.text("Largest difference between cylinders").dotBreak().line("10%");
        return addArticle(t.writer, a.bytes());
    });
}

BlockRef engineBulletins(SampleTree& t, const SampleModelRun& run)
{
    const SampleBulletin& b = bulletinOf(run);
    // Keyed by make, so all the runs of a make list the same bulletin, whatever their engine.
    return t.shared(std::string("bulletin ") + run.make, [&] {
        IsoArticleWriter a;
        a.bold().text(b.number).plain().text(" - ").line(b.name);
        a.lineEnd().line(b.synopsis).lineEnd().line(b.repair);
        BlockRef article = addArticle(t.writer, a.bytes());
        // The mask has one bit for the kind of the children, here an article. It must agree with
        // the child list; bulletinList uses the bit for contents groups where it wraps the article
        // in one.
        return addBulletin(t.writer, {b.name, t.writer.childListForAll({article}),
                                      1u << adb::Article, 0, b.number, b.date, b.synopsis, 1});
    });
}

// The Cherokee's long list of engine bulletins: dates on both sides of 2000, some of customer
// interest, some made of several articles in a contents group.
bool hasBulletinList(const SampleModelRun& run) { return std::string(run.make) == "Jeep"; }

std::vector<BlockRef> bulletinList(SampleTree& t)
{
    // One list for all callers: the bulletins section of the Jeep runs and relatedBulletins get
    // the same 34 blocks, and the bulletins are written on the first call.
    return t.sharedList("bulletin list", [&] {
        static const char* const kTopics[] = {
            "Idle Speed Fluctuation",        "Check Engine Lamp On, Code 12",
            "Coolant Loss At Thermostat",    "Oil Pressure Gauge Reads Low",
            "Exhaust Manifold Stud Failure", "Hard Start When Hot",
            "Fuel Pump Noise",               "Crankshaft Position Sensor Gap",
            "Valve Cover Gasket Seepage",    "Serpentine Belt Chirp",
            "Surge At Highway Speed",        "Throttle Position Sensor Drift",
            "Camshaft Sensor Connector",     "Cold Start Stall",
            "Oxygen Sensor Heater Circuit",  "Knock Sensor Sensitivity",
            "Water Pump Weep Hole Drip",     "Intake Manifold Vacuum Leak",
            "Engine Mount Vibration",        "Air Filter Housing Whistle",
            "Fan Clutch Roar On Start",      "Spark Plug Wire Routing",
            "PCV Valve Freeze-Up",           "Timing Cover Oil Leak",
            "Starter Drag In Cold Weather",  "Injector Tick At Idle",
            "Misfire Under Load",            "Oil Filter Adapter Leak",
            "Accessory Drive Bearing Noise", "Radiator Cap Venting",
            "Head Gasket Coolant Seep",      "Fuel Rail Pressure Low",
            "Dipstick Tube Seal",            "Evaporative Purge Flow",
        };
        std::vector<BlockRef> list;
        int n = 0;
        for (const char* topic : kTopics) {
            // Dates from 1998 to 2001, two-digit years; every fifth of customer interest.
            int year = (98 + n / 9) % 100;
            // Month and day are spread by the remainders, and the day stays between 1 and 28, so
            // each date exists in its month. For n = 20 the year is (98 + 2) % 100 = 0, the month
            // 1 + 100 % 12 = 5 and the day 1 + 140 % 28 = 1, which gives the date "000501".
            int month = 1 + (n * 5) % 12;
            int day = 1 + (n * 7) % 28;
            // A date takes six characters and a number nine, such as "00-160-06" for n = 20; each
            // fits with its terminating null.
            char date[8], number[16];
            std::snprintf(date, sizeof date, "%02d%02d%02d", year, month, day);
            std::snprintf(number, sizeof number, "%02d-%03d-%02d", year, 100 + n * 3, n % 7);
            std::string name = std::string("Engine - ") + topic;
            IsoArticleWriter a;
            a.bold().text(number).plain().text(" - ").line(name);
            a.lineEnd().line("Follow the repair steps of this bulletin.");
            BlockRef article = addArticle(t.writer, a.bytes());
            // True for n = 3, 11, 19 and 27. These bulletins hold a "Procedures" group with the
            // article inside it, the others the article directly.
            bool grouped = n % 8 == 3;
            BlockRef children = grouped
                ? t.writer.childListForAll({addToc(t.writer, "Procedures",
                                                   t.writer.childListForAll({article}))})
                : t.writer.childListForAll({article});
            // Must follow the same choice as the children above, so that the bulletin announces
            // the kind of node that it really holds.
            std::uint32_t mask = grouped ? 1u << adb::TableOfContents : 1u << adb::Article;
            list.push_back(addBulletin(t.writer, {name, children, mask, 0, number, date,
                                                  "Engine bulletin " + std::to_string(n + 1),
                                                  static_cast<std::int8_t>(n % 5 == 0)}));
            ++n;
        }
        return list;
    });
}

// Related bulletins beside the list: two of the list again and two of their own.
std::vector<BlockRef> relatedBulletins(SampleTree& t)
{
    std::vector<BlockRef> list = bulletinList(t);
    // Takes the blocks of entries 1 and 4 themselves, not copies, so these bulletins appear under
    // both headings. The list must have at least five topics for this.
    std::vector<BlockRef> related{list[1], list[4]};
    for (const char* topic : {"Transmission Shift Flare", "Cooling Fan Relay"}) {
        std::string name = std::string("Powertrain - ") + topic;
        BlockRef article = addArticle(t.writer, name + ": replace the relay and retest.");
        // The size tells the two topics apart. It is 2 before the first one is added, which gets
        // 97-211-01 and the 1997 date, and 3 before the second, which gets 00-014-02 and the date
        // in 2000. Another block put into the starting list would give both topics the second
        // number.
        related.push_back(addBulletin(t.writer, {name, t.writer.childListForAll({article}),
                                                 1u << adb::Article, 0,
                                                 related.size() == 2 ? "97-211-01" : "00-014-02",
                                                 related.size() == 2 ? "970614" : "000302",
                                                 name, 0}));
    }
    return related;
}

// Answers the component id.
std::int32_t engineRoot(SampleTree& t, const LinkTargets& targets, RepairIndexTargets& index)
{
    // The specifications and the testing section come first because the link lists to them are
    // built from their blocks, and the description and the figures need those links. Each layout
    // has its own list, while the cooling table in it is one block for all layouts.
    BlockRef specs = t.sectionByRun(Specifications, [&](const SampleModelRun& run) {
        const EngineFamily& family = familyOf(run);
        return t.sharedList(std::string("engine spec ") + family.layout, [&] {
            return std::vector<BlockRef>{
                addSpecification(t.writer, std::string(family.layout) + " Engine Mechanical",
                                 engineSpecificationText(family)),
                t.shared("cooling spec", [&] {
                    return addSpecification(t.writer, "Cooling System",
                                            coolingSpecificationText());
                })};
        });
    });
    BlockRef testing = t.sectionByRun(Testing, [&](const SampleModelRun& run) {
        return std::vector<BlockRef>{compressionTest(t, run), compressionGaugeFigure(t)};
    });
    // The root and the engine are still only reserved here; the path names them by their blocks.
    // Both are set later, the engine at the end of this function and the root at the end of
    // repairRoot.
    BlockRef specLinks = t.linkTo({targets.repairRoot, targets.engine, specs});
    BlockRef testLinks = t.linkTo({targets.repairRoot, targets.engine, testing});

    BlockRef description = t.sectionByRun(Description, [&](const SampleModelRun& run) {
        BlockRef figure = engineFigure(t, run, specLinks);
        return std::vector<BlockRef>{engineDescription(t, run, figure, specLinks, testLinks)};
    });
    BlockRef locations = t.sectionByRun(ComponentLocation, [&](const SampleModelRun& run) {
        return std::vector<BlockRef>{engineFigure(t, run, specLinks),
                                     engineCompartmentFigure(t, specLinks)};
    });
    BlockRef bulletins = t.sectionByRun(Bulletins, [&](const SampleModelRun& run) {
        std::vector<BlockRef> list{engineBulletins(t, run)};
        if (hasBulletinList(run))
            for (BlockRef b : bulletinList(t))
                list.push_back(b);
        return list;
    });
    // Built for everyone, but listed below only for runs with the long bulletin list.
    BlockRef related = t.section(RelatedBulletins, relatedBulletins(t));

    index.engineTesting = testing;
    index.engineSpecs = specs;
    // The order in the list is the order of the children. For the runs with the long bulletin
    // list, the related bulletins come last.
    BlockRef children = t.byRun([&](const SampleModelRun& run) {
        std::vector<BlockRef> list{description, locations, testing, specs, bulletins};
        if (hasBulletinList(run))
            list.push_back(related);
        return list;
    });
    // A name of the component for each run, such as "Engine, 5.0L V8 VIN F", passed on as its
    // mfgLink. The component itself stays one block for all vehicles.
    BlockRef names = t.byRun([&](const SampleModelRun& run) {
        return std::vector<BlockRef>{addMfgName(t.writer, std::string("Engine, ") + run.engine)};
    });
    // Fills the block that repairRoot reserved. The id answered here goes into the service
    // intervals of the engine.
    return t.setComponent(targets.engine, "Engine", children, names);
}

// ---- Brakes ----

// Column headings in the column records' texts; the front and rear axles in rows of their own.
std::string brakeSpecificationText()
{
    AdbSpecification spec;
    spec.version = 2;
    spec.firstNumber = Length;
    spec.tableText = "Disc Brakes";
    spec.rows.assign(2, {{0, 0, 'R', 0, 0, 0}, {}, ""});
    spec.columns = {{{0, 0, 'C', 0, 0, 0}, {}, ""},
                    {{0, 0, 'C', 0, 0, 0}, {}, "Minimum rotor thickness"},
                    {{0, 0, 'C', 0, 0, 0}, {}, "Maximum runout"},
                    {{0, 0, 'C', 0, 0, 0}, {}, "Caliper bolts"}};
    // Eight cells for two rows of four columns. Column 1 has no heading and holds the axle; the
    // units belong to the cells, since column 4 is a torque and the two before it are lengths.
    spec.cells = {specCell(1, 1, "Front"),
                  specCell(1, 2, "26.0", Millimeters),
                  specCell(1, 3, "0.05", Millimeters),
                  specCell(1, 4, "25", NewtonMeters),
                  specCell(2, 1, "Rear"),
                  specCell(2, 2, "8.4", Millimeters),
                  specCell(2, 3, "0.08", Millimeters),
                  specCell(2, 4, "22", NewtonMeters)};
    spec.noteLines = {};
    spec.notesText = "Replace rotors worn below the minimum thickness;\ndo not machine them.";
    return specificationText(spec);
}

std::string brakeTableData()
{
    // A cell here takes the column first and then the row, the other way round from specCell: (2,
    // 2) and (3, 2) are neighbours in one row. The numbers in braces are the notes of a cell and
    // refer to the note() calls at the end.
    TableRecordWriter t;
    t.cell(1, 1, 0x0C02, "BRAKE LINING SPECIFICATIONS");
    t.cell(1, 2, 0x4000, "Lining");
    t.cell(2, 2, 0x4000, "New thickness", {1});
    t.cell(3, 2, 0x4000, "Service limit");
    t.cell(1, 3, 0x4000, "");
    t.cell(2, 3, 0x4000, "mm");
    t.cell(3, 3, 0x4000, "mm");
    t.cell(1, 4, 0x0000, "Front disc pads");
    t.cell(2, 4, 0x0000, "10.0");
    t.cell(3, 4, 0x0000, "2.0", {2});
    t.cell(1, 5, 0x0000, "Rear disc pads");
    t.cell(2, 5, 0x0000, "9.0");
    t.cell(3, 5, 0x0000, "2.0", {2});
    t.cell(1, 6, 0x0000, "Rear drum shoes");
    t.cell(2, 6, 0x0000, "4.5");
    // The text is joined from two parts because C is a hex digit and would be read into the escape
    // before it. The degree sign is the byte F8 here and B0 in kUnits, so the two texts cannot be
    // copied into each other.
    t.cell(3, 6, 0x0000, std::string("1.0 at 20\xF8") + "C", {2, 3});
    t.note(1, {"Measured without the backing plate."});
    t.note(2, {"Replace the linings of both wheels", "of an axle together."});
    // Note 3 has no lines, although the cell for the drum shoes refers to it beside note 2: a note
    // can exist without a text.
    t.note(3, {});
    return t.tableData(3, 2);
}

// A table without fixed columns, one heading row, and a noted cell without text.
std::string drumTableData()
{
    TableRecordWriter t;
    t.cell(1, 1, 0x4000, "Drum diameter");
    t.cell(2, 1, 0x4000, "Maximum");
    t.cell(3, 1, 0x4000, "Out of round");
    t.cell(1, 2, 0x0000, "9.50 in.");
    t.cell(2, 2, 0x0000, "9.56 in.");
    t.cell(3, 2, 0x0000, "", {1});
    t.cell(1, 3, 0x0000, "11.00 in.");
    t.cell(2, 3, 0x0000, "11.09 in.");
    t.cell(3, 3, 0x0000, "0.006 in.");
    t.note(1, {"Not listed for this drum; measure at three points."});
    return t.tableData(2, 1);
}

BlockRef brakePadArticle(SampleTree& t, BlockRef figure, BlockRef specLinks, BlockRef tableLinks)
{
    IsoArticleWriter heading;
    heading.centred().size(15).bold().text("FRONT DISC BRAKE PADS").plain().leftAligned();
    heading.lineEnd().lineEnd().bold().text("REMOVAL").plain().lineEnd();
    heading.text("1.").column(5).line("Raise and support the vehicle. Remove the front wheels.");
    heading.text("2.").column(5).text("Remove the caliper guide pin bolts. ");
    // The article is put together in turns. Step 2 of the removal ends without a line end so that
    // the link to the specifications follows on the same line, and the line break is added after
    // it. Step 1 of the installation is left open in the same way for the link to the lining
    // table.
    ArticleText text;
    text.text(heading.bytes()).hyperlink(specLinks).text("\n");
    IsoArticleWriter steps;
    steps.text("3.").column(5).line("Lift the caliper off the rotor and support it with wire;");
    // The same column as the line before, without a number, so that the sentence goes on aligned
    // under its step.
    steps.column(5).line("do not let the caliper hang from the brake hose.");
    steps.text("4.").column(5).line("Remove the pads from the anchor bracket.").lineEnd();
    steps.bold().text("INSTALLATION").plain().lineEnd();
    steps.text("1.").column(5).text("Check the lining thickness against the ");
    text.text(steps.bytes()).metalink(tableLinks).text("lining specifications").metalinkEnd();
    text.text(".\n");
    IsoArticleWriter rest;
    rest.text("2.").column(5).line("Install the pads with the wear indicators at the top.");
    rest.text("3.").column(5).line("Install the caliper and tighten the guide pin bolts.");
    rest.text("4.").column(5).line("Pump the brake pedal until it is firm before driving.");
    rest.lineEnd();
    text.text(rest.bytes()).figure(figure).text("\n");
    // The count is left to be taken from the text.
    return addArticle(t.writer, text.data(), false, -1);
}

// Answers the component id.
std::int32_t brakesRoot(SampleTree& t, const LinkTargets& targets, RepairIndexTargets& index)
{
    AdbWriter& w = t.writer;
    BlockRef specNode = addSpecification(w, "Disc Brake Specifications", brakeSpecificationText());
    BlockRef table = addTableRecord(w, addTableDataWithId(w, "Brake Lining Specifications",
                                                           brakeTableData()));
    BlockRef drums = addTableRecord(w, addTableDataWithId(w, "Brake Drum Specifications",
                                                           drumTableData()));
    BlockRef specs = t.section(Specifications, {specNode, table, drums});
    // This path goes one level further than the engine's: it ends at the one specification inside
    // the section, not at the section itself.
    BlockRef specLinks = t.linkTo({targets.repairRoot, targets.brakes, specs, specNode});
    BlockRef tableLinks = t.linkTo({targets.repairRoot, targets.brakes, specs, table});

    // Reserved because of a circle: the service section holds the pad article, the article shows
    // the brake figure, and the figure's hot spot links back to the service section.
    BlockRef service = w.reserve(adb::InformationType);  // set once its articles exist
    BlockRef padsLinks = t.linkTo({targets.repairRoot, targets.brakes, service});
    // The caliper links to the pad procedure, the pads to the lining specifications.
    const PadFigureLayout padLayout = padFigureLayout(kPageFigureWidth, kPageFigureHeight);
    // The spots name the pieces by their places in the list: 0 is the caliper drawing on the left,
    // 1 the pads on the right. Swapping the pieces without the numbers would put the links on the
    // wrong drawing. The second area spans both pads, from the left edge of the inner to the right
    // edge of the outer, and goes from the indicator line down to the lower edge.
    BlockRef figure = addFigure(
        w, "Front Disc Brake Assembly",
        {hotSpot(0, brakeFigureLayout(kPageFigureWidth, kPageFigureHeight).caliper, padsLinks),
         hotSpot(1, {padLayout.inner.left, padLayout.indicatorY, padLayout.outer.right, padLayout.inner.bottom},
                 specLinks)},
        {bilevelPiece(drawBrakeFigure(kPageFigureWidth, kPageFigureHeight), 0),
         bilevelPiece(drawPadFigure(kPageFigureWidth, kPageFigureHeight), 0)},
        "Fig. 1: Caliper, rotor and pads (left); pads with wear indicators (right)");
    BlockRef pads = brakePadArticle(t, figure, specLinks, tableLinks);
    BlockRef bleeding = addArticle(
        w, IsoArticleWriter()
               .bold().text("BRAKE BLEEDING").plain().lineEnd().lineEnd()
               .line("Bleed the wheels in the order right rear, left rear, right front, left "
                     "front.")
               .line("Keep the master cylinder reservoir at least half full.")
               .bytes());
    // Closes the circle: both articles exist now, so the reserved block gets its record. The links
    // made from it earlier need no change, because they name the block.
    w.set(service, informationTypeRecord(w, w.nextId(), "", Service,
                                         w.childListForAll({pads, bleeding})));

    ArticleText html;
    html.text(std::string("<html><head><title>Disc Brakes</title><link rel=\"stylesheet\" "
                          "href=\"br:style_sheet=") +
              kSampleStyleSheet +
              "\"></head><body><h1>Disc Brakes</h1>"
              "<br:para=1/><p>Single-piston sliding calipers act on ventilated front rotors. ");
    // The HTML forms of the figure and link calls used in brakePadArticle. They point to the same
    // figure and link lists, so this article and the typeset one lead to the same places.
    html.htmlFigure(figure);
    html.text("</p><br:para=2/><p>Worn pads are found by the wear indicators; for the service "
              "limits see ");
    html.htmlMetalink(tableLinks, "the lining specifications");
    html.text(", and for the procedure ");
    html.htmlHyperlink(padsLinks);
    html.text(".</p></body></html>");
    std::vector<BlockRef> descriptions{addArticle(w, html.data(), true, 1)};
    for (BlockRef article : addSampleHtmlArticles(w, bleeding))
        descriptions.push_back(article);
    BlockRef description = t.section(Description, descriptions);
    BrimoltImage photo = photograph(320, 240);
    // The first entry is the figure that the pad article shows too, listed here by the same block.
    // The others cover further ways of storing an image, among them a photograph as Jpeg.
    BlockRef locations = t.section(
        ComponentLocation,
        {figure,
         addFigure(w, "Brake Hydraulic System", {{0, 40, 30, 260, 170, padsLinks}},
                   {bilevelPiece(drawLineArt(960, 720, 21), 19)},
                   "Fig. 2: Master cylinder, lines and proportioning valve"),
         addFigure(w, "Front Caliper", {}, {nativePiece(photo, "Jpeg")},
                   "Fig. 3: Front caliper installed, seen from the rear"),
         t.shared("large figure", [&] {
             return addFigure(w, kLargeFigureTitle, {}, {largeFigurePiece()},
                              "Fig. 4: Brake system schematic, full page");
         })});
    BlockRef adjustments = t.section(
        Adjustments,
        {addArticle(w, "Parking brake: apply and release the parking brake five times to set "
                       "the rear caliper adjusters.")});

    // The targets for the index are stored when all three blocks are final; addSampleRepairIndex
    // reads them after the trees are finished.
    index.brakeService = service;
    index.brakeSpecs = specs;
    index.brakeTable = table;
    return t.setComponent(targets.brakes, "Brakes",
                          w.childListForAll({description, locations, adjustments, service,
                                             specs}));
}

// ---- Electrical ----

// The format without a "VERSION" line: no record texts, no heading note.
std::string chargingSpecificationText()
{
    // Value and unit stand together in the text, as in "13.9-14.8 volts", so the cells have no
    // unit id and there is nothing for the conversion table to work on. Rows and columns carry no
    // texts.
    AdbSpecification spec;
    spec.version = 0;
    spec.firstNumber = 0;
    spec.tableText = "Charging System";
    spec.rows.assign(3, {{0, 0, 'R', 0, 0, 0}, {}, ""});
    spec.columns.assign(2, {{0, 0, 'C', 0, 0, 0}, {}, ""});
    spec.cells = {specCell(1, 1, "Regulated voltage at 2000 rpm"),
                  specCell(1, 2, "13.9-14.8 volts"),
                  specCell(2, 1, "Generator output, minimum"),
                  specCell(2, 2, "70 amperes"),
                  specCell(3, 1, "Drive belt deflection"),
                  specCell(3, 2, "6-9 mm at 98 N")};
    spec.noteLines = {};
    return specificationText(spec);
}

std::vector<BlockRef> promsOf(SampleTree& t, const SampleModelRun& run)
{
    // An empty list tells the caller to leave out the contents group for this run.
    if (!hasProms(run))
        return {};
    std::string years = std::to_string(run.firstYear) + "-" + std::to_string(run.lastYear);
    std::string engine = displacementOf(run);
    std::string car = std::to_string(run.firstCarId);
    // Codes and broadcast codes of four characters, as the list's columns hold them.
    std::string codeDigit = car.substr(car.size() - 1);
    // Takes the characters before and after the decimal point: "5.0L" gives "BC50". The
    // displacement must therefore begin with one digit, a point and another digit.
    std::string bcc = "BC" + engine.substr(0, 1) + engine.substr(2, 1);
    // Makes the short entries of a run's list. Both the part number and the superseding number get
    // the first car id at the end, so a chain stays within its own run; an empty superseding
    // number stays empty and ends the chain. For a first car id of 57 and a 5.0L engine, "JM",
    // "124" and "1621" become A5JM, 1247 and 162157.
    auto prom = [&](const std::string& scan, const std::string& ext, const std::string& number,
                    const std::string& note, const std::string& superNumber,
                    const std::string& superScan,
                    std::vector<std::pair<std::string, std::string>> bulletins) {
        return addProm(t.writer,
                       {"A" + engine.substr(0, 1) + scan, ext + codeDigit, bcc, number + car,
                        years + " " + run.model + ": " + note,
                        superNumber.empty() ? "" : superNumber + car,
                        superScan.empty() ? "" : "A" + engine.substr(0, 1) + superScan,
                        std::move(bulletins)});
    };
    // The first two records are written out but form their numbers as prom() does, so the second
    // one's 1621 meets the entry that follows. The manual transmission's chain is 1620, 1621,
    // 1622, each followed by the car id, and it ends there. The chain at 1630 leads back to
    // itself, and 1640 and 1641 lead to each other: code that follows superseding numbers finds no
    // last part in these.
    return {
        addProm(t.writer, {"A" + engine.substr(0, 1) + "JK", "122" + codeDigit, bcc,
                           "1619" + std::to_string(run.firstCarId),
                           years + " " + run.model + ", automatic transmission", "", "",
                           {{"Chevrolet", "91-102-6E"}}}),
        addProm(t.writer, {"A" + engine.substr(0, 1) + "JL", "123" + codeDigit, bcc,
                           "1620" + std::to_string(run.firstCarId),
                           years + " " + run.model + ", manual transmission; superseded",
                           "1621" + std::to_string(run.firstCarId), "A" + engine.substr(0, 1) + "JM",
                           {{"Chevrolet", "91-102-6E"}, {"Chevrolet", "90-171-6E"}}}),
        // The rest of the manual transmission's chain: three parts from the one above.
        prom("JM", "124", "1621", "Revised spark advance", "1622", "JN",
             {{"Chevrolet", "91-102-6E"}, {"Chevrolet", "90-171-6E"}, {"Chevrolet", "89-033-6E"}}),
        prom("JN", "125", "1622",
             "Latest calibration for the manual transmission with the revised knock sensor "
             "response, the richer cold start table and the lower idle speed",
             "", "", {}),
        // A part that supersedes itself, and two that supersede each other.
        prom("JP", "126", "1630", "Reinstall the same part after reprogramming", "1630", "JP", {}),
        prom("JQ", "127", "1640", "Export calibration", "1641", "JR", {}),
        prom("JR", "128", "1641", "Domestic calibration", "1640", "JQ", {}),
    };
}

BlockRef electricalRoot(SampleTree& t)
{
    AdbWriter& w = t.writer;
    // Three drawings for three ways of storing an image: colours for BRACOLOR, and grey levels for
    // Gif and Png.
    BrimoltImage wiring = colourFigure(drawLineArt(480, 320, 31));
    BrimoltImage connector = greyFigure(320, 240, 32);
    BrimoltImage location = greyFigure(480, 360, 33);
    BlockRef chargingFigures = t.section(
        ComponentLocation,
        {addFigure(w, "Charging System Wiring", {}, {nativePiece(wiring, "BRACOLOR")},
                   "Fig. 1: Charging system wiring, wire colours as on the vehicle"),
         addFigure(w, "Generator Connector", {}, {nativePiece(connector, "Gif")},
                   "Fig. 2: Generator connector, terminal side"),
         addFigure(w, "Generator Location", {}, {nativePiece(location, "Png")},
                   "Fig. 3: Generator and drive belt, front of the engine")});
    // Drawn across a page that is stored turned.
    BlockRef startingFigures = t.section(
        ComponentLocation,
        {addFigure(w, "Starter Circuit", {}, {bilevelPiece(drawLineArt(256, 128, 34), 14, 1)},
                   "Fig. 1: Starter circuit")});
    BlockRef charging = t.component(
        "Charging System",
        w.childListForAll(
            {t.section(Description, {addArticle(w, "The generator output is controlled by the "
                                                   "voltage regulator inside the generator.")}),
             chargingFigures,
             t.section(Testing, {addArticle(w, "Charging voltage: run the engine at 2000 rpm "
                                               "with all accessories off and measure the "
                                               "voltage at the battery.")}),
             t.section(Specifications, {addSpecification(w, "Charging System",
                                                         chargingSpecificationText())})}));
    BlockRef starting = t.component(
        "Starting System",
        w.childListForAll({startingFigures,
                           t.section(Testing, {addArticle(w, "Starter draw test: current "
                                                             "should not exceed 250 amperes "
                                                             "while cranking.")})}));
    // The parts stand in a contents group below the information type, which the PROM page
    // shows.
    BlockRef proms = t.sectionByRun(PromIdentification, [&](const SampleModelRun& run) {
        // Runs without PROMs return the empty list as it is, so they get no contents group with
        // nothing in it.
        std::vector<BlockRef> parts = promsOf(t, run);
        if (parts.empty())
            return parts;
        return std::vector<BlockRef>{
            addToc(t.writer, "PROM Identification", t.writer.childListForAll(parts))};
    });
    // One component for all runs, with the PROM lists told apart by vehicle inside it. It is
    // written in any case, but the list below names it only for runs that have PROMs.
    BlockRef computer = t.component("Engine Control Module", w.childListForAll({proms}));
    // Written once before the lists by run are made, so that the runs refer to one folder.
    BlockRef harness = figureKindsFolder(w);
    return addToc(w, "Electrical", t.byRun([&](const SampleModelRun& run) {
        std::vector<BlockRef> children{charging, starting, harness};
        if (hasProms(run))
            children.push_back(computer);
        return children;
    }));
}

RepairTree repairRoot(SampleTree& t)
{
    LinkTargets targets;
    // These four blocks are reserved before anything else because the links in the engine and
    // brake branches name them on their paths. Each must be set later: the engine and the brakes
    // by their own builders, the root at the end here, and the vehicle by setVehicleComponent
    // after the maintenance tree.
    targets.repairRoot = t.writer.reserve(adb::TableOfContents);
    targets.vehicle = t.reserveComponent();
    targets.engine = t.reserveComponent();
    targets.brakes = t.reserveComponent();
    RepairTree tree;
    tree.root = targets.repairRoot;
    tree.vehicle = targets.vehicle;
    tree.index.vehicle = targets.vehicle;
    tree.index.root = targets.repairRoot;
    tree.index.engine = targets.engine;
    tree.index.brakes = targets.brakes;
    // The engine comes before the brakes and takes the first component id. Changing the order
    // would swap the ids and move the blocks of both branches.
    tree.engineCompId = engineRoot(t, targets, tree.index);
    tree.brakesCompId = brakesRoot(t, targets, tree.index);
    BlockRef electrical = electricalRoot(t);
    BlockRef children = t.byRun([&](const SampleModelRun& run) {
        // Vehicles before engine computers carry engine and brake information only.
        if (!hasEngineComputer(run))
            return std::vector<BlockRef>{targets.vehicle, targets.engine, targets.brakes};
        return std::vector<BlockRef>{targets.vehicle, targets.engine, targets.brakes, electrical};
    });
    // Set last because the list of children must exist first; the vehicle in it is still a
    // reserved block at this time.
    t.writer.set(targets.repairRoot,
                 tocRecord(t.writer.nextId(), "Repair Information", children));
    return tree;
}

// ---- Parts and labor ----

// Fasteners and battery parts of the electrical system: a group that holds parts directly and a
// group that holds only a group, a labor operation without texts or bytes and a part without a
// price.
BlockRef electricalHardware(SampleTree& t)
{
    AdbWriter& w = t.writer;
    BlockRef bolt = addPart(w, addPartData(w, {"", "W500213-S", "1.25", "Bolt, generator mount"}));
    BlockRef bracket = addPart(w, addPartData(w, {"", "F2TZ-10153-A", "", "Bracket, generator"}));
    BlockRef mounting = addToc(w, "Mounting Hardware", w.childListForAll({bolt, bracket}));
    BlockRef terminal =
        addPart(w, addPartData(w, {"Motorcraft", "BT-1", "3.40", "Terminal, battery"}));
    BlockRef cables = addLabor(w, {0, "", "", 0, ""});
    BlockRef terminals = addToc(w, "Terminals", w.childListForAll({terminal, cables}));
    BlockRef cleaning = addArticle(w, "Clean the cable ends before fitting new terminals.");
    BlockRef battery = addToc(w, "Battery Accessories", w.childListForAll({cleaning, terminals}));
    return t.section(Hardware, {mounting, battery});
}

BlockRef partsAndLaborRoot(SampleTree& t, PartsIndexTargets& index)
{
    AdbWriter& w = t.writer;
    // Part lines of one number share its part block.
    auto part = [&](const SampleModelRun& run, const char* number, const char* price,
                    const char* description, const char* spot) {
        // Keyed by the part number, so the make, price and description of the first use are kept.
        // Two makes with one number would share the first one's data.
        BlockRef data = t.shared(std::string("part ") + number, [&] {
            return addPartData(w, {run.make, number, price, description});
        });
        // The line itself is new on each call and has its own spot text; only the data behind it
        // is shared.
        return addPart(w, data, spot);
    };
    BlockRef engine = t.sectionByRun(PartsAndLabor, [&](const SampleModelRun& run) {
        const MakeParts& parts = partsOf(run);
        const EngineFamily& family = familyOf(run);
        // The key needs both parts: the numbers differ by make, while the labor hours and the
        // "Each bank" remark differ by layout. A braced list is evaluated from left to right, so
        // the blocks are written in the order in which they are listed.
        return t.sharedList(std::string("engine parts ") + run.make + family.layout, [&] {
            return std::vector<BlockRef>{
                part(run, parts.headGasket, kHeadGasketPrice, "Gasket, cylinder head",
                     family.layout[0] == 'V' ? "Each bank" : ""),
                part(run, parts.sparkPlug, kSparkPlugPrice, "Spark plug", ""),
                addLabor(w, {'R', family.headGasketHours, family.headGasketWarrantyHours, 'A',
                             "Gasket, cylinder head, R&R"}),
                addLabor(w, {'R', "0.9", "0.7", 'C', "Spark plugs, replace"}),
                addAmPart(w, {false, "7.49", "2.99", "EA"}),
            };
        });
    });
    BlockRef brakes = t.sectionByRun(PartsAndLabor, [&](const SampleModelRun& run) {
        const MakeParts& parts = partsOf(run);
        // The make is enough as a key, because nothing in this list depends on the engine layout.
        return t.sharedList(std::string("brake parts ") + run.make, [&] {
            return std::vector<BlockRef>{
                part(run, parts.padKit, kPadKitPrice, "Pad kit, front disc", "Front"),
                part(run, parts.rotor, kRotorPrice, "Rotor, front", "Front"),
                addLabor(w, {'R', "1.0", "0.8", 'C', "Pads, front, R&R"}),
                addLabor(w, {'R', "1.6", "1.3", 'B', "Rotors, front, R&R"}),
                addAmPart(w, {false, "74.99", "32.50", "SET"}),
            };
        });
    });
    BlockRef electrical = t.sectionByRun(PartsAndLabor, [&](const SampleModelRun& run) {
        const MakeParts& parts = partsOf(run);
        return t.sharedList(std::string("electrical parts ") + run.make, [&] {
            return std::vector<BlockRef>{
                part(run, parts.generator, kGeneratorPrice, "Generator, remanufactured", ""),
                addLabor(w, {'R', "0.9", "0.8", 'B', "Generator, R&R"}),
                // Fits several engines: the catalog cannot tell which one.
                addAmPart(w, {true, "289.00", "149.00", "EA"}),
            };
        });
    });
    BlockRef engineComponent = t.component("Engine", w.childListForAll({engine}));
    BlockRef brakeComponent = t.component("Brakes", w.childListForAll({brakes}));
    // The parts information of the electrical system: read by the parts-and-labor page, not
    // listed with the component.
    BlockRef batteryNote = addPart(w, addPartData(w, {"Motorcraft", "BXT-65-650", "89.95",
                                                      "Battery, 650 cold cranking amperes"}));
    BlockRef electricalInformation = t.section(PartsInformation, {batteryNote});
    BlockRef electricalComponent = t.component(
        "Electrical",
        w.childListForAll({electrical, electricalHardware(t), electricalInformation}));
    // index.suspension must be reserved by the caller before this, since it is listed here and set
    // only later by setSuspensionComponent. Runs without an engine computer get no electrical
    // component, as in the repair tree.
    BlockRef root = addToc(w, "Parts & Labor", t.byRun([&](const SampleModelRun& run) {
        if (!hasEngineComputer(run))
            return std::vector<BlockRef>{engineComponent, brakeComponent, index.suspension};
        return std::vector<BlockRef>{engineComponent, brakeComponent, electricalComponent,
                                     index.suspension};
    }));
    index.root = root;
    index.engine = engineComponent;
    index.brakes = brakeComponent;
    index.electrical = electricalComponent;
    // Called when the root and the components above are stored in index. The front and rear
    // suspension are not in it yet; setSuspensionComponent fills them in later.
    addUnnamedPartsIndex(w, index);
    return root;
}

// ---- Maintenance ----

BlockRef maintenanceRoot(SampleTree& t, const RepairTree& repair, MaintenanceIndexTargets& index)
{
    AdbWriter& w = t.writer;
    // The intervals sit in a contents node below their information type: the information type
    // itself shows as a contents page.
    BlockRef schedules = t.byRun([&](const SampleModelRun& run) {
        const EngineFamily& family = familyOf(run);
        // The layout decides the plug gap and whether there is a timing belt, so it is the key.
        // The component ids in the records come from the repair tree, which must be finished
        // before this function runs.
        return t.sharedList(std::string("intervals ") + family.layout, [&] {
            std::vector<BlockRef> list = {
                addServiceInterval(w, {3000, Service, repair.engineCompId, "Engine Oil & Filter",
                                       true, ' ', "Severe service", "SAE 5W-30",
                                       "Change the engine oil and filter."}),
                addServiceInterval(w, {7500, Service, repair.engineCompId, "Engine Oil & Filter",
                                       false, ' ', "Normal service", "SAE 5W-30",
                                       "Change the engine oil and filter."}),
                addServiceInterval(w, {15000, Service, repair.brakesCompId, "Brake Linings",
                                       false, 'v', "", "",
                                       "Inspect the pads, rotors and brake hoses."}),
                addServiceInterval(w, {30000, Service, repair.engineCompId, "Spark Plugs", false,
                                       'E', "", "",
                                       std::string("Replace the spark plugs; gap ") +
                                           family.plugGapMm + " mm."}),
            };
            // Compared as strings, not as pointers. An L4 has six intervals with the belt, the
            // other layouts five; the belt stands before the brake entry, which is added for all.
            if (std::string(family.layout) == "L4")
                list.push_back(addServiceInterval(w, {60000, Service, repair.engineCompId,
                                                      "Timing Belt", false, 'B', "", "",
                                                      "Replace the timing belt and its "
                                                      "tensioner."}));
            // Its component's A-to-Z entry brings the component's parts onto the estimate.
            list.push_back(addServiceInterval(w, {30000, Replace, repair.brakesCompId, "Brakes",
                                                  false, ' ', "Front pads and rotors", "",
                                                  "Replace the front brake pads and rotors."}));
            return list;
        });
    });
    // One section for all vehicles, with the lists by run two levels below it. The same block is
    // returned in index and is placed in the "Vehicle" component as well.
    BlockRef intervals =
        t.section(ServiceIntervals,
                  {addToc(w, "Scheduled Maintenance Intervals", schedules)});
    BlockRef schedule = t.component(
        "Maintenance Schedule",
        w.childListForAll(
            {t.section(Precautions, {addArticle(w, "Severe service applies to vehicles that "
                                                   "tow, idle for long periods or operate in "
                                                   "dusty conditions.")}),
             intervals}));
    BlockRef fluids = t.component(
        "Fluids",
        w.childListForAll({t.sectionByRun(Specifications, [&](const SampleModelRun& run) {
            const EngineFamily& family = familyOf(run);
            return t.sharedList(std::string("fluids ") + family.layout, [&] {
                IsoArticleWriter a;
                a.bold().text("FLUID CAPACITIES").plain().lineEnd().lineEnd();
                a.text("Engine oil with filter").dotBreak();
                a.line(std::string(family.oilCapacityLiters) + " L");
                a.text("Brake fluid").dotBreak().line("DOT 3");
                return std::vector<BlockRef>{addArticle(w, a.bytes())};
            });
        })}));
    index.schedule = schedule;
    index.intervals = intervals;
    index.fluids = fluids;
    // The maintenance feature opens on the "Maintenance" component below the root.
    index.component = t.component("Maintenance", w.childListForAll({schedule, fluids}));
    // The root has a single child, the "Maintenance" component, and both are kept in index for the
    // maintenance index.
    index.root = addToc(w, "Maintenance Information", w.childListForAll({index.component}));
    return index.root;
}

// ---- Written last, so that the ids of the nodes above keep ----

// The "Vehicle" component first in the repair root: precautions, a description of seven
// folders of one article each, the systems "Body" and "Heating & Air Conditioning", and the
// maintenance tree's service intervals, so that the repair tree reaches them too. (No
// specifications: the engine's are the first "Specifications" row of the contents.)
void setVehicleComponent(SampleTree& t, BlockRef vehicle, BlockRef intervals)
{
    AdbWriter& w = t.writer;
    const std::pair<const char*, const char*> folders[] = {
        {"Vehicle Identification Number", "The VIN plate is riveted to the dash panel, "
                                          "visible through the windshield."},
        {"Paint Codes", "The paint code is stamped on the label on the driver's door pillar."},
        {"Lifting Points", "Lift the vehicle only at the pinch welds behind the front wheels and "
                           "ahead of the rear wheels."},
        {"Towing", "Tow with the drive wheels off the ground or on a flat bed."},
        {"Jump Starting", "Connect the negative cable to an engine ground, never to the "
                          "battery's negative post."},
        {"Fuses & Relays", "The fuse panel is below the instrument panel, left of the steering "
                           "column."},
        {"Warning Lamps", "Every warning lamp lights for a moment when the ignition is turned "
                          "on."},
    };
    std::vector<BlockRef> descriptions;
    // Each pair becomes a contents group named after the folder, with the text as its one article.
    for (const auto& [name, text] : folders)
        descriptions.push_back(addToc(w, name, w.childListForAll({addArticle(w, text)})));
    BlockRef body = t.component(
        "Body",
        w.childListForAll(
            {t.section(Description, {addArticle(w, "The body is welded steel with bolted-on "
                                                   "front fenders, hood and doors.")}),
             t.section(Adjustments, {addArticle(w, "Door striker: loosen the striker screws, "
                                                   "move the striker and close the door gently "
                                                   "to check the fit.")})}));
    BlockRef heating = t.component(
        "Heating & Air Conditioning",
        w.childListForAll(
            {t.section(Precautions, {addArticle(w, "Recover the refrigerant with approved "
                                                   "equipment before opening the system.")}),
             t.section(Testing, {addArticle(w, "Performance test: at 27 C ambient the vent "
                                               "temperature should fall below 10 C within "
                                               "five minutes.")})}));
    // Fills the block that repairRoot reserved and listed first. Its component id is not needed
    // further on. The intervals come from the maintenance tree, so that tree must be built before
    // this call.
    t.setComponent(
        vehicle, "Vehicle",
        w.childListForAll(
            {t.section(Precautions, {addArticle(w, "Disconnect the battery negative cable "
                                                   "before working on the electrical "
                                                   "system.")}),
             t.section(Description, descriptions), body, heating, intervals}));
}

// The "Suspension" component listed last in the parts-and-labor root: exploded diagrams and the
// front and rear suspension as sub-components with their parts and labor.
void setSuspensionComponent(SampleTree& t, PartsIndexTargets& index)
{
    AdbWriter& w = t.writer;
    BlockRef diagrams = t.section(
        ExplodedDiagrams,
        {addFigure(w, "Front Suspension", {}, {bilevelPiece(drawLineArt(480, 320, 41), 19)},
                   "Fig. 1: Front suspension, exploded"),
         addFigure(w, "Rear Suspension", {}, {bilevelPiece(drawLineArt(480, 320, 42), 19)},
                   "Fig. 2: Rear suspension, exploded")});
    // Stored in index, not in a local, because the parts index needs the sub-components too;
    // addSamplePartsIndex must therefore run after this function.
    index.frontSuspension = t.component(
        "Front Suspension",
        w.childListForAll({t.section(
            PartsAndLabor,
            {addPart(w, addPartData(w, {"", "F4TZ-3079-A", "86.40", "Lower control arm"}),
                     "Each side"),
             addLabor(w, {'R', "1.2", "1.0", 'B', "Lower control arm, R&R"})})}));
    index.rearSuspension = t.component(
        "Rear Suspension",
        w.childListForAll({t.section(
            PartsAndLabor,
            {addPart(w, addPartData(w, {"", "F4TZ-18125-B", "39.95", "Shock absorber, rear"}),
                     "Each side"),
             addLabor(w, {'R', "0.8", "0.6", 'B', "Shock absorbers, rear, R&R"})})}));
    // Sets the block that sampleMainDataBase reserved and partsAndLaborRoot already listed. The
    // sub-components are complete first, so their component ids are lower than the one of the
    // suspension.
    t.setComponent(index.suspension, "Suspension",
                   w.childListForAll({diagrams, index.frontSuspension, index.rearSuspension}));
}

}  // namespace

std::string sampleMainDataBase()
{
    SampleTree tree;
    AdbWriter& w = tree.writer;
    AdbHeader header;
    header.date = "11/01/2026";
    header.name = "MAIN";
    header.itTable = w.itTable(kItRows);
    header.units = w.unitTable(kUnits);
    header.conversions = w.conversionTable(kConversions);
    header.headerText = "SAMPLE";
    header.specTypes = w.specTypeTable(kSpecTypes);
    // The first of the trees, because the maintenance tree takes component ids from it. The tables
    // of types and units above are written before any node.
    RepairTree repair = repairRoot(tree);
    // The gauge figure was already written with the engine's testing section and is found by its
    // key; the clamp figure is written here. The names must match those that the specification
    // texts mention.
    header.specImages = w.specImageTable({{kGaugeFigureName, compressionGaugeFigure(tree)},
                                          {kClampFigureName, hoseClampFigure(tree)}});
    PartsIndexTargets estimate;
    // Reserved by hand before the parts tree is built, because its root lists this block.
    // setSuspensionComponent sets it further down.
    estimate.suspension = tree.reserveComponent();
    BlockRef partsAndLabor = partsAndLaborRoot(tree, estimate);
    MaintenanceIndexTargets maintenance;
    BlockRef maintenanceTree = maintenanceRoot(tree, repair, maintenance);
    setVehicleComponent(tree, repair.vehicle, maintenance.intervals);
    // The repair tree was built before the intervals existed, so the target is added here, ahead
    // of the call that writes the repair index.
    repair.index.intervals = maintenance.intervals;
    setSuspensionComponent(tree, estimate);
    // The indexes last, the estimate's after the others: no block before them moves.
    BlockRef repairIndex = addSampleRepairIndex(w, repair.index);
    BlockRef maintenanceIndex = addSampleMaintenanceIndex(w, maintenance);
    // Each root has its number, its block and its index. The parts index is written inside this
    // list, which places it after the other two.
    header.roots = {{0, repair.root, 0, repairIndex},
                    {1, partsAndLabor, 0, addSamplePartsIndex(w, estimate)},
                    {2, maintenanceTree, 0, maintenanceIndex}};
    // The header comes at the end because it names blocks of the tables, the trees and the
    // indexes, which must all exist by now.
    w.setHeader(header);
    return w.bytes();
}

std::string sampleArchive()
{
    VehicleFileWriter vehicles = sampleVehicleFile();
    ArchiveWriter archive(kSampleArchiveKey);
    // Every make of the vehicle file has its row (a vehicle of a make without one has its
    // parts looked up in vain, with an error box).
    const std::pair<const char*, const char*> makes[] = {
        {"Ford", "FORD"},   {"Chevrolet", "CHEVROLET"}, {"Honda", "HONDA"}, {"Toyota", "TOYOTA"},
        {"Dodge", "DODGE"}, {"Jeep", "JEEP"},           {"Nissan", "NISSAN"},
    };
    // Ties the make id of the vehicle file to the manufacturer name in capitals. The addPart calls
    // below use that same name, so the two spellings must agree.
    for (const auto& [make, manufacturer] : makes)
        archive.addMake(vehicles.makeId(make), manufacturer);
    // Gives the price and then a second number, which is the part's own number where there is no
    // other. This gasket costs 38.60 in the data base and 42.75 here, and goes with the number
    // F1TZ-6051-A.
    archive.addPart("FORD", "E7TZ-6051-A", "42.75", "F1TZ-6051-A");
    archive.addPart("FORD", "E7TZ-2001-A", "58.90", "E7TZ-2001-A");
    archive.addPart("FORD", "E9ZZ-10346-A", "229.00", "F5ZZ-10346-AB");
    archive.addPart("CHEVROLET", "18022720", "64.15", "18029883");
    archive.addPart("CHEVROLET", "10105117", "39.80", "10105117");
    // The Cherokee's head gasket costs more now than the data base says.
    archive.addPart("JEEP", "53007523", "41.20", "53007523");
    return archive.bytes();
}

void writeSampleArchive(SampleInstallation& installation)
{
    // The file name is used for writing and again for the setting, and the key in the settings
    // comes from the constant that sampleArchive gives to the writer. Changing one without the
    // other would leave the settings pointing to an archive that is not there or does not match
    // its key.
    writeFile(installation.file("parts.arc"), sampleArchive());
    installation.settings.set("Archive", "File", installation.file("parts.arc"));
    installation.settings.set("Archive", "Key", ArchiveWriter::keyText(kSampleArchiveKey));
}

}  // namespace kez::sample
