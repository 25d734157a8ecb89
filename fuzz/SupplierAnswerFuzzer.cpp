// Reads arbitrary bytes as a catalog supplier's answer (UTF-16, little-endian): the token
// splitter, the row parsers of two, three and four columns, and the part records of a part
// list.

#include <cstddef>
#include <cstdint>
#include <string>

#include "catalog/pennicor/PartRecords.h"
#include "catalog/pennicor/PennicorDataSource.h"
#include "platform/os/ByteCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::u16string text;
    for (std::size_t at = 0; at + 2 <= size; at += 2)
        text += static_cast<char16_t>(platform::getLE16(data + at));

    CPennicorDataSource::Pairs pairs;
    CPennicorDataSource::parsePairs(text, pairs);
    CPennicorDataSource::parsePairs(text, pairs, CPennicorDataSource::PairMode::Single);
    CPennicorDataSource::Triples triples;
    CPennicorDataSource::parseTriples(text, triples);
    CPennicorDataSource::widenRows(pairs, triples);
    CPennicorDataSource::Quads quads;
    CPennicorDataSource::parseQuads(text, quads);

    std::vector<std::u16string> tokens;
    CPennicorDataSource::splitResponse(text, tokens);
    PartTokens queue(tokens.begin(), tokens.end());
    if (!queue.empty() && queue.front() == u"PD")
        queue.pop_front();
    PennicorPartRecords records;
    records.parse(queue);
    return 0;
}
