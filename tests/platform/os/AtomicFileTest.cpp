/*
 * Checks that a save either replaces the whole content or leaves the old one, using real files,
 * links, pipes and devices in a temporary folder. Most tests walk a table: each row builds its own
 * situation, calls the write function once, then compares the result, errno and the names left in
 * the folder. Cases that need a file of another user hand it over with lchown and skip the test
 * when that is refused. Two tests need more than one actor: a thread that keeps swapping a name
 * during saves, and a forked child that runs under a file size limit.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "platform/os/AtomicFile.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using kez::test::TempDir;

// The names in a folder, sorted.
std::vector<std::string> namesIn(const std::string& folder)
{
    // A directory iterator gives no fixed order, so the names are sorted; expected lists must
    // therefore be written in sorted order too.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(AtomicFileTest, WhatIsReplacedDependsOnWhatThePathIs)
{
    // One row is a starting state and its outcome. The list of names does double duty: it shows
    // that the expected files exist and that no temporary file stayed beside them.
    struct Case {
        const char* name;
        std::function<void(const TempDir&)> prepare;  // makes "out" what the case needs
        std::vector<std::string> after;               // the folder's names afterwards
        std::function<void(const TempDir&)> check;
    };
    const Case cases[] = {
        {"a new file", [](const TempDir&) {}, {"out"},
         [](const TempDir& d) { EXPECT_EQ(d.read("out"), "new"); }},
        {"a regular file keeps its permissions",
         [](const TempDir& d) {
             // The mode is set after the file exists, so the umask has no part in it. A save that
             // put a new file in place without copying the mode would show up as something other
             // than 0600.
             d.write("out", "old");
             ::chmod(d.file("out").c_str(), 0600);
         },
         {"out"},
         [](const TempDir& d) {
             EXPECT_EQ(d.read("out"), "new");
             struct stat st {};
             ::stat(d.file("out").c_str(), &st);
             // The mask drops the file type bits, which st_mode also holds, so just the
             // permissions are compared.
             EXPECT_EQ(st.st_mode & 0777, 0600u);
         }},
        {"a link is written through to its target",
         [](const TempDir& d) {
             d.write("target", "old");
             // The link text is relative, so it is resolved against the folder that holds the link
             // and not against the working directory of the test.
             fs::create_symlink("target", d.file("out"));
         },
         {"out", "target"},
         [](const TempDir& d) {
             EXPECT_TRUE(fs::is_symlink(d.file("out")));
             EXPECT_EQ(d.read("target"), "new");
         }},
        {"a dangling link creates its target",
         [](const TempDir& d) { fs::create_symlink("made", d.file("out")); }, {"made", "out"},
         [](const TempDir& d) {
             // The link must still be a link: replacing it by a regular file would leave "out"
             // readable with the right text but cut it off from its target.
             EXPECT_TRUE(fs::is_symlink(d.file("out")));
             EXPECT_EQ(d.read("made"), "new");
         }},
        {"a device is written, never replaced",
         [](const TempDir& d) { fs::create_symlink("/dev/null", d.file("out")); }, {"out"},
         [](const TempDir&) { EXPECT_TRUE(fs::is_character_file("/dev/null")); }},
    };
    // A fresh folder for each row keeps the names of one case out of the list of the next. The
    // checks are EXPECT, so one failing row does not hide the others.
    for (const auto& c : cases) {
        TempDir dir;
        c.prepare(dir);
        EXPECT_TRUE(platform::writeFileAtomically(dir.file("out"), "new")) << c.name;
        EXPECT_EQ(namesIn(dir.path()), c.after) << c.name;
        c.check(dir);
    }
}

TEST(AtomicFileTest, AFailedOrUnfinishedWriteLeavesNothing)
{
    TempDir dir;
    fs::create_directory(dir.file("folder"));
    // A successful call need not reset errno, so it is cleared first; otherwise a value from
    // earlier could satisfy the check below.
    errno = 0;
    EXPECT_FALSE(platform::writeFileAtomically(dir.file("folder"), "x"));
    EXPECT_EQ(errno, EISDIR);
    EXPECT_TRUE(fs::is_directory(dir.file("folder")));

    dir.write("kept", "old");
    {
        // The inner block exists for its closing brace: the object is destroyed there after a
        // write but without commit, which must drop the new bytes and the temporary file.
        platform::AtomicFile file(dir.file("kept"));
        EXPECT_TRUE(file.write("half of it"));
    }  // never committed
    EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"folder", "kept"}));
    EXPECT_EQ(dir.read("kept"), "old");

    // A full device: the write fails and says so.
    errno = 0;
    // On Linux /dev/full accepts being opened and fails writes with ENOSPC, so the error appears
    // in the writing and not in the opening.
    EXPECT_FALSE(platform::writeFileAtomically("/dev/full", std::string(100000, 'x')));
    EXPECT_EQ(errno, ENOSPC);
}

TEST(AtomicFileTest, ASaveRemovesOurOwnOldLeftoversInItsFolder)
{
    TempDir dir;
    // One minute past the age limit, so that a file given this time counts as old however the
    // comparison treats the exact limit.
    const std::time_t old = std::time(nullptr) - platform::kLeftoverAge - 60;
    // Sets both times of the name itself. Without AT_SYMLINK_NOFOLLOW the link row would change
    // the age of plain.est, or fail because that file is not there yet.
    auto age = [&](const std::string& name) {
        timespec times[2] = {{old, 0}, {old, 0}};
        ::utimensat(AT_FDCWD, dir.file(name).c_str(), times, AT_SYMLINK_NOFOLLOW);
    };
    struct Case {
        const char* name;
        bool kept;
        const char* why;
    };
    // Each kept row differs from a removable leftover in one respect: age, owner, file type or the
    // form of the name. The removable names end in ".new-" and six letters or digits; "Ab12" is
    // too short and "Ab.2Cd" holds a dot.
    const Case cases[] = {
        {"last.est.new-Ab12Cd", false, "an old leftover of ours"},
        {"other.dir.new-XYZ789", false, "a leftover beside another file"},
        {"fresh.est.new-Ab12Cd", true, "a write that may still be at work"},
        {"foreign.est.new-Ab12Cd", true, "another user's"},
        {"link.est.new-Ab12Cd", true, "a link"},
        {"folder.new-Ab12Cd", true, "a folder"},
        {"short.est.new-Ab12", true, "not a temporary name"},
        {"odd.est.new-Ab.2Cd", true, "not a temporary name"},
        {"plain.est", true, "a saved file"},
    };
    for (const Case& c : cases) {
        std::string name = c.name;
        // rfind with position 0 can match at the start alone, so this asks whether the name begins
        // with the word. The beginning of the row's name picks what is created.
        if (name.rfind("link", 0) == 0)
            fs::create_symlink(dir.file("plain.est"), dir.file(name));
        else if (name.rfind("folder", 0) == 0)
            fs::create_directory(dir.file(name));
        else
            dir.write(name, "x");
        // lchown comes before the ageing step, so that the foreign file is as old as the removable
        // ones and differs from them by its owner.
        if (name.rfind("foreign", 0) == 0 && ::lchown(dir.file(name).c_str(), 65534, 65534) != 0) {
            GTEST_SKIP() << "giving a file to another user needs root";
        }
        // The fresh file keeps the time of its creation, which is the one thing that sets it apart
        // from the first row.
        if (name.rfind("fresh", 0) != 0)
            age(name);
    }
    // The cleaning is a side effect of saving some other file in the same folder, so one save
    // serves all the rows.
    ASSERT_TRUE(platform::writeFileAtomically(dir.file("saved.est"), "new"));
    // symlink_status looks at the link itself; following it would report on plain.est instead.
    for (const Case& c : cases)
        EXPECT_EQ(fs::exists(fs::symlink_status(dir.file(c.name))), c.kept) << c.why;
    EXPECT_EQ(dir.read("saved.est"), "new");
}

TEST(AtomicFileTest, ALinkOfAnotherUserInAFolderOthersCanWriteIsNotFollowed)
{
    // A row is judged by two facts together: who owns the link, and whether others can write in
    // its folder. Either alone is accepted, as the last two rows show; both together must be
    // refused.
    struct Case {
        const char* what;
        mode_t folderMode;
        bool foreignLink;
        bool chained;  // our own link leads to the other user's link
        bool followed;
    };
    const Case cases[] = {
        {"another user's link in a sticky folder open to all", 01777, true, false, false},
        {"another user's link in a folder open to all", 0777, true, false, false},
        {"another user's link in a folder its group can write", 0775, true, false, false},
        {"our own link reaching another user's", 01777, true, true, false},
        {"our own link in a folder open to all", 01777, false, false, true},
        {"another user's link in our own folder", 0755, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        dir.write("protected", "old");
        fs::create_directory(dir.file("shared"));
        fs::create_symlink(dir.file("protected"), dir.file("shared/last.est"));
        // lchown changes the owner of the link and leaves "protected" with its own, so a refusal
        // can come from the link alone.
        if (c.foreignLink && ::lchown(dir.file("shared/last.est").c_str(), 65534, 65534) != 0) {
            GTEST_SKIP() << "giving a link to another user needs root";
        }
        std::string written = dir.file("shared/last.est");
        // This builds a path of two steps: mine.est, ours and outside the shared folder, leads to
        // shared/last.est, which leads to "protected". Checking the first link alone would let the
        // write through.
        if (c.chained) {
            fs::create_symlink(written, dir.file("mine.est"));
            written = dir.file("mine.est");
        }
        // chmod is used because a mode given at creation would be narrowed by the umask. With 022,
        // for example, 0777 would become 0755 and the row would test the wrong folder.
        ASSERT_EQ(::chmod(dir.file("shared").c_str(), c.folderMode), 0);
        errno = 0;
        bool ok = platform::writeFileAtomically(written, "new");
        EXPECT_EQ(ok, c.followed);
        EXPECT_EQ(dir.read("protected"), c.followed ? "new" : "old");
        // A refusal must also leave the folder as it was: the link is neither replaced by a file
        // nor joined by a temporary one.
        if (!c.followed) {
            EXPECT_EQ(errno, EACCES);
            EXPECT_TRUE(fs::is_symlink(dir.file("shared/last.est")));
            EXPECT_EQ(namesIn(dir.file("shared")), std::vector<std::string>{"last.est"});
        }
    }
}

TEST(AtomicFileTest, APipeOfAnotherUserInAFolderOthersCanWriteIsNotWritten)
{
    // The same rule as for links, applied to a pipe standing at the name itself. Since a pipe is
    // written in place, accepting it would hand the bytes to whoever reads it.
    struct Case {
        const char* what;
        mode_t folderMode;
        bool foreignPipe;
        bool written;
    };
    const Case cases[] = {
        {"another user's pipe in a sticky folder open to all", 01777, true, false},
        {"another user's pipe in a folder its group can write", 0775, true, false},
        {"our own pipe in a folder open to all", 01777, false, true},
        {"another user's pipe in our own folder", 0755, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        fs::create_directory(dir.file("shared"));
        const std::string pipe = dir.file("shared/last.est");
        ASSERT_EQ(::mkfifo(pipe.c_str(), 0666), 0);
        if (c.foreignPipe && ::lchown(pipe.c_str(), 65534, 65534) != 0) {
            GTEST_SKIP() << "giving a pipe to another user needs root";
        }
        ASSERT_EQ(::chmod(dir.file("shared").c_str(), c.folderMode), 0);
        // The reader is opened first and without blocking: the open returns although no writer
        // exists, and a writer then finds a reader, so its open neither waits nor fails for want
        // of one.
        int reader = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
        ASSERT_GE(reader, 0);
        errno = 0;
        EXPECT_EQ(platform::writeFileAtomically(pipe, "new"), c.written);
        if (!c.written) {
            EXPECT_EQ(errno, EACCES);
        }
        char got[8] = {};
        // "new" is three bytes. If nothing was written and no writer is left, a read from the pipe
        // returns 0 at once, so neither outcome can hang the test.
        EXPECT_EQ(::read(reader, got, sizeof got), c.written ? 3 : 0);
        ::close(reader);
        EXPECT_EQ(namesIn(dir.file("shared")), std::vector<std::string>{"last.est"});
    }
}

TEST(AtomicFileTest, ANameSwappedForALinkWhileItIsWrittenNeverLeadsTheWriteThere)
{
    // Another user flips the name between missing and a link of theirs to a pipe, as fast as
    // they can, while the name is saved over and over: no byte may reach the pipe.
    TempDir dir;
    fs::create_directory(dir.file("shared"));
    ASSERT_EQ(::mkfifo(dir.file("pipe").c_str(), 0666), 0);
    const std::string name = dir.file("shared/last.est");
    const std::string planted = dir.file("shared/planted");
    fs::create_symlink(dir.file("pipe"), planted);
    if (::lchown(planted.c_str(), 65534, 65534) != 0) {
        GTEST_SKIP() << "giving a link to another user needs root";
    }
    ASSERT_EQ(::chmod(dir.file("shared").c_str(), 01777), 0);
    int reader = ::open(dir.file("pipe").c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    std::atomic<bool> stop{false};
    // On Linux link() does not follow a symbolic link, so the name becomes the other user's link
    // itself, owner included. Each round shows the saver a missing name, then a foreign link, then
    // a missing name again.
    std::thread swapper([&] {
        while (!stop) {
            ::link(planted.c_str(), name.c_str());  // a second name of the other user's link
            ::unlink(name.c_str());
        }
    });
    // Results are ignored, because a save may succeed or be refused depending on the moment it
    // meets. What matters is the pipe, which is read once after all 400 rounds.
    for (int i = 0; i < 400; ++i) {
        platform::AtomicFile file(name, platform::AtomicFile::Durability::Replaceable);
        file.write("estimate bytes");
        file.commit();
    }
    // The thread uses planted, name and stop by reference, so it is joined before they go out of
    // scope.
    stop = true;
    swapper.join();
    char got[64];
    // Both 0 (no writer) and -1 (nothing to read yet) mean an empty pipe; a positive count means
    // that bytes got through.
    EXPECT_LE(::read(reader, got, sizeof got), 0) << "the pipe was written";
    ::close(reader);
}

TEST(AtomicFileTest, ALockFileThatIsALinkIsNotTaken)
{
    TempDir dir;
    dir.write("protected", "old");
    fs::create_symlink(dir.file("protected"), dir.file("index.lock"));
    // Opening a dangling link with plain O_CREAT creates its target, so this row shows by the
    // absence of "nologin" that taking a lock does not do that.
    fs::create_symlink(dir.file("nologin"), dir.file("hive.lock"));  // leads nowhere yet
    for (auto mode : {platform::FileLock::Mode::Exclusive, platform::FileLock::Mode::Shared}) {
        EXPECT_FALSE(platform::FileLock(dir.file("index.lock"), mode).locked());
        EXPECT_FALSE(platform::FileLock(dir.file("hive.lock"), mode).locked());
    }
    EXPECT_EQ(dir.read("protected"), "old");
    EXPECT_FALSE(dir.exists("nologin"));
    // The counterpart: an ordinary name in the same folder can be locked, so the refusals above
    // come from the links.
    EXPECT_TRUE(platform::FileLock(dir.file("own.lock"), platform::FileLock::Mode::Exclusive).locked());
}

TEST(AtomicFileTest, AFileSizeLimitFailsTheWriteAndLeavesTheOldFile)
{
    TempDir dir;
    dir.write("out", "old");
    // In a child process: the limit and its signal stay there.
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // By default SIGXFSZ ends the process. Ignored, it lets the write fail with EFBIG, which
        // is the path under test.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{1000, 1000};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        // 5000 bytes against a limit of 1000 cannot fit. The child reports by its exit code and
        // leaves through _exit, so it runs none of the destructors and exit handlers it shares
        // with the parent.
        bool written = platform::writeFileAtomically(dir.file("out"), std::string(5000, 'x'));
        ::_exit(written ? 1 : errno == EFBIG ? 0 : 2);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // A child ended by a signal has no meaningful exit code, so a normal exit is required before
    // the code is read.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: reported as written, 2: another error";
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"out"});
    EXPECT_EQ(dir.read("out"), "old");
}

}  // namespace
