#pragma once
// Data bases for tests: written by the sample writer into a temporary folder and opened as files.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "data/KezDbFile.h"
#include "data/KezException.h"
#include "tests/support/TempDir.h"
#include "tools/sample/AdbRecords.h"
#include "tools/sample/AdbWriter.h"

namespace kez::test {

// A data base file that counts the blocks read from it.
class CountingDb : public KezDbFile {
public:
    using KezDbFile::KezDbFile;
    std::optional<KezBlock> readBlock(std::int32_t offset) override
    {
        ++reads;
        return KezDbFile::readBlock(offset);
    }
    int reads = 0;
};

class AdbFiles {
public:
    std::unique_ptr<CountingDb> open(const std::string& bytes)
    {
        std::string name = "db" + std::to_string(++count_) + ".adb";
        dir_.write(name, bytes);
        return std::make_unique<CountingDb>(dir_.file(name));
    }
    std::unique_ptr<CountingDb> open(const sample::AdbWriter& writer)
    {
        return open(writer.bytes());
    }

private:
    TempDir dir_;
    int count_ = 0;
};

// A header with one root (id 0) at the node and an IT table where the version has one.
inline void setSingleRootHeader(sample::AdbWriter& writer, sample::BlockRef root,
                                std::vector<sample::AdbItRow> itRows = {{3, 0, 0, "Description"}})
{
    sample::AdbHeader header;
    header.itTable = writer.itTable(itRows);
    header.roots = {{0, root}};
    writer.setHeader(header);
}

// The exception of that class the call raises (a test failure when it raises none).
template <class Exception, class Call>
Exception raised(Call call)
{
    try {
        call();
    } catch (const Exception& e) {
        return e;
    }
    ADD_FAILURE() << "no exception raised";
    return Exception(MessageCode{});
}

template <class Call>
KezDbException dbError(Call call)
{
    return raised<KezDbException>(call);
}

}  // namespace kez::test
