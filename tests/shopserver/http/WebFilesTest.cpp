// Files of the installation folder over HTTP: which paths are served, refused or missing.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "shopserver/http/WebFiles.h"
#include "tests/shopserver/http/HttpFixture.h"

namespace kez::test {
namespace {

// A 1 x 1 GIF.
const std::string kGif("GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\xff\xff\x00\x00\x00"
                       "!\xf9\x04\x01\x00\x00\x00\x00,\x00\x00\x00\x00\x01\x00\x01\x00\x00"
                       "\x02\x02\x44\x01\x00;",
                       43);

// Fills the installation folder with one example of each kind of path the tests ask for: web
// files, files of other types, the program's own folders, links, and files closed to other users.
class WebFilesTest : public HttpServerTest {
protected:
    void SetUp() override
    {
        // The base goes first because it registers the installation path and writes a first
        // kez.ini, which the last lines here replace. The new settings are in place before a test
        // registers a server or makes a WebFiles.
        HttpServerTest::SetUp();
        install.write("html/a.gif", kGif);
        install.write("html/page.htm", "<html>page</html>");
        // The extension is in capitals on disk while the table asks for style.css, so both the
        // lookup and the content type have to disregard case.
        install.write("html/style.CSS", "p {}");
        install.write("html/notes.txt", "notes");
        install.write("html/data.adb", "data");
        install.write("estimate/00000001.KEZ", "estimate");
        install.write("estimate/x.htm", "estimate page");
        install.write("annotate/a.htm", "note");
        install.write("cache/c.htm", "cached");
        install.write("LogFiles/log.txt", "log");
        install.write("registry.reg", "hive");
        install.write("work/orders.htm", "orders");
        // This file has a permitted extension but lies outside the installation. The link html/out
        // makes it reachable by a path that looks harmless, so the request can be refused only by
        // following the link.
        outside.write("secret.htm", "secret");
        std::filesystem::create_directory_symlink(outside.path(), install.file("html/out"));
        // The link's name ends in .htm but its target is kez.ini, so judging by the requested name
        // alone would serve the settings.
        std::filesystem::create_symlink(install.file("kez.ini"), install.file("html/ini.htm"));
        // A folder named like a page: it exists and has a web extension, yet the answer must be
        // NotFound.
        std::filesystem::create_directories(install.file("html/folder.htm"));
        // Files only their owner may read, as a root-only text of the installation.
        using std::filesystem::perms;
        install.write("secret.txt", "root only");
        std::filesystem::permissions(install.file("secret.txt"), perms::owner_read | perms::owner_write);
        install.write("private/p.htm", "in a closed folder");
        // Only the folder is closed here; the page inside keeps its ordinary permissions. The
        // refusal of /private/p.htm therefore has to come from looking at the folders on the way,
        // not just at the file.
        std::filesystem::permissions(install.file("private"), perms::owner_all);
        // An estimates folder moved by the settings is closed too.
        install.write("kez.ini", "[rUvir]\r\nHTTPPort=0\r\n[Directories]\r\nEstimate=" +
                                     install.file("work") + "\r\n");
    }

