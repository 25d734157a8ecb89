#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <optional>
#include <pwd.h>
#include <string>
#include <sys/acl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "platform/os/AtomicFile.h"
#include "platform/os/Profile.h"
#include "platform/os/Registry.h"
#include "platform/os/TrustedFiles.h"
#include "tests/support/OtherUser.h"
#include "tests/support/TempDir.h"

namespace {

using platform::FileUse;
using platform::untrustedReason;

constexpr gid_t kSharedGroup = 65534;  // the group of the installation's users in these cases

bool setAcl(const std::string& path, const char* text)
{
    acl_t acl = acl_from_text(text);
    bool done = acl && acl_set_file(path.c_str(), ACL_TYPE_ACCESS, acl) == 0;
    if (acl)
        acl_free(acl);
    return done;
}

// Whether `text` is what a check expects: empty for trusted, else a reason holding `named`.
void expectReason(const std::string& reason, const char* named, const char* who)
{
    SCOPED_TRACE(who);
    if (!named)
        EXPECT_EQ(reason, "");
    else
        EXPECT_NE(reason.find(named), std::string::npos) << reason;
}

// An installation opened to a group of its users: their programs may read the settings that
// group may write, root's programs may not, and code is never taken from what others may write.
TEST(TrustedFiles, SettingsSharedThroughAGroupAreTrustedByItsMembersOnly)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "making files of other users needs root";
    // Another member of the shared group besides the reader, and a user outside it.
    const passwd* member = ::getpwnam("sync");
    if (!member || member->pw_gid != kSharedGroup)
        GTEST_SKIP() << "needs the user sync, of the group nogroup";
    const uid_t memberUid = member->pw_uid;
    const passwd* outsider = ::getpwnam("daemon");
    if (!outsider || outsider->pw_gid == kSharedGroup)
        GTEST_SKIP() << "needs the user daemon, outside the group nogroup";
    const uid_t outsiderUid = outsider->pw_uid;

    kez::test::TempDir dir;
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
    struct Case {
        const char* what;
        const char* folderAcl;  // null: mode 0755
        mode_t folderMode;
        uid_t fileOwner;
        const char* forRoot;          // what root's check of the settings names; null: trusted
        const char* forMember;        // the reader's (of the shared group) check of settings
        const char* forMemberAsCode;  // the reader's check of the file as code
    };
    const std::string shared = "u::rwx,g::r-x,g:65534:rwx,m::rwx,o::r-x";
    const Case cases[] = {
        {"a folder only root may write", nullptr, 0755, 0, nullptr, nullptr, nullptr},
        {"a folder the reader's group may write", shared.c_str(), 0, 0,
         "can be written by its group", nullptr, "can be written by its group"},
        {"a file of another member there", shared.c_str(), 0, memberUid,
         "belongs to another user", nullptr, "belongs to another user"},
        {"a file of a user outside the group there", shared.c_str(), 0, outsiderUid,
         "belongs to another user", "belongs to another user", "belongs to another user"},
        {"a folder another group may write", "u::rwx,g::r-x,g:1:rwx,m::rwx,o::r-x", 0, 0,
         "can be written by its group", "can be written by its group",
         "can be written by its group"},
        {"a folder another user may write", "u::rwx,g::r-x,u:1:rwx,m::rwx,o::r-x", 0, 0,
         "can be written by its group", "can be written by its group",
         "can be written by its group"},
        {"the shared group's entry held back by the mask", "u::rwx,g::r-x,g:65534:rwx,m::r-x,o::r-x",
         0, memberUid, "belongs to another user", "belongs to another user",
         "belongs to another user"},
        {"a folder all may write", nullptr, 0777, 0, "can be written by all users",
         "can be written by all users", "can be written by all users"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string folder = dir.file("shop" + std::to_string(++n));
        const std::string file = folder + "/settings.ini";
        ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
        dir.write("shop" + std::to_string(n) + "/settings.ini", "[Options]\n");
        ASSERT_EQ(::chmod(file.c_str(), 0644), 0);
        ASSERT_EQ(::chown(file.c_str(), c.fileOwner, c.fileOwner ? kSharedGroup : 0), 0);
        if (c.folderAcl)
            ASSERT_TRUE(setAcl(folder, c.folderAcl));
        else
            ASSERT_EQ(::chmod(folder.c_str(), c.folderMode), 0);

        expectReason(untrustedReason(file, FileUse::Settings), c.forRoot, "root, settings");
        const auto forMember = kez::test::runAsOtherUser(65534, kSharedGroup, [&] {
            return untrustedReason(file, FileUse::Settings) + "\n" + untrustedReason(file);
        });
        ASSERT_TRUE(forMember);
        const std::string settings = forMember->substr(0, forMember->find('\n'));
        const std::string code = forMember->substr(forMember->find('\n') + 1);
        expectReason(settings, c.forMember, "member, settings");
        expectReason(code, c.forMemberAsCode, "member, code");
    }
}

// Reading a FIFO waits for a writer, for ever when none comes. Answers whether `read` ended on
// its own; when it did not, a writer comes and goes so that it does.
bool endsWithoutAWriter(const std::string& fifo, const std::function<void()>& read)
{
    std::atomic<bool> done{false};
    std::thread reader([&] {
        read();
        done = true;
    });
    for (int i = 0; i < 200 && !done; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const bool ended = done;
    while (!done) {
        int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0)
            ::close(fd);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    reader.join();
    return ended;
}

// A FIFO in the place of a hive or a settings file is refused at once, never waited on.
TEST(TrustedFiles, SettingsReadersTakeNoFifo)
{
    kez::test::TempDir dir;
    const std::string fifo = dir.file("settings");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const char* saved = std::getenv("KEZ_REGISTRY");
    const std::string savedHive = saved ? saved : "";
    ::setenv("KEZ_REGISTRY", fifo.c_str(), 1);
    struct Case {
        const char* what;
        std::function<bool()> read;  // true when the reader refused the FIFO as it should
    };
    const Case cases[] = {
        {"a whole file",
         [&] {
             std::string bytes;
             return !platform::readWholeFile(fifo, bytes);
         }},
        {"the hive's check",
         [] {
             auto problem = platform::Registry::hiveProblem();
             return problem && problem->find("not a regular file") != std::string::npos;
         }},
        {"a value of the hive",
         [] { return !platform::Registry::readString("HKEY_LOCAL_MACHINE\\SOFTWARE", "A"); }},
        {"a settings file",
         [&] {
             char buffer[16] = {};
             GetPrivateProfileStringA("Options", "A", "dflt", buffer, sizeof buffer,
                                      fifo.c_str());
             return std::string(buffer) == "dflt";
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bool refused = false;
        EXPECT_TRUE(endsWithoutAWriter(fifo, [&] { refused = c.read(); }));
        EXPECT_TRUE(refused);
    }
    ::setenv("KEZ_REGISTRY", savedHive.c_str(), 1);
}

}  // namespace
