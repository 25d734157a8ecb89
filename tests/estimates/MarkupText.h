#pragma once
// Print markup made readable for comparisons: control sequences shown as [10C], so that golden
// texts read and diff as plain text.

#include <cctype>
#include <fstream>
#include <sstream>
#include <string>

namespace kez::test {

inline std::string readableMarkup(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\x9B') {
            out += text[i];
            continue;
        }
        out += '[';
        ++i;
        while (i < text.size() && (std::isdigit(static_cast<unsigned char>(text[i])) ||
                                   text[i] == ' ' || text[i] == '-'))
            out += text[i++];
        if (i < text.size())
            out += text[i];
        out += ']';
    }
    return out;
}

// A file's bytes; empty when it cannot be read.
inline std::string fileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace kez::test