    TempDir outside;
};

TEST_F(WebFilesTest, PathsAreServedRefusedOrMissing)
{
    using Outcome = WebFiles::Outcome;
    // A null contentType means that the type is not compared, as in all rows that are not Found.
    struct Case {
        const char* path;
        Outcome outcome;
        const char* contentType;
    };
    // Escapes are decoded once. "/html/..%2f..%2fsecret.htm" becomes "/html/../../secret.htm",
    // which climbs above the root, while "/%252e%252e/kez.ini" becomes the plain folder name
    // "%2e%2e" and is refused although it does not climb. An escape that is cut short, has no hex
    // digits or yields a zero byte makes the request malformed.
    const Case cases[] = {
        {"/html/a.gif", Outcome::Found, "image/gif"},
        {"/HTML/A.GIF", Outcome::Found, "image/gif"},
        {"/html/page.htm?lang=en#top", Outcome::Found, "text/html"},
        {"/html/%70age.htm", Outcome::Found, "text/html"},
        {"//html/./page.htm", Outcome::Found, "text/html"},
        {"\\html\\style.css", Outcome::Found, "text/css"},
        {"/html/notes.txt", Outcome::Found, "text/plain"},
        // Climbing out, however it is written.
        {"/../kez.ini", Outcome::Forbidden, nullptr},
        {"/%2e%2e/", Outcome::Forbidden, nullptr},
        {"/%2E%2E/x.htm", Outcome::Forbidden, nullptr},
        {"/html/..%2f..%2fsecret.htm", Outcome::Forbidden, nullptr},
        {"/html\\..\\..\\secret.htm", Outcome::Forbidden, nullptr},
        {"/html/out/secret.htm", Outcome::Forbidden, nullptr},
        {"/C:/windows/win.htm", Outcome::Forbidden, nullptr},
        // Not web files.
        {"/kez.ini", Outcome::Forbidden, nullptr},
        {"/registry.reg", Outcome::Forbidden, nullptr},
        {"/html/data.adb", Outcome::Forbidden, nullptr},
        {"/html/ini.htm", Outcome::Forbidden, nullptr},
        {"/%252e%252e/kez.ini", Outcome::Forbidden, nullptr},
        // The program's own folders.
        {"/estimate/00000001.KEZ", Outcome::Forbidden, nullptr},
        {"/estimate/x.htm", Outcome::Forbidden, nullptr},
        {"/ESTIMATE/X.HTM", Outcome::Forbidden, nullptr},
        {"/annotate/a.htm", Outcome::Forbidden, nullptr},
        {"/cache/c.htm", Outcome::Forbidden, nullptr},
        {"/LogFiles/log.txt", Outcome::Forbidden, nullptr},
        {"/work/orders.htm", Outcome::Forbidden, nullptr},
        // Closed to other users.
        {"/secret.txt", Outcome::Forbidden, nullptr},
        {"/SECRET.TXT", Outcome::Forbidden, nullptr},
        {"/private/p.htm", Outcome::Forbidden, nullptr},
        // Missing.
        {"/html/missing.gif", Outcome::NotFound, nullptr},
        {"/html/folder.htm", Outcome::NotFound, nullptr},
        {"/", Outcome::NotFound, nullptr},
        {"", Outcome::NotFound, nullptr},
        // Malformed.
        {"/html/%zz.htm", Outcome::BadRequest, nullptr},
        {"/html/a.gi%", Outcome::BadRequest, nullptr},
        {"/html/a%00.gif", Outcome::BadRequest, nullptr},
    };
    // Made after SetUp has written the settings, so the row for /work/orders.htm covers the
    // estimates folder named there. The usual /estimate stays closed beside it.
    auto files = WebFiles::ofInstallation();
    for (const auto& c : cases) {
        WebFiles::Lookup lookup = files->find(c.path);
        EXPECT_EQ(lookup.outcome, c.outcome) << c.path;
        if (c.contentType) {
            EXPECT_STREQ(lookup.contentType, c.contentType) << c.path;
        }
    }
}

TEST_F(WebFilesTest, ClosedFolderMadeAfterTheStartIsClosed)
{
    // The folders have to be gone before the WebFiles is made: the test shows that the closed ones
    // are not merely those found on disk at that moment.
    for (const char* folder : {"estimate", "LogFiles", "annotate"})
        std::filesystem::remove_all(install.file(folder));
    auto files = WebFiles::ofInstallation();
    const char* made[] = {"estimate/x.htm", "LogFiles/log.txt", "annotate/a.htm"};
    for (const char* path : made) {
        // The file appears only now, and the WebFiles made earlier must refuse it. NotFound would
        // be wrong too, as the file exists when it is asked for.
        install.write(path, "made after the start");
        EXPECT_EQ(files->find(std::string("/") + path).outcome, WebFiles::Outcome::Forbidden)
            << path;
    }
}

TEST_F(WebFilesTest, WithoutAnInstallationNoFileIsServed)
{
    // The page is still on disk and would be found otherwise, so the missing registration alone
    // accounts for NotFound.
    platform::Registry::deleteValue(kInstallationKey, "Path");
    platform::Registry::deleteTree(kInstallationKey);
    EXPECT_EQ(WebFiles::ofInstallation()->find("/html/a.gif").outcome,
              WebFiles::Outcome::NotFound);
}

TEST_F(WebFilesTest, FilesGoOverTheWireWithTheirTypeAndLength)
{
    // The page server is registered only to get the listener going; the paths asked for are files,
    // not its pages.
    PageServer server;
    registerServer(server);
    struct Case {
        const char* path;
        int status;
        const char* contentType;
        std::string body;
    };
    // The paths go into the request line exactly as written, so the server itself has to deal with
    // the dots and escapes. The body is given only for the rows with status 200.
    const Case cases[] = {
        {"/html/a.gif", 200, "image/gif", kGif},
        {"/html/page.htm", 200, "text/html", "<html>page</html>"},
        {"/../kez.ini", 403, "text/html", ""},
        {"/%2e%2e/", 403, "text/html", ""},
        {"/estimate/00000001.KEZ", 403, "text/html", ""},
        {"/html/missing.gif", 404, "text/html", ""},
        {"/html/%zz.htm", 400, "text/html", ""},
    };
    for (const auto& c : cases) {
        Response r = get(c.path);
        EXPECT_EQ(r.status, c.status) << c.path;
        // Indexing the map yields an empty string for a header that was not sent, so a missing
        // header fails the comparison. Both headers are checked on the error answers as well.
        EXPECT_EQ(r.headers["Content-Type"], c.contentType) << c.path;
        EXPECT_EQ(r.headers["Content-Length"], std::to_string(r.body.size())) << c.path;
        // An error page may show neither the path nor the content of the closed file; both contain
        // the word "estimate".
        if (c.status == 200)
            EXPECT_EQ(r.body, c.body) << c.path;
        else
            EXPECT_EQ(r.body.find("estimate"), std::string::npos) << c.path;
    }
}

TEST_F(WebFilesTest, AFileLargerThanTheSocketTakesIsSentWhole)
{
    // 16 MiB in which the run of letters skips one every 4099 bytes: byte 4098 is 'Q' and byte
    // 4099 is 'S' instead of 'R'. A block lost, repeated or sent out of order therefore changes
    // the content even where the length comes out right.
    std::string big(16 << 20, '\0');
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<char>('A' + (i / 4099 + i) % 26);
    install.write("html/big.txt", big);
    PageServer server;
    registerServer(server);
    // The client reads only after a while: the rest of the file waits for write notifications.
    Response r = parseResponse(exchange({"GET /html/big.txt HTTP/1.0\r\n\r\n"}, 0, 300));
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.headers["Content-Length"], std::to_string(big.size()));
    // The size is checked first, and the contents are compared as a plain truth value, so that a
    // mismatch does not print two texts of 16 MiB.
    ASSERT_EQ(r.body.size(), big.size());
    EXPECT_TRUE(r.body == big);
}

}  // namespace
}  // namespace kez::test
