#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include "copywizard/FileCopier.h"
#include "platform/os/LastError.h"
#include "tests/support/TempDir.h"

namespace {

using kez::copyFileWithProgress;
using kez::FileCopier;

// Records every call of the routine as "transferred/stream" and answers from a script.
struct Recorder {
    std::vector<std::string> calls;
    std::vector<DWORD> answers;  // one per call, kProgressContinue when run out
    std::uint64_t size = 0;

    static DWORD routine(std::uint64_t total, std::uint64_t transferred, std::uint64_t streamSize,
                         std::uint64_t streamTransferred, DWORD stream, DWORD reason, HANDLE,
                         HANDLE, void* context)
    {
        auto* self = static_cast<Recorder*>(context);
        EXPECT_EQ(total, streamSize);
        EXPECT_EQ(transferred, streamTransferred);
        EXPECT_EQ(reason, 1u);
        self->size = total;
        size_t call = self->calls.size();
        self->calls.push_back(std::to_string(transferred) + "/" + std::to_string(stream));
        return call < self->answers.size() ? self->answers[call] : kez::kProgressContinue;
    }
};

class FileCopierTest : public ::testing::Test {
protected:
    std::string path(const char* name) const { return dir_.file(name); }
    kez::test::TempDir dir_;
};

TEST_F(FileCopierTest, CopiesInPiecesAndReportsEachPiece)
{
    struct Case {
        size_t bytes;
        std::vector<std::string> calls;
    } cases[] = {
        {0, {"0/1", "0/0"}},
        {16384, {"0/1", "16384/0", "16384/0"}},
        {16385, {"0/1", "16384/0", "16385/0", "16385/0"}},
    };
    for (const Case& c : cases) {
        std::string bytes(c.bytes, '\0');
        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = static_cast<char>(i * 7);
        dir_.write("source", bytes);
        Recorder recorder;
        std::int32_t cancelled = 0;
        ASSERT_TRUE(copyFileWithProgress(path("source"), path("copy"), Recorder::routine,
                                         &recorder, &cancelled, 0))
            << c.bytes;
        EXPECT_EQ(recorder.calls, c.calls) << c.bytes;
        EXPECT_EQ(recorder.size, c.bytes);
        EXPECT_EQ(dir_.read("copy"), bytes) << c.bytes;
        EXPECT_FALSE(dir_.exists(std::string("copy") + kez::kPartialFileSuffix));
    }
}

// Bytes that differ from piece to piece, so that a piece copied twice or skipped shows.
std::string patterned(size_t size)
{
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 31) ^ (i >> 12));
    return bytes;
}

// A file of several chunks, within one file system and from another (where the bytes take the
// buffer), is still reported piece by piece, and arrives whole.
TEST_F(FileCopierTest, ALargeFileIsReportedPieceByPiece)
{
    const size_t size = 3 * (1u << 20) + 100;
    std::vector<std::string> expected = {"0/1"};
    for (size_t done = 0; done < size;) {
        done = std::min(done + FileCopier::kPieceSize, size);
        expected.push_back(std::to_string(done) + "/0");
    }
    expected.push_back(std::to_string(size) + "/0");

    std::vector<std::string> sources = {path("source")};
    dir_.write("source", patterned(size));
    // Memory-backed folders are another file system than the test's folder, where there is one.
    char shm[] = "/dev/shm/kezcopyXXXXXX";
    bool otherFileSystem = ::mkdtemp(shm) != nullptr;
    if (otherFileSystem) {
        std::filesystem::copy_file(path("source"), std::string(shm) + "/source");
        sources.push_back(std::string(shm) + "/source");
    }
    for (const auto& source : sources) {
        SCOPED_TRACE(source);
        Recorder recorder;
        ASSERT_TRUE(copyFileWithProgress(source, path("copy"), Recorder::routine, &recorder,
                                         nullptr, 0));
        EXPECT_EQ(recorder.calls, expected);
        EXPECT_TRUE(dir_.read("copy") == patterned(size));
    }
    if (otherFileSystem)
        std::filesystem::remove_all(shm);
}

// Copies into a batch keep their partial names until the commit; a file that cannot be named
// fails the commit alone, and the next commit names the rest.
TEST_F(FileCopierTest, ABatchNamesItsCopiesAtTheCommit)
{
    for (const char* name : {"a", "b", "c"})
        dir_.write(std::string("disc/") + name, std::string("bytes of ") + name);
    std::filesystem::create_directories(path("b"));  // a folder where b should go
    kez::CopyBatch batch;
    for (const char* name : {"a", "b", "c"})
        ASSERT_TRUE(copyFileWithProgress(path("disc/") + name, path(name), nullptr, nullptr,
                                         nullptr, 0, &batch));
    EXPECT_FALSE(dir_.exists("a"));
    EXPECT_FALSE(dir_.exists("c"));
    EXPECT_TRUE(dir_.exists(std::string("c") + kez::kPartialFileSuffix));

    std::string failed;
    EXPECT_FALSE(batch.commit(failed));
    EXPECT_EQ(failed, path("b"));
    EXPECT_NE(GetLastError(), 0u);
    EXPECT_EQ(dir_.read("a"), "bytes of a");
    EXPECT_FALSE(dir_.exists(std::string("b") + kez::kPartialFileSuffix));
    EXPECT_FALSE(dir_.exists("c")) << "nothing after the failure is named yet";

    EXPECT_TRUE(batch.commit(failed));
    EXPECT_TRUE(batch.empty());
    EXPECT_EQ(dir_.read("c"), "bytes of c");
    EXPECT_FALSE(dir_.exists(std::string("c") + kez::kPartialFileSuffix));
}

