#pragma once
// What the printing tests share: a PDF printer of their own with a spool folder in a temporary
// folder, and reading back what it printed with the PDF tools (pdfinfo, pdftotext, pdftoppm).

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "platform/gdi/Print.h"
#include "tests/support/TempDir.h"

namespace kez::test {

inline std::string run(const std::string& command)
{
    std::string out;
    FILE* p = ::popen(command.c_str(), "r");
    if (!p)
        return out;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0)
        out.append(buffer, n);
    ::pclose(p);
    return out;
}

// Defines a PDF printer spooling into the folder (made when missing) and makes it the default;
// false when either step failed.
inline bool useDefaultPdfPrinter(const std::string& name, const std::string& spoolFolder)
{
    platform::PrinterInfo printer;
    printer.name = name;
    printer.spoolFolder = spoolFolder;
    std::filesystem::create_directories(spoolFolder);
    return platform::Printers::define(printer) && platform::Printers::setDefault(name);
}

// A field of pdfinfo's report.
inline std::string field(std::string report, const std::string& name)
{
    report.insert(0, "\n");
    size_t at = report.find("\n" + name + ":");
    if (at == std::string::npos)
        return {};
    size_t start = report.find_first_not_of(' ', at + name.size() + 2);
    return report.substr(start, report.find('\n', start) - start);
}

inline std::string shellQuoted(const std::string& path)
{
    return "'" + path + "'";
}

inline std::vector<std::string> filesIn(const std::string& folder)
{
    std::vector<std::string> names;
    for (auto& e : std::filesystem::directory_iterator(folder))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A page of a PDF rendered at 20 dots per inch, as RGB pixels.
struct Rendered {
    int width = 0;
    int height = 0;
    std::string pixels;
    COLORREF at(int x, int y) const
    {
        size_t i = (static_cast<size_t>(y) * width + x) * 3;
        return RGB(static_cast<BYTE>(pixels[i]), static_cast<BYTE>(pixels[i + 1]),
                   static_cast<BYTE>(pixels[i + 2]));
    }
};

// Colours as a PDF renderer gives them back: each channel within `tolerance`.
inline bool near(COLORREF a, COLORREF b, int tolerance = 8)
{
    return std::abs(GetRValue(a) - GetRValue(b)) <= tolerance &&
           std::abs(GetGValue(a) - GetGValue(b)) <= tolerance &&
           std::abs(GetBValue(a) - GetBValue(b)) <= tolerance;
}

// The text of the one document printed into `spool`, laid out by pdftotext; empty, with a
// failure, unless exactly one was printed.
inline std::string onlyDocumentText(const std::string& spool)
{
    std::vector<std::string> documents = filesIn(spool);
    EXPECT_EQ(documents.size(), 1u);
    if (documents.size() != 1)
        return {};
    return run("pdftotext -layout " + shellQuoted(spool + "/" + documents[0]) + " -");
}

// A page of the PDF at `dpi` dots per inch.
inline Rendered render(const std::string& pdf, int page, const TempDir& dir, int dpi = 20)
{
    std::string base = dir.file("page");
    run("pdftoppm -r " + std::to_string(dpi) + " -f " + std::to_string(page) + " -l " +
        std::to_string(page) + " -singlefile " + shellQuoted(pdf) + " " + shellQuoted(base));
    std::ifstream in(base + ".ppm", std::ios::binary);
    Rendered r;
    std::string magic;
    int max = 0;
    in >> magic >> r.width >> r.height >> max;
    in.get();
    r.pixels.assign(std::istreambuf_iterator<char>(in), {});
    return r;
}

// A fixture with the default printer "Shop PDF", which spools into `spool`.
class PrinterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        spool = dir.file("spool");
        platform::PrinterInfo printer;
        printer.name = "Shop PDF";
        printer.spoolFolder = spool;
        ASSERT_TRUE(platform::Printers::define(printer));
        ASSERT_TRUE(platform::Printers::setDefault("Shop PDF"));
    }
    void TearDown() override { platform::Printers::remove("Shop PDF"); }

    HDC open(const DEVMODEA* mode = nullptr)
    {
        return CreateDCA("WINSPOOL", "Shop PDF", nullptr, mode);
    }

    // The one document in the spool folder.
    std::string onlyDocument()
    {
        auto names = filesIn(spool);
        EXPECT_EQ(names.size(), 1u);
        return names.empty() ? std::string() : spool + "/" + names[0];
    }

    TempDir dir;
    std::string spool;
};

}  // namespace kez::test
