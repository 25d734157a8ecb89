#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "tests/support/TempDir.h"

namespace fs = std::filesystem;

namespace {

// What the probe prints (XmlDomModuleProbe.cpp), run from an installation laid out in `root`.
std::string probeOutput(const kez::test::TempDir& root)
{
    std::string output;
    std::string command = "'" + root.file("bin/probe") + "' 2>&1";
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, pipe))
            output += buffer;
        ::pclose(pipe);
    }
    return output;
}

// The runtime finds the XML DOM module beside the program, as the build tree and an installation
// lay it out (lib/ beside bin/, or the program's own folder), with no registry entry, and maps
// libxml2 only then; a module that is missing, is no library, serves other classes or can be
// changed by other users fails the creation with an error code.
TEST(XmlDomModule, IsFoundBesideTheProgramAndFailsCleanlyWithoutIt)
{
    enum class Put { Nothing, Module, Text, OtherServer };
    struct Case {
        const char* layout;
        Put put;
        const char* place;
        fs::perms othersWrite;
        const char* expected;
    };
    const char* made = "before=0 hr=00000000 root=shop after=1\n";
    const Case cases[] = {
        {"installed under lib/", Put::Module, "lib/kez_xmldom.so", fs::perms::none, made},
        {"beside the program", Put::Module, "bin/kez_xmldom.so", fs::perms::none, made},
        {"missing", Put::Nothing, "", fs::perms::none, "before=0 hr=800401F8\n"},
        {"not a library", Put::Text, "lib/kez_xmldom.so", fs::perms::none,
         "before=0 hr=800401F8\n"},
        {"another server's library", Put::OtherServer, "lib/kez_xmldom.so", fs::perms::none,
         "before=0 hr=80040111\n"},
        {"writable by others", Put::Module, "lib/kez_xmldom.so", fs::perms::others_write,
         "before=0 hr=80070005\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layout);
        kez::test::TempDir root;
        fs::create_directories(root.file("bin"));
        fs::create_directories(root.file("lib"));
        fs::copy_file(KEZ_XMLDOM_PROBE, root.file("bin/probe"));
        std::string module = root.file(c.place);
        switch (c.put) {
        case Put::Nothing: break;
        case Put::Module: fs::copy_file(KEZ_XMLDOM_MODULE, module); break;
        case Put::Text: root.write(c.place, "not a library\n"); break;
        case Put::OtherServer: fs::copy_file(KEZ_TEST_COMSERVER, module); break;
        }
        if (c.othersWrite != fs::perms::none)
            fs::permissions(module, c.othersWrite, fs::perm_options::add);
        EXPECT_EQ(probeOutput(root), c.expected);
    }
}

}  // namespace
