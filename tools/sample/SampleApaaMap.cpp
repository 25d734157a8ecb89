#include "tools/sample/SampleApaaMap.h"

#include "platform/os/ByteCodec.h"
#include "tools/sample/SampleFiles.h"

namespace kez::sample {

std::string apaaMapFile(const std::vector<ApaaSampleRecord>& records,
                        std::optional<std::int32_t> count, const std::string& magic)
{
    std::string bytes = magic;
    bytes.resize(4, '\0');
    bytes.append(2, '\0');
    platform::appendLE32(bytes, static_cast<std::uint32_t>(
                                    count.value_or(static_cast<std::int32_t>(records.size()))));
    for (const ApaaSampleRecord& record : records) {
        platform::appendLE32(bytes, static_cast<std::uint32_t>(record.code));
        platform::appendLE32(bytes, static_cast<std::uint32_t>(record.carId));
    }
    return bytes;
}

const std::vector<ApaaSampleRecord>& sampleApaaRecords()
{
    static const std::vector<ApaaSampleRecord> records = {
        {12345, 1068}, {22222, 1068}, {22222, 1027}, {12347, 1068}, {33333, 1027},
        {30000, 0}, {40000, 9999},
    };
    return records;
}

void writeApaaMapSample(const SampleInstallation& installation)
{
    writeFile(installation.file("apaacar.map"), apaaMapFile(sampleApaaRecords()));
}

}  // namespace kez::sample