TEST_F(FileCopierTest, AnUnfinishedCopyNeverLeavesAWholeLookingDestination)
{
    dir_.write("source", std::string(40000, 'n'));
    dir_.write("old", "the former file");
    struct Case {
        const char* what;
        std::vector<DWORD> answers;
        const char* destination;  // what the destination holds afterwards
        bool partialKept;
        std::int32_t cancelled;
    } cases[] = {
        {"cancel on the first piece", {0, kez::kProgressCancel}, "the former file", false, 1},
        {"stop on the second piece", {0, 0, kez::kProgressStop}, "the former file", true, 0},
        {"the first call's answer does not count", {kez::kProgressCancel}, nullptr, false, 0},
    };
    for (const Case& c : cases) {
        dir_.write("copy", "the former file");
        std::remove((path("copy") + kez::kPartialFileSuffix).c_str());
        Recorder recorder{{}, c.answers};
        std::int32_t cancelled = 0;
        SetLastError(0);
        bool copied = copyFileWithProgress(path("source"), path("copy"), Recorder::routine,
                                           &recorder, &cancelled, 0);
        EXPECT_EQ(cancelled, c.cancelled) << c.what;
        if (!c.destination) {
            EXPECT_TRUE(copied) << c.what;
            EXPECT_EQ(dir_.read("copy"), std::string(40000, 'n')) << c.what;
            continue;
        }
        EXPECT_FALSE(copied) << c.what;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_REQUEST_ABORTED)) << c.what;
        EXPECT_EQ(dir_.read("copy"), c.destination) << c.what;
        std::string partial = std::string("copy") + kez::kPartialFileSuffix;
        EXPECT_EQ(dir_.exists(partial), c.partialKept) << c.what;
        if (c.partialKept) {
            EXPECT_EQ(dir_.read(partial), std::string(2 * FileCopier::kPieceSize, 'n'));
        }
    }
}

TEST_F(FileCopierTest, FailuresSetTheLastError)
{
    dir_.write("source", "bytes");
    dir_.write("existing", "kept");
    std::filesystem::create_directories(path("folder"));
    struct Case {
        const char* what;
        std::string source;
        std::string destination;
        DWORD flags;
        LONG error;
    } cases[] = {
        {"destination exists", path("source"), path("existing"), kez::kCopyFailIfExists,
         ERROR_FILE_EXISTS},
        {"missing source", path("missing"), path("copy"), 0, ERROR_FILE_NOT_FOUND},
        {"folder as source", path("folder"), path("copy"), 0, ERROR_ACCESS_DENIED},
        {"destination folder missing", path("source"), path("nowhere/copy"), 0,
         ERROR_FILE_NOT_FOUND},
    };
    for (const Case& c : cases) {
        Recorder recorder;
        std::int32_t cancelled = 0;
        EXPECT_FALSE(copyFileWithProgress(c.source, c.destination, Recorder::routine, &recorder,
                                          &cancelled, c.flags))
            << c.what;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(c.error)) << c.what;
        EXPECT_TRUE(recorder.calls.empty()) << c.what;
    }
    EXPECT_EQ(dir_.read("existing"), "kept");
    EXPECT_TRUE(copyFileWithProgress(path("source"), path("existing"), nullptr, nullptr, nullptr,
                                     0))
        << "without the flag an existing destination is replaced";
    EXPECT_EQ(dir_.read("existing"), "bytes");
}

TEST_F(FileCopierTest, RootsExistenceSizesAndFolders)
{
    FileCopier copier;
    EXPECT_EQ(copier.getSourceRoot(), ".\\");
    EXPECT_EQ(copier.getDestinationRoot(), ".\\");
    copier.setSourceRoot("d:");
    EXPECT_EQ(copier.getSourceRoot(), "d:\\");
    copier.setSourceRoot("d:\\");
    EXPECT_EQ(copier.getSourceRoot(), "d:\\");

    dir_.write("disc/ID.cid", "12345");
    copier.setSourceRoot(dir_.file("disc"));
    copier.setDestinationRoot(dir_.file("target"));
    EXPECT_TRUE(copier.sourceExists("id.CID"));
    EXPECT_FALSE(copier.destinationExists("\\ID.cid"));
    EXPECT_EQ(FileCopier::fileSize(dir_.file("disc/ID.cid")), 5);
    EXPECT_EQ(FileCopier::fileSize(dir_.file("disc/none")), -1);
    EXPECT_TRUE(FileCopier::exists(dir_.file("disc")));

    EXPECT_FALSE(FileCopier::makeFolder(dir_.file("a/b"))) << "one level only";
    EXPECT_TRUE(FileCopier::makeFolder(dir_.file("a")));
    EXPECT_TRUE(FileCopier::makeFolder(dir_.file("a"))) << "an existing folder is fine";
    EXPECT_TRUE(FileCopier::flushFolder(dir_.file("a")));
}

