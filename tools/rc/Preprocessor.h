#pragma once
// The preprocessor of resource scripts: #include (of the program's id headers; the Windows
// headers are known and skipped), object-like #define and #undef, #if/#ifdef/#ifndef/#elif/#else/
// #endif with defined() and integer expressions, #pragma code_page, and comments. Its output is
// a list of lines, each with the file and line it came from, so that errors name them.

#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace kez::rc {

// An error in a script: "file(line): message".
struct CompileError : std::runtime_error {
    CompileError(const std::string& file, int line, const std::string& message)
        : std::runtime_error(file + "(" + std::to_string(line) + "): error: " + message)
    {
    }
};

struct SourceLine {
    std::string text;  // comments removed, CP1252
    std::string file;
    int line = 0;
};

class Preprocessor {
public:
    explicit Preprocessor(std::vector<std::string> includeFolders);

    // The lines of a script after preprocessing; throws CompileError.
    std::vector<SourceLine> run(const std::string& path);

    const std::map<std::string, std::string>& macros() const { return macros_; }
    // Every file read (for build dependencies).
    const std::set<std::string>& filesRead() const { return files_; }
    // Where a file named in the script is found (relative to the script, then the include
    // folders); throws CompileError naming the place of the reference.
    std::string locate(const std::string& name, const std::string& fromFile, int line) const;

    // The integer value of an expression of numbers, macros and operators.
    long evaluate(const std::string& expression, const std::string& file, int line) const;
    // The text of a macro with macros in it replaced (the text itself when it is none).
    std::string expand(const std::string& text) const;

private:
    void processFile(const std::string& path, std::vector<SourceLine>& out, int depth);

    std::vector<std::string> includeFolders_;
    std::map<std::string, std::string> macros_;
    std::set<std::string> files_;
};

}  // namespace kez::rc
