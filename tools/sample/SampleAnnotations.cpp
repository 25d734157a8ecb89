#include "tools/sample/SampleAnnotations.h"

#include <stdexcept>
#include <string>

#include "data/DbNode.h"
#include "data/KezDbFile.h"
#include "data/RealNode.h"
#include "tools/sample/SampleFiles.h"
#include "tools/sample/SamplePartFigures.h"

namespace kez::sample {

namespace {

constexpr std::int32_t kVehicle = 1068;
constexpr std::int16_t kDescriptionsFeature = 2;

DbNode childNamed(const DbNode& node, const std::string& name)
{
    for (DbNode child = node.firstChild(); !child.empty(); child = child.sibling(0))
        if (child.name(true) == name)
            return child;
    throw std::runtime_error("the sample data base has no " + name);
}

// The first node of a type below the node, depth first.
DbNode firstOfType(const DbNode& node, int type)
{
    for (DbNode child = node.firstChild(); !child.empty(); child = child.sibling(0)) {
        if (child.type() == type)
            return child;
        if (child.hasChildren())
            if (DbNode found = firstOfType(child, type); !found.empty())
                return found;
    }
    return {};
}

// The values every note ends with (keys, date, time stamp, text, feature, names, ids).
void noteTail(TaggedValueWriter& out, const std::string& key, const std::string& date,
              std::int32_t timeStamp, const std::string& text, const std::string& component,
              std::int32_t itId, std::int32_t nodeId, std::int32_t extraId)
{
    out.addString(305, key);
    out.addString(306, date);
    out.addInt(307, timeStamp);
    out.addString(308, text);
    out.addShort(309, kDescriptionsFeature);
    out.addString(310, component);
    out.addInt(311, itId);
    out.addInt(312, nodeId);
    out.addInt(313, extraId);
    out.addRaw(10, 32007, "");  // both kinds close as an article note
}

// The node below the parent whose name begins with the text.
DbNode childStarting(const DbNode& node, const std::string& start)
{
    for (DbNode child = node.firstChild(); !child.empty(); child = child.sibling(0))
        if (child.name(true).rfind(start, 0) == 0)
            return child;
    throw std::runtime_error("the sample data base has no " + start);
}

// A note on a point of a figure's piece, made on the page of `node` (an id, or 0 for a page
// made of the figures of an information type).
void imageNote(TaggedValueWriter& out, const DbNode& figure, std::int16_t piece, int x, int y,
               const std::string& date, const std::string& text, std::int32_t itId,
               std::int32_t nodeId)
{
    out.addRaw(1, 32008, "");
    out.addInt(300, 1);
    out.addShort(302, static_cast<std::int16_t>(x));
    out.addShort(303, static_cast<std::int16_t>(y));
    out.addShort(304, piece);
    noteTail(out, "article" + std::to_string(figure.id()), date, figure.getReal()->timestamp(),
             text, figure.componentName(), itId, nodeId, figure.id());
}

}  // namespace

void writeSampleAnnotations(const SampleInstallation& installation)
{
    KezDbFile db(installation.file("drive_c/BRIMOLTData/BRDOM2611/data/main.adb"));
    db.setCarId(kVehicle);
    DbNode brakes = childNamed(db.rootNode(0), "Brakes");
    DbNode description = brakes.firstChild();
    DbNode article = description.firstChild();  // "Disc Brakes"
    DbNode figure = firstOfType(brakes, 5);
    DbNode engine = childStarting(db.rootNode(0), "Engine");
    DbNode locations = childNamed(engine, "Component Locations");
    DbNode engineFigure = firstOfType(locations, 5);
    if (article.empty() || figure.empty() || engineFigure.empty())
        throw std::runtime_error("the sample data base has no brake article or figures");

    TaggedValueWriter out;
    out.addRaw(1, 32004, "");
    out.addInt(150, 1);
    out.addRaw(1, 32007, "");
    out.addInt(300, 1);
    out.addInt(301, 0);
    noteTail(out, "article" + std::to_string(article.id()), "Mon Dec 14 09:05:00 2026\n",
             article.getReal()->timestamp(), "Replace the pads in axle sets only.",
             article.componentName(), description.IT_ID(), article.id(), 0);
    // On the brake figure's upper guide pin, as a technician notes it on the article's figure.
    const BrakeFigureLayout brake = brakeFigureLayout(kPageFigureWidth, kPageFigureHeight);
    imageNote(out, figure, 0, brake.guidePinX, brake.upperPinY, "Mon Dec 14 09:07:30 2026\n",
              "Caliper guide pins: clean and grease.", description.IT_ID(), article.id());
    // On cylinder 1 of the 4.0L L6, on the engine's component locations.
    const EngineFigureLayout l6 = engineFigureLayout(kPageFigureWidth, kPageFigureHeight, 6, false);
    imageNote(out, engineFigure, 0, l6.firstCylinderX, l6.firstCylinderY,
              "Tue Dec 15 14:20:00 2026\n", "Cylinder 1 is at the timing cover end.",
              locations.IT_ID(), 0);
    out.addRaw(10, 32004, "");
    writeFile(installation.file("annotate/" + std::to_string(kVehicle) + ".ano"), out.bytes());
}

}  // namespace kez::sample
