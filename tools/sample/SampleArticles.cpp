#include "tools/sample/SampleArticles.h"

#include "platform/os/ByteCodec.h"
#include "tools/sample/SampleInstallation.h"

namespace kez::sample {

namespace {

constexpr char kIntroducer = static_cast<char>(0x9B);
constexpr char kDegree = static_cast<char>(0xF8);  // the code page's degree sign
constexpr int kMarker = 0x01D0;
constexpr int kNoNote = 255;
constexpr size_t kNoteBytes = 6;
constexpr size_t kNoteTexts = 14;

// The table records' words are big-endian.
void word(std::string& out, int value)
{
    char bytes[2];
    platform::putBE16(bytes, static_cast<std::uint16_t>(value));
    out.append(bytes, 2);
}

// Removal and installation steps, a nested list, a continuation line, a figure, a link and a
// dot-drawn torque table.
std::string brakePads()
{
    IsoArticleWriter a;
    a.centred().size(15).bold().text("FRONT DISC BRAKE PADS").plain().leftAligned().lineEnd();
    a.hidden("REF-BR-2231").lineEnd();
    a.lineEnd();
    a.bold().text("REMOVAL").plain().lineEnd();
    a.text("1.").column(5).line("Raise and support the vehicle. Remove the front wheels.");
    a.text("2.").column(5).text("Remove the caliper guide pin bolts. See: ").link(52740).lineEnd();
    a.text("3.").column(5).line("Lift the caliper off the rotor and support it with wire;");
    a.column(5).line("do not let the caliper hang from the brake hose.");
    a.text("4.").column(5).line("Remove the inner and outer pads from the anchor bracket.");
    a.lineEnd();
    a.bold().text("INSTALLATION").plain().lineEnd();
    a.text("1.").column(5).line("Clean the anchor bracket slides and apply brake grease.");
    a.text("2.").column(5).line("Install the pads with the wear indicators placed as follows:");
    a.column(5).text("a.").column(10).line("Inner pad: indicator at the top.");
    a.column(5).text("b.").column(10).line("Outer pad: indicator at the bottom.");
    a.text("3.").column(5).line("Install the caliper and tighten the guide pin bolts.");
    a.text("4.").column(5).line("Pump the brake pedal until it is firm before driving.");
    a.lineEnd();
    a.figure(61200).lineEnd();
    a.lineEnd();
    a.bold().text("TORQUE SPECIFICATIONS").plain().lineEnd();
    a.text("Caliper guide pin bolts").dotBreak().text("25 N").special(5).line("m (18 ft-lb)");
    a.text("Anchor bracket bolts").dotBreak().text("115 N").special(5).line("m (85 ft-lb)");
    a.line("(replace the bolts once removed)");
    a.text("Wheel nuts").dotBreak().text("140 N").special(5).line("m (103 ft-lb)");
    a.lineEnd();
    a.text("Minimum rotor thickness: 26.0 mm. Maximum runout: 0.05 mm ").special(6).line(" 0.01.");
    a.line("Brake fluid: DOT 3 & DOT 4 only; do not reuse fluid with more than 3% water.");
    return a.bytes();
}

// An aligned table with a row that lacks a cell, a cell continued on the next line, special
// characters and text that looks like markup.
std::string engineOil()
{
    IsoArticleWriter a;
    a.size(15).bold().text("ENGINE OIL AND FILTER").plain().lineEnd();
    a.lineEnd();
    a.text("Change the oil when the engine is warm (60").text(std::string(1, kDegree));
    a.line("C), at the latest when the oil life monitor shows 15%.");
    a.line("Oil pressure at idle <70 kPa (10 psi) indicates worn bearings; see the");
    a.italic().text("Engine Mechanical ").plain().line("section.");
    a.lineEnd();
    a.bold().text("Engine").column(22).text("Capacity with filter").column(46).text("Viscosity");
    a.plain().lineEnd();
    a.text("2.0L L4").column(22).text("4.4 L (4.6 qt)").column(46).line("SAE 5W-30");
    a.text("3.5L V6").column(46).line("SAE 5W-30");
    a.text("2.5L L4").column(22).text("5.2 L (5.5 qt)").column(46).line("SAE 0W-20");
    a.column(22).line("with oil cooler");
    a.lineEnd();
    a.text("Oil filter wrench: 76 mm, ").special(2).line("14 flutes.");
    a.underline().text("Do not overfill").plain().line(": oil above the MAX mark foams.");
    return a.bytes();
}

// Lettered steps with a numbered list inside and a dot-drawn table of test values.
std::string leanCondition()
{
    IsoArticleWriter a;
    a.centred().bold().text("DTC P0171 SYSTEM TOO LEAN (BANK 1)").plain().leftAligned().lineEnd();
    a.lineEnd();
    a.text("A.").column(5).line("Connect the scan tool and start the engine.");
    a.text("B.").column(5).line("Read the long-term fuel trim at idle and at 2500 rpm.");
    a.column(5).text("1.").column(10).line("Above +25% at idle only: look for a vacuum leak.");
    a.column(5).text("2.").column(10).line("Above +25% at 2500 rpm: test the fuel pressure.");
    a.text("C.").column(5).line("Clear the code and road test the vehicle.");
    a.lineEnd();
    a.text("Fuel pressure, key on, engine off").dotBreak().line("380-420 kPa");
    a.lineEnd();
    a.text("Fuel pressure at idle").dotBreak().line("300-350 kPa");
    a.text("Hold pressure after 5 min").dotBreak().special(2).line("250 kPa");
    return a.bytes();
}

std::string wheelTorque()
{
    TableRecordWriter t;
    t.cell(1, 1, 0x0C02, "WHEEL NUT TORQUE");
    t.cell(1, 2, 0x4000, "Model");
    t.cell(2, 2, 0x4000, "Torque", {1});
    t.cell(3, 2, 0x4000, "Socket");
    t.cell(1, 3, 0x0000, "Sedan");
    t.cell(2, 3, 0x0000, "140 N-m (103 ft-lb)");
    t.cell(3, 3, 0x0000, "21 mm");
    t.cell(1, 4, 0x0000, "Wagon & Coupe");
    t.cell(2, 4, 0x0000, "140 N-m (103 ft-lb)", {2});
    t.cell(3, 4, 0x0000, "21 mm");
    t.cell(1, 5, 0x0000, "Pickup <4x4>");
    t.cell(2, 5, 0x0000, "190 N-m (140 ft-lb)", {1, 3});
    t.note(1, {"Tighten in a star pattern ", "in two passes."});
    t.note(2, {"Alloy wheels: check again after 100 km."});
    t.note(3, {});
    return t.bytes();
}

}  // namespace

IsoArticleWriter& IsoArticleWriter::text(std::string_view text)
{
    bytes_ += text;
    return *this;
}

IsoArticleWriter& IsoArticleWriter::sequence(std::string_view parameter, char final)
{
    bytes_ += kIntroducer;
    bytes_ += parameter;
    bytes_ += final;
    return *this;
}

IsoArticleWriter& IsoArticleWriter::sequence(long parameter, char final)
{
    return sequence(std::to_string(parameter), final);
}

void TableRecordWriter::cell(int column, int row, int attribute, std::string_view text,
                             const std::vector<int>& notes)
{
    word(cells_, column);
    word(cells_, row);
    word(cells_, attribute);
    for (size_t i = 0; i < kNoteBytes; ++i)
        cells_ += static_cast<char>(i < notes.size() ? notes[i] : kNoNote);
    cells_ += text;
    cells_ += '\0';
}

void TableRecordWriter::note(int number, const std::vector<std::string>& texts)
{
    word(notes_, number);
    word(notes_, 0);
    for (size_t i = 0; i < kNoteTexts; ++i) {
        if (i < texts.size())
            notes_ += texts[i];
        notes_ += '\0';
    }
}

std::string TableRecordWriter::bytes() const
{
    std::string out = "TBL";  // the record's own lead-in
    word(out, kMarker);
    for (int header : {1, 0, 0, 0})
        word(out, header);
    word(out, 0);
    word(out, kMarker);
    word(out, kMarker);
    out += cells_.empty() ? std::string(4, '\0') : cells_;
    word(out, kMarker);
    out += notes_;
    word(out, kMarker);
    return out;
}

std::string TableRecordWriter::tableData(int headingRowWord, int headingColumnWord) const
{
    std::string out;
    for (int header : {kMarker, 0, headingRowWord, 0, headingColumnWord, kMarker})
        word(out, header);
    // Without notes the marker after the cells is directly followed by the closing one.
    out += cells_;
    word(out, kMarker);
    out += notes_;
    word(out, kMarker);
    return out;
}

void writeSampleArticles(const SampleInstallation& installation)
{
    makeFolders(installation.file("articles"));
    writeFile(installation.file("articles/front-brake-pads.iso"), brakePads());
    writeFile(installation.file("articles/engine-oil.iso"), engineOil());
    writeFile(installation.file("articles/lean-condition.iso"), leanCondition());
    writeFile(installation.file("articles/wheel-torque.tbl"), wheelTorque());
}

}  // namespace kez::sample
