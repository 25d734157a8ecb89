// Reads arbitrary bytes as a disc marker ("brimolt.ver", with the release check) and as a disc
// index ("cdnum.car", looking up the car ids its first records name and a few others).

#include <climits>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "data/CarFile.h"
#include "data/ConnectionManager.h"
#include "data/DataHost.h"
#include "data/DiscInfo.h"
#include "platform/os/MessageBox.h"

namespace {

struct Refused {};

// A program released in November 2026 that answers a newer disc by throwing.
class FuzzHost : public kez::DataHost {
public:
    std::optional<kez::ReleaseDate> releaseDate() override
    {
        return kez::ReleaseDate{11, 15, 2026};
    }
    [[noreturn]] void endProgram(int) override { throw Refused{}; }
};

constexpr size_t kLookups = 8;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static FuzzHost host;
    static bool ready = [] {
        platform::MessageBoxes::setQuiet(true);
        kez::setDataHost(&host);
        return true;
    }();
    (void)ready;

    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    kez::DiscInfo info;
    try {
        kez::DiscInfo::parse(bytes, info);
    } catch (const Refused&) {
    }

    for (std::int32_t carId : {0, 1, INT_MIN, INT_MAX})
        kez::discNameInIndex(bytes, carId);
    for (size_t i = 0; i < kLookups && 8 + 8 * i + 4 <= size; ++i)
        kez::discNameInIndex(bytes, platform::getLEInt32(data + 8 + 8 * i));
    return 0;
}
