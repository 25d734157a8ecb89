// Renders arbitrary bytes as the text of a data-base article through the page builder's node
// content: references to the data base's link list, to blocks that hold no link list or image,
// to offsets outside the file, cut short or left open, then the article conversion.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "data/KezDbFile.h"
#include "data/KezException.h"
#include "shopserver/pages/PageBuilder.h"
#include "tools/sample/SampleNodeText.h"

namespace {

// The data base of each input is written to one file of this process.
const std::string& dataBasePath()
{
    static const std::string path = [] {
        char name[] = "/tmp/fuzz_node_content_XXXXXX";
        int fd = mkstemp(name);
        if (fd < 0)
            std::abort();
        close(fd);
        std::atexit([] { std::remove(dataBasePath().c_str()); });
        return std::string(name);
    }();
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace kez;
    const sample::NodeTextDataBase built =
        sample::nodeTextDataBase(std::string(reinterpret_cast<const char*>(data), size));
    std::FILE* file = std::fopen(dataBasePath().c_str(), "wb");
    if (!file)
        return 0;
    std::fwrite(built.bytes.data(), 1, built.bytes.size(), file);
    std::fclose(file);
    try {
        KezDbFile db(dataBasePath());
        PageBuilder builder;
        builder.finishPage("http://x/", "", &db);
        builder.nodeContent(built.article);
    } catch (const KezException&) {
        // The article itself unreadable is the caller's error page.
    }
    return 0;
}