TEST_F(FileCopierTest, FoldersBelowTheTargetAreNeverReachedThroughALink)
{
    // A data folder open to the users' group, where one of them put a link to a folder of
    // root's in place of "data"; the disc has a link of its own to root's file.
    namespace fs = std::filesystem;
    fs::create_directories(path("root"));
    dir_.write("root/brimolt.ver", "root's own");
    fs::create_directories(path("target/DISC"));
    fs::create_directory_symlink(path("root"), path("target/DISC/data"));
    fs::create_directories(path("disc/DATA"));
    dir_.write("disc/DATA/brimolt.ver", "the disc's");
    fs::create_symlink(path("root/brimolt.ver"), path("disc/DATA/link.ver"));
    struct Case {
        const char* relative;
        kez::FolderBelow::Missing missing;
        bool valid;
    };
    const Case cases[] = {
        {"DISC\\data", kez::FolderBelow::Missing::Made, false},
        {"DISC\\data\\deeper", kez::FolderBelow::Missing::Made, false},
        {"DISC\\new\\deeper", kez::FolderBelow::Missing::Made, true},
        {"disc\\missing", kez::FolderBelow::Missing::Fail, false},
    };
    for (const Case& c : cases) {
        kez::FolderBelow folder(path("target"), c.relative, c.missing);
        EXPECT_EQ(folder.valid(), c.valid) << c.relative;
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(path("root")), fs::directory_iterator()), 1);

    // Names are found without regard to case; a link of the disc is copied as nothing.
    kez::CopyFolders folders{std::make_shared<kez::FolderBelow>(path("disc"), "data",
                                                                kez::FolderBelow::Missing::Fail),
                             std::make_shared<kez::FolderBelow>(path("target"), "DISC\\new",
                                                                kez::FolderBelow::Missing::Made)};
    ASSERT_TRUE(folders.source->valid());
    for (const char* name : {"brimolt.ver", "link.ver"})
        EXPECT_TRUE(copyFileWithProgress(std::string("D:\\data\\") + name,
                                         std::string("F:\\DISC\\new\\") + name, nullptr,
                                         nullptr, nullptr, 0, nullptr, &folders))
            << name;
    EXPECT_EQ(dir_.read("target/DISC/new/brimolt.ver"), "the disc's");
    EXPECT_FALSE(fs::exists(fs::symlink_status(path("target/DISC/new/link.ver"))));
    EXPECT_EQ(dir_.read("root/brimolt.ver"), "root's own");
}

// A FIFO or a device in a disc's folder fails its copy and is never opened (a FIFO would wait for
// a writer, a device may act on being opened); nothing lands in the copy. Devices take root to
// make: without it their rows are left out.
TEST_F(FileCopierTest, SpecialFilesOnADiscAreNeverOpened)
{
    struct Case {
        const char* name;
        mode_t mode;
        dev_t device;
    };
    const Case cases[] = {
        {"fifo.dat", S_IFIFO | 0666, 0},
        {"null.dat", S_IFCHR | 0666, makedev(1, 3)},
        {"loop.dat", S_IFBLK | 0666, makedev(7, 0)},
    };
    std::filesystem::create_directories(path("disc/data"));
    std::filesystem::create_directories(path("target"));
    kez::CopyFolders folders{std::make_shared<kez::FolderBelow>(path("disc"), "data",
                                                                kez::FolderBelow::Missing::Fail),
                             std::make_shared<kez::FolderBelow>(path("target"), "DISC",
                                                                kez::FolderBelow::Missing::Made)};
    ASSERT_TRUE(folders.source->valid() && folders.destination->valid());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string special = path("disc/data/") + c.name;
        if (::mknod(special.c_str(), c.mode, c.device) != 0) {
            EXPECT_NE(c.mode & S_IFMT, static_cast<mode_t>(S_IFIFO)) << "a FIFO takes no right";
            continue;
        }
        // Every opening of the file is told here.
        int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        ASSERT_GE(watch, 0);
        ASSERT_GE(::inotify_add_watch(watch, special.c_str(), IN_OPEN), 0);
        EXPECT_FALSE(copyFileWithProgress(std::string("D:\\data\\") + c.name,
                                          std::string("F:\\DISC\\") + c.name, nullptr, nullptr,
                                          nullptr, 0, nullptr, &folders));
        char events[4096];
        EXPECT_LT(::read(watch, events, sizeof events), 0) << "the copy opened it";
        ::close(watch);
        EXPECT_FALSE(dir_.exists(std::string("target/DISC/") + c.name));
        EXPECT_FALSE(dir_.exists(std::string("target/DISC/") + c.name + kez::kPartialFileSuffix));
    }
}

}  // namespace
