#pragma once
// A data base read from a plain file through a block cache: the stand-in for a connection to a
// data location, used by tools and tests.

#include <string>

#include "data/FilePtr.h"
#include "data/KezDb.h"

namespace kez {

class KezDbFile : public KezDb {
public:
    // Opens the file and reads its index header: FileException 2018 when the file cannot be
    // opened, the header's KezDbException otherwise.
    explicit KezDbFile(const std::string& path);

    // Nothing when the block's header or data lies outside the file.
    std::optional<KezBlock> readBlock(std::int32_t offset) override;
    // A plain file does not change under the data base.
    bool checkDisc() override { return true; }

    const std::string& path() const { return file_.path(); }

private:
    static constexpr size_t kCacheBlockSize = 4096;
    static constexpr size_t kCacheBlocks = 32;

    BuffFilePtr file_;
    long length_;
};

}  // namespace kez
