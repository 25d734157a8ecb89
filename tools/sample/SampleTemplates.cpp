#include "tools/sample/SampleTemplates.h"

#include "tools/sample/SampleImages.h"

namespace kez::sample {

namespace {

struct TemplateText {
    const char* group;
    const char* text;
};

// Each template holds only the tags its group fills (and the places of its children). Chained
// groups (several children of one name) end with their own tag, where the next sibling goes;
// the page builder drops the one the last leaves of "TOC", "TSB" and "Image" runs only, so the
// places of other runs, and of children a page does not have, stay in the page: they name
// elements a browser does not know, and shows nothing for.
constexpr TemplateText kTemplates[] = {
    // A navigation page: one list of the entries that lead on, then the content shown in place.
    {"BRIMOLTiSHOPData",
     "<html>\r\n"
     "<head><title><groupName /></title>"
     "<link rel=\"stylesheet\" type=\"text/css\" href=\"/html/kez.css\"></head>\r\n"
     "<body>\r\n"
     "<img src=\"/html/brimolt.gif\" alt=\"Brimolt\">\r\n"
     "<h1><groupName /></h1>\r\n"
     "<p class=\"vehicle\"><VehicleString /></p>\r\n"
     "<ul>\r\n<Vehicle /><IT /><TOC /><Component /><Bitmap /><Part2 />"
     "<AftermarketPart /><ServiceInterval />\r\n</ul>\r\n"
     "<table class=\"tsb\"><TSB /></table>\r\n"
     "<table class=\"prom\"><PROM /></table>\r\n"
     "<Article />\r\n"
     "<Image />\r\n"
     "<Spec />\r\n"
     "<Table />\r\n"
     "</body>\r\n"
     "</html>\r\n"},
    {"Vehicle", "<li><a href=\"<ElementURL />\"><Text /></a></li>\r\n<Vehicle />"},
    {"IT", "<li class=\"it\"><a href=\"<ElementURL />\"><Text /></a></li>\r\n<IT />"},
    {"TOC", "<li><a href=\"<ElementURL />\"><Text /></a></li>\r\n<TOC />"},
    {"Component", "<li><a href=\"<ElementURL />\"><Text /></a></li>\r\n<Component />"},
    {"Bitmap", "<li><a href=\"<ElementURL />\"><Text /></a></li>\r\n<Bitmap />"},
    {"Part2", "<li><a href=\"<ElementURL />\"><Text /></a></li>\r\n<Part2 />"},
    {"AftermarketPart", "<li><a href=\"<ElementURL />\"><Text /></a></li>\r\n<AftermarketPart />"},
    {"ServiceInterval", "<li><Text /></li>\r\n<ServiceInterval />"},
    {"TSB",
     "<TSB_HEADER /><tr><td><Date /></td><td><TSBNumber /></td>"
     "<td><a href=\"<ElementURL />\"><Text /></a></td></tr>\r\n<TSB />"},
    {"PROM",
     "<PROM_HEADER /><tr><td><ScanId /></td><td><PromCode /></td><td><BCC /></td>"
     "<td><Number /></td><td><SuperScanId /></td><td><SuperPartNumber /></td>"
     "<td><PROM_TSB /></td></tr>\r\n<PROM />"},
    {"PROM_TSB", "<Make /> <Number /><br><PROM_TSB />"},
    // Shown in place: the heading names the article, it leads nowhere further.
    {"Article",
     "<div class=\"article\">\r\n<h2><Text /></h2>\r\n"
     "<DisplayNode />\r\n</div>\r\n<Article />"},
    {"Image",
     "<div class=\"figure\"><h2><Text /></h2>"
     "<img src=\"<ImageURL />\" alt=\"<Text />\"></div>\r\n<Image />"},
    {"Table",
     "<h2><title /></h2>\r\n"
     "<table border=\"1\" cellspacing=\"0\" cellpadding=\"3\">\r\n"
     "<Row />\r\n"
     "</table>\r\n"
     "<p class=\"notes\"><Notes /></p>"},
    {"Spec",
     "<h2><title /></h2>\r\n"
     "<table border=\"1\" cellspacing=\"0\" cellpadding=\"3\">\r\n"
     "<caption><caption /></caption>\r\n"
     "<Row />\r\n"
     "</table>\r\n"
     "<p class=\"notes\"><noteText /></p>\r\n<Spec />"},
    {"Row", "<tr><Column /></tr>\r\n<Row />"},
    {"Column", "<td><Data /></td><Column />"},
    // A cell's value, then its note (a specification cell's own text, or a table cell's
    // references to the table's notes).
    {"Data", "<text /> <small><noteText /></small>"},
    // The parts and labor of a navigation point: one table row per line.
    {"PLData",
     "<html>\r\n"
     "<head><title>Parts and Labor</title>"
     "<link rel=\"stylesheet\" type=\"text/css\" href=\"/html/kez.css\"></head>\r\n"
     "<body>\r\n"
     "<h1>Parts and Labor</h1>\r\n"
     "<p class=\"vehicle\"><VehicleString /></p>\r\n"
     "<table cellspacing=\"0\" cellpadding=\"3\">\r\n"
     "<tr><th>Description</th><th>Part number</th><th>Quantity</th><th>Price</th>"
     "<th>Time</th><th>Warranty time</th><th>Skill</th></tr>\r\n"
     "<Line />"
     "</table>\r\n"
     "</body>\r\n"
     "</html>\r\n"},
    {"Line", "<MessageElement /><PartElement /><LaborElement /><Line />"},
    {"MessageElement", "<BeforeMessage /><Description /><AfterMessage />"},
    {"PartElement", "<BeforeMessage /><Part /><AfterMessage />"},
    {"LaborElement", "<BeforeMessage /><Labor /><AfterMessage />"},
    {"BeforeMessage",
     "<tr><td colspan=\"7\" class=\"message\"><text /></td></tr>\r\n<BeforeMessage />"},
    {"AfterMessage",
     "<tr><td colspan=\"7\" class=\"message\"><text /></td></tr>\r\n<AfterMessage />"},
    {"Description", "<tr><td colspan=\"7\"><b><Description /></b></td></tr>\r\n"},
    // A part or labor line of the parts and labor, one to its element: its description and
    // values (the part's maker only when it has one). Navigation pages list no part or labor
    // nodes, so they hold no place for them.
    {"Part",
     "<tr><td><Description /></td><td><PartNumber /> <Manufacturer /></td>"
     "<td><Quantity /> <QuantityUOM /></td><td><MSRP /></td><td></td><td></td><td></td></tr>\r\n"},
    {"Labor",
     "<tr><td><Description /></td><td></td><td></td><td></td>"
     "<td><StandardTime /></td><td><WarrantyTime /></td><td><SkillLevelText /></td></tr>\r\n"},
    // The maintenance schedule.
    {"ServiceIntervals",
     "<html>\r\n"
     "<head><title><groupName /></title>"
     "<link rel=\"stylesheet\" type=\"text/css\" href=\"/html/kez.css\"></head>\r\n"
     "<body>\r\n"
     "<h1><groupName /></h1>\r\n"
     "<p class=\"vehicle\"><VehicleString /></p>\r\n"
     "<table cellspacing=\"0\" cellpadding=\"3\">\r\n"
     "<tr><th>Condition</th><th>Miles</th><th>Kilometers</th><th>Time</th><th>Operation</th>"
     "<th>Component</th><th>Notes</th></tr>\r\n"
     "<ServiceIntervalElement />"
     "</table>\r\n"
     "</body>\r\n"
     "</html>\r\n"},
    {"ServiceIntervalElement",
     "<tr><td><DrivingCondition /></td><td><MileageInterval /></td>"
     "<td><KilometerInterval /></td><td><TimeInterval /> <TimeUnits /></td>"
     "<td><Operation /></td><td><Component /></td><td><Notes /></td></tr>\r\n"
     "<ServiceIntervalElement />"},
    // The parent firm's catalog pages: part groups that lead on, then the entries with parts.
    // The part lines of the level come first, under the collection's own name (the root's
    // last "GroupName"; its first is the parts page's).
    {"QSiSHOPData",
     "<html>\r\n"
     "<head><title><GroupName /></title>"
     "<link rel=\"stylesheet\" type=\"text/css\" href=\"/html/kez.css\"></head>\r\n"
     "<body>\r\n"
     "<h1><GroupName /></h1>\r\n"
     "<p class=\"vehicle\"><VehicleString /></p>\r\n"
     "<table cellspacing=\"0\" cellpadding=\"3\">\r\n<Line /></table>\r\n"
     "<p><groupDescription /></p>\r\n"
     "<ul>\r\n<Vehicle /><QSPartGroupData /><QSPartGroupQuery />\r\n</ul>\r\n"
     "</body>\r\n"
     "</html>\r\n"},
    {"QSPartGroupQuery", "<li><a href=\"<ElementURL />\"><Text /></a></li>\r\n<QSPartGroupQuery />"},
    // A question's own text: its answers follow as entries that lead on.
    {"QSPartGroupData", "<li class=\"question\"><Text /></li>\r\n<QSPartGroupData />"},
};

// The error pages of BRiShop's server objects: a failed request, and a vehicle without data.
constexpr TemplateText kErrorPages[] = {
    {"HTTPError_Template",
     "<html>\r\n"
     "<head><title>Request failed</title>"
     "<link rel=\"stylesheet\" type=\"text/css\" href=\"/html/kez.css\"></head>\r\n"
     "<body>\r\n"
     "<h1>The request could not be answered</h1>\r\n"
     "<p><where /> failed with <code />.</p>\r\n"
     "<p><text /></p>\r\n"
     "</body>\r\n"
     "</html>\r\n"},
    {"HTTPError_NoDataTemplate",
     "<html>\r\n"
     "<head><title>No data</title>"
     "<link rel=\"stylesheet\" type=\"text/css\" href=\"/html/kez.css\"></head>\r\n"
     "<body>\r\n"
     "<h1>No data for this vehicle</h1>\r\n"
     "<p>The data disc for the <vehicle /> is not available.</p>\r\n"
     "</body>\r\n"
     "</html>\r\n"},
};

constexpr char kStyleSheet[] =
    "body { font-family: Arial, sans-serif; font-size: 10pt; }\n"
    "h1 { font-size: 14pt; }\n"
    "h2 { font-size: 12pt; }\n"
    "td { vertical-align: top; }\n"
    "p.notes { font-size: 8pt; }\n";

}  // namespace

void writeSampleTemplates(const SampleInstallation& installation)
{
    makeFolders(installation.file("html"));
    for (const auto& t : kTemplates)
        writeFile(installation.file(std::string("html/") + t.group + "_template.html"), t.text);
    for (const auto& t : kErrorPages)
        writeFile(installation.file(std::string("html/") + t.group + ".html"), t.text);
    writeFile(installation.file("html/kez.css"), kStyleSheet);
    BrimoltImage logo = colourFigure(drawLineArt(120, 40, 7));
    writeImageFile(logo, "Gif", installation.file("html/brimolt.gif"));
}

}  // namespace kez::sample
