#include "tools/sample/SampleTemplates.h"

#include "tools/sample/SampleImages.h"

namespace kez::sample {

namespace {

struct TemplateText {
    const char* group;
    const char* text;
};

// Chained groups (several children of one name) end with their own tag, where the next sibling
// goes; the last one left renders as nothing.
constexpr TemplateText kTemplates[] = {
    {"BRIMOLTiSHOPData",
     "<html>\r\n"
     "<head><title><groupName /></title>"
     "<link rel=\"stylesheet\" type=\"text/css\" href=\"/html/kez.css\"></head>\r\n"
     "<body>\r\n"
     "<img src=\"/html/brimolt.gif\" alt=\"Brimolt\">\r\n"
     "<h1><groupName /></h1>\r\n"
     "<p class=\"vehicle\"><VehicleString /></p>\r\n"
     "<ul>\r\n<TOC />\r\n</ul>\r\n"
     "<Table />\r\n"
     "</body>\r\n"
     "</html>\r\n"},
    {"TOC", "<li><a href=\"<ElementURL />\"><Text /></a></li>\r\n<TOC />"},
    {"Table",
     "<h2><title /></h2>\r\n"
     "<table border=\"1\" cellspacing=\"0\" cellpadding=\"3\">\r\n"
     "<Row />\r\n"
     "</table>\r\n"
     "<p class=\"notes\"><Notes /></p>"},
    {"Row", "<tr><Column /></tr>\r\n<Row />"},
    {"Column", "<td><Data /></td><Column />"},
    {"Data", "<text /><sup><noteText /></sup>"},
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
