#pragma once
// Printing a page: the document laid out again at the printable width of the printer's page
// (in screen pixels, drawn scaled to the printer's resolution), broken into pages between
// lines and pictures, each page with a header and a footer whose codes are those of the
// control's print command:
//   &p page number, &P page count, &b separates the left, centred and right parts,
//   &w the page's title, &u its address, &d the date, &t the time, && an ampersand.

#include <string>
#include <string_view>
#include <vector>

#include "platform/browser/Browser.h"

namespace platform::browser {

struct PrintHeaders {
    std::string header = "&w&bPage &p of &P";
    std::string footer = "&u&b&d";
};

struct PrintResult {
    bool ok = false;
    int pages = 0;
};

// A header or footer line: the parts left, in the middle and right.
struct HeaderLine {
    std::string left;
    std::string centre;
    std::string right;
};
HeaderLine expandHeaderCodes(std::string_view text, int page, int pages, std::string_view title,
                             std::string_view url);

// Where pages end, in document pixels, for a page height: never through a line or a picture
// that fits on a page.
std::vector<int> pageBreaks(const std::vector<std::pair<int, int>>& lines, int documentHeight,
                            int pageHeight);

// Prints a frame's document on the named printer (the default printer when empty).
PrintResult printDocument(Frame& frame, const PrintHeaders& headers,
                          const std::string& printer = {});

}  // namespace platform::browser
