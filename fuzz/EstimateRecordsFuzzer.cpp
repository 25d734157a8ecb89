// Reads arbitrary bytes as an estimate file reads them: the information, rate and line records
// wherever their begin markers stand; then prices the lines and writes the records again.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string>

#include "data/DataFolders.h"
#include "data/DataStream.h"
#include "data/KezException.h"
#include "estimates/EstimateInfo.h"
#include "estimates/EstimateNode.h"
#include "estimates/EstimateRateValues.h"
#include "estimates/EstimateTotals.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Lines stamp themselves with the time of the estimates folder, which lives here.
    static const bool folder = [] {
        auto path = std::filesystem::temp_directory_path() / "kez-fuzz-estimates";
        std::filesystem::create_directories(path / "estimate");
        kez::setDataBaseFolder(path.string());
        return true;
    }();
    (void)folder;

    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    kez::EstimateInfo info;
    kez::EstimateRateValues rates;
    kez::EstimateNode root;
    try {
        kez::DataStreamValue value;
        while (in >> value, value.type() != kez::DataStreamValue::None) {
            if (value.type() != 1)
                continue;
            switch (value.id() & 0xFFFF) {
            case kez::EstimateInfo::kRecordId: info.read(in); break;
            case kez::EstimateRateValues::kRecordId: rates.read(in); break;
            case kez::EstimateNode::kRecordId: root.read(in); break;
            default: break;
            }
        }
    } catch (const kez::DataStreamException&) {
    }
    kez::EstimateTotals(rates, root, &info).compute();
    std::ostringstream out;
    info.write(out);
    rates.write(out);
    root.write(out);
    return 0;
}
