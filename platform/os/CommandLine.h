#pragma once
// The words of a command line as Windows writes one (a registered server's command, say).

#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Blanks and tabs part words, and a part in double quotes keeps its blanks (the quotes are
// dropped; "" is an empty word).
inline std::vector<std::string> commandLineWords(std::string_view text)
{
    std::vector<std::string> words;
    std::string word;
    bool quoted = false, inWord = false;
    for (char c : text) {
        if (c == '"') {
            quoted = !quoted;
            inWord = true;
        } else if ((c == ' ' || c == '\t') && !quoted) {
            if (inWord)
                words.push_back(std::move(word));
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord)
        words.push_back(std::move(word));
    return words;
}

}  // namespace platform
