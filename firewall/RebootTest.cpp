// The reboot test: whether a text file (a setup log) holds a pattern that says a reboot is
// required, and the text of the pattern's third group.

#include <boost/regex.hpp>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "firewall/Gatemoor.h"
#include "platform/os/Paths.h"

namespace {

// The whole file as text mode reads it: carriage-return line-feed pairs become line feeds.
bool readText(const char* fileName, std::string& text)
{
    std::FILE* file = platform::openFile(fileName, "rb");
    if (!file)
        return false;
    std::string bytes;
    char chunk[65536];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0)
        bytes.append(chunk, got);
    bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed)
        return false;
    text.clear();
    text.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size(); ++i)
        if (!(bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n'))
            text += bytes[i];
    return true;
}

}  // namespace

// A pattern that is not a regular expression, or one too costly to run, answers 0 ("not found");
// a group text longer than the buffer is cut to fit with its terminating zero.
extern "C" std::int32_t IsRebootRequired(const char* fileName, const char* pattern, char* buffer,
                                         std::int32_t bufferSize)
{
    if (!fileName || !pattern)
        return 0;
    std::string text;
    if (!readText(fileName, text))
        return 0;
    boost::smatch match;
    try {
        boost::regex expression(pattern, boost::regex::perl);
        if (!boost::regex_search(text, match, expression))
            return 0;
    } catch (const std::exception&) {
        return 0;
    }
    std::string group = match.size() > 3 && match[3].matched ? match[3].str() : std::string();
    if (buffer && bufferSize > 0) {
        size_t length = std::min(group.size(), static_cast<size_t>(bufferSize) - 1);
        std::memcpy(buffer, group.data(), length);
        buffer[length] = '\0';
    }
    return 1;
}
