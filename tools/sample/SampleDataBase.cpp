#include "tools/sample/SampleDataBase.h"

#include <vector>

#include "tools/sample/AdbRecords.h"
#include "tools/sample/AdbWriter.h"

namespace kez::sample {

namespace {

// Information types by their IT id.
enum ItId : std::int32_t {
    Precautions = 1,
    Description = 3,
    Adjustments = 5,
    Testing = 6,
    Diagnosis = 7,
    ComponentLocation = 8,
    Specifications = 9,
    Service = 10,
    PartsAndLabor = 12,
    Bulletins = 13,
    SpecialTools = 42,
    ServiceIntervals = 334,
};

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
    {SpecialTools, 0, 0, "Special Tools"},
    {ServiceIntervals, 0, 0, "Maintenance Service Intervals"},
};

// Specification types and the units of each.
enum SpecType : std::int32_t { Torque = 1, Length = 2, Capacity = 3, Pressure = 4 };

const std::vector<AdbSpecTypeRow> kSpecTypes = {
    {Torque, "Torque", 0},
    {Length, "Length", 0},
    {Capacity, "Capacity", 0},
    {Pressure, "Pressure", 0},
};

const std::vector<AdbUnitRow> kUnits = {
    {1, "Newton Meters", "N.m", Torque},   {2, "Foot Pounds", "ft. lbs.", Torque},
    {3, "Millimeters", "mm", Length},      {4, "Inches", "in.", Length},
    {5, "Liters", "L", Capacity},          {6, "Quarts", "qts.", Capacity},
    {7, "Kilopascals", "kPa", Pressure},   {8, "Pounds per Square Inch", "psi", Pressure},
};

// Id, from unit, to unit; then a factor and an addend for each of three parts of a value.
const std::vector<AdbConversionRow> kConversions = {
    {{1, 1, 2}, {0.737562, 0, 0.737562, 0, 0.737562, 0}},
    {{2, 2, 1}, {1.35582, 0, 1.35582, 0, 1.35582, 0}},
    {{3, 3, 4}, {0.0393701, 0, 0.0393701, 0, 0.0393701, 0}},
    {{4, 4, 3}, {25.4, 0, 25.4, 0, 25.4, 0}},
    {{5, 5, 6}, {1.05669, 0, 1.05669, 0, 1.05669, 0}},
    {{6, 6, 5}, {0.946353, 0, 0.946353, 0, 0.946353, 0}},
    {{7, 7, 8}, {0.145038, 0, 0.145038, 0, 0.145038, 0}},
    {{8, 8, 7}, {6.89476, 0, 6.89476, 0, 6.89476, 0}},
};

// Builds the tree; sections and components shared by several parents are written once.
class SampleTree {
public:
    AdbWriter writer{"2.3"};

    // Different children for the three vehicle groups.
    BlockRef byVehicle(const std::vector<BlockRef>& sedan, const std::vector<BlockRef>& pickup,
                       const std::vector<BlockRef>& suv)
    {
        return writer.childList({{kSedanCarIds, kCarIdsPerGroup, sedan},
                                 {kPickupCarIds, kCarIdsPerGroup, pickup},
                                 {kSuvCarIds, kCarIdsPerGroup, suv}});
    }

    // An information type holding articles.
    BlockRef section(ItId it, const std::vector<std::string>& articles)
    {
        std::vector<BlockRef> children;
        for (const auto& text : articles)
            children.push_back(addArticle(writer, text));
        return addInformationType(writer, it, children.empty() ? kNoBlock
                                                               : writer.childListForAll(children));
    }

    // A component whose child list (and name) differ by vehicle.
    BlockRef componentByVehicle(const std::string& name, BlockRef childList, BlockRef mfgLink)
    {
        return addComponent(writer, {name, childList, mfgLink, 'C', nextCompId_++});
    }

