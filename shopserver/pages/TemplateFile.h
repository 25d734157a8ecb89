#pragma once
// An HTML template (a file of the installation's "html" folder) and the tag substitutions that
// fill it. Tags are plain marks such as "<groupName />". Asking for the text applies the pending
// substitutions in the order their tags were first set: each replaces every occurrence of its
// tag, left to right and without overlap, and later ones see what earlier ones wrote.

#include <cstdint>
#include <string>
#include <vector>

namespace kez {

// The clocks the template cache reads, in nanoseconds: `wall` is compared with files'
// modification times, `steady` measures how long a file has gone unchecked. Tests set their
// own; null members stand for the system's clocks.
struct TemplateClocks {
    std::int64_t (*wall)() = nullptr;
    std::int64_t (*steady)() = nullptr;
};
void setTemplateClocks(const TemplateClocks& clocks);

class TemplateFile {
public:
    struct Substitutions {
        std::string tag;
        std::string value;
    };

    // Appends the file's lines, each followed by "\n" ("\r\n" ends a line too); false, with the
    // text unchanged, when the file cannot be opened. Files are kept by path and read again
    // when their size or modification time changes; a file not changed for a while is looked
    // at no more than once a second.
    bool load(const std::string& path);
    // Sets the tag's value: a pending substitution of the same tag keeps its place with the new
    // value. A null value is the empty text.
    void substitute(const std::string& tag, const char* value);
    void substituteString(const std::string& tag, const std::string& value);
    // Applies and empties the pending substitutions; the resulting text.
    std::string text();

private:
    std::vector<Substitutions> substitutions_;
    std::string text_;
};

}  // namespace kez