    BlockRef component(const std::string& name, const std::vector<BlockRef>& children)
    {
        return componentByVehicle(name, writer.childListForAll(children), kNoBlock);
    }

private:
    std::int32_t nextCompId_ = 100;
};

BlockRef repairRoot(SampleTree& t)
{
    AdbWriter& w = t.writer;
    BlockRef engineNames = t.byVehicle({addMfgName(w, "Engine, 2.0L L4")},
                                       {addMfgName(w, "Engine, 5.3L V8")},
                                       {addMfgName(w, "Engine, 3.5L V6")});
    BlockRef engineSpecs = t.section(Specifications, {
        "Cylinder head bolts: 30 N.m, then an additional 90 degrees.\nSpark plugs: 20 N.m."});
    BlockRef engine = t.componentByVehicle(
        "Engine",
        t.byVehicle(
            {t.section(Description, {"The 2.0L L4 engine has dual overhead camshafts driven by "
                                     "a timing chain and four valves per cylinder."}),
             engineSpecs},
            {t.section(Description, {"The 5.3L V8 engine has a cam-in-block valve train with "
                                     "hydraulic roller lifters and cylinder deactivation."}),
             t.section(Testing, {"Compression test: disable the fuel system, remove all spark "
                                 "plugs and crank the engine through five compression strokes."}),
             t.section(Diagnosis, {"Engine misfire: read the misfire counters with a scan tool "
                                   "before replacing ignition components."}),
             engineSpecs},
            {t.section(Description, {"The 3.5L V6 engine has variable valve timing on both "
                                     "intake and exhaust camshafts."}),
             t.section(Testing, {"Cylinder leakage test: bring each piston to top dead center "
                                 "on its compression stroke and pressurise the cylinder."}),
             engineSpecs,
             t.section(ComponentLocation, {"The crankshaft position sensor is at the rear of the "
                                           "engine block, above the starter motor."})}),
        engineNames);

    BlockRef brakes = t.component(
        "Brakes",
        {t.section(Description, {"Front disc brakes with single-piston sliding calipers; rear "
                                 "disc brakes with an integrated parking brake."}),
         t.section(Adjustments, {"Parking brake: apply and release the parking brake five "
                                 "times to set the rear caliper adjusters."}),
         t.section(Service, {"Brake pad replacement: remove the caliper guide pin bolts, pivot "
                             "the caliper up and replace the pads and abutment clips.",
                             "Brake bleeding: bleed in the order right rear, left rear, right "
                             "front, left front."})});

    BlockRef manual = t.component(
        "Manual Transmission",
        {t.section(Description, {"Six-speed manual transmission with a hydraulic clutch."}),
         t.section(Adjustments, {"The hydraulic clutch adjusts itself; no free-play "
                                 "adjustment is required."})});
    BlockRef automatic = t.component(
        "Automatic Transmission",
        {t.section(Description, {"Eight-speed automatic transmission, electronically "
                                 "controlled."}),
         t.section(Testing, {"Line pressure test: connect a gauge to the line pressure port "
                             "and compare readings in park, reverse and drive."}),
         t.section(Service, {"Fluid level check: with the engine running at operating "
                             "temperature, remove the check plug; fluid should drip out."})});
    BlockRef transferCase = t.component(
        "Transfer Case",
        {t.section(Description, {"Two-speed electronic shift transfer case with an "
                                 "automatic four-wheel-drive mode."})});

    BlockRef electrical = addToc(
        w, "Electrical",
        w.childListForAll(
            {t.component("Charging System",
                         {t.section(Description, {"The generator output is controlled by the "
                                                  "engine control module."}),
                          t.section(Testing, {"Charging voltage: 13.9 to 14.8 volts at 2000 "
                                              "rpm with all accessories off."})}),
             t.component("Starting System",
                         {t.section(Testing, {"Starter draw test: current should not exceed "
                                              "250 amperes while cranking."})})}));

    return addToc(w, "Repair Information",
                  t.byVehicle({engine, brakes, manual, electrical},
                              {engine, brakes, automatic, transferCase, electrical},
                              {engine, brakes, automatic, electrical}));
}

BlockRef partsAndLaborRoot(SampleTree& t)
{
    auto partsAndLabor = [&](const char* name) {
        return t.component(name, {t.section(PartsAndLabor, {})});
    };
    BlockRef engine = partsAndLabor("Engine");
    BlockRef brakes = partsAndLabor("Brakes");
    BlockRef manual = partsAndLabor("Manual Transmission");
    BlockRef automatic = partsAndLabor("Automatic Transmission");
    return addToc(t.writer, "Parts & Labor",
                  t.byVehicle({engine, brakes, manual}, {engine, brakes, automatic},
                              {engine, brakes, automatic}));
}

BlockRef maintenanceRoot(SampleTree& t)
{
    BlockRef schedule = t.component(
        "Maintenance Schedule",
        {t.section(Precautions, {"Severe service applies to vehicles that tow, idle for long "
                                 "periods or operate in dusty conditions."}),
         t.section(ServiceIntervals, {})});
    BlockRef fluids = t.component(
        "Fluids",
        {t.section(Specifications, {"Engine oil: SAE 0W-20.\nCoolant: extended-life, "
                                    "50/50 mixture."})});
    return addToc(t.writer, "Maintenance",
                  t.byVehicle({schedule, fluids}, {schedule, fluids}, {schedule, fluids}));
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
    header.roots = {{0, repairRoot(tree)}, {1, partsAndLaborRoot(tree)},
                    {2, maintenanceRoot(tree)}};
    w.setHeader(header);
    return w.bytes();
}

}  // namespace kez::sample
