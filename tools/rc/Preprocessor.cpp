#include "tools/rc/Preprocessor.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <system_error>

#include "platform/os/CodePage.h"
#include "platform/os/Text.h"

namespace kez::rc {

namespace {

constexpr int kMaxIncludeDepth = 32;
constexpr int kMaxExpansion = 64;

// Headers of the Windows and framework SDKs: their constants are built into the compiler.
const std::set<std::string, platform::CaseInsensitiveLess> kSystemHeaders = {
    "windows.h", "winres.h", "afxres.h", "winuser.h", "commctrl.h", "richedit.h",
    "winresrc.h", "dlgs.h", "winver.h", "ntverp.h", "afxres.rc", "atlres.h"};

bool isIdentifierStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool isIdentifierChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

std::string trimmed(std::string_view s) { return std::string(platform::trim(s)); }

// Integer expressions: numbers (decimal, 0x hexadecimal, 0 octal, with U and L suffixes),
// identifiers (resolved by the caller), unary - ~ ! NOT, binary * / % + - << >> < > <= >= == !=
// & ^ | && ||, parentheses.
class Evaluator {
public:
    Evaluator(std::string_view text, std::function<long(const std::string&)> identifier,
              std::function<void(const std::string&)> fail)
        : text_(text), identifier_(std::move(identifier)), fail_(std::move(fail))
    {
    }

    long run()
    {
        long v = logicalOr();
        skip();
        if (pos_ < text_.size())
            fail_("unexpected '" + std::string(text_.substr(pos_)) + "' in expression");
        return v;
    }

private:
    void skip()
    {
        while (pos_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[pos_])))
            ++pos_;
    }
    bool eat(std::string_view op)
    {
        skip();
        if (text_.substr(pos_, op.size()) == op) {
            // "|" must not take the first half of "||", nor "<" of "<<" and so on.
            if (op.size() == 1 && pos_ + 1 < text_.size() && text_[pos_ + 1] == op[0] &&
                (op == "|" || op == "&" || op == "<" || op == ">"))
                return false;
            pos_ += op.size();
            return true;
        }
        return false;
    }
    bool eatWord(std::string_view word)
    {
        skip();
        if (text_.substr(pos_, word.size()) == word &&
            (pos_ + word.size() == text_.size() || !isIdentifierChar(text_[pos_ + word.size()]))) {
            pos_ += word.size();
            return true;
        }
        return false;
    }
    long logicalOr()
    {
        long v = logicalAnd();
        while (eat("||"))
            v = (logicalAnd() || v) ? 1 : 0;
        return v;
    }
    long logicalAnd()
    {
        long v = bitOr();
        while (eat("&&")) {
            long r = bitOr();
            v = (v && r) ? 1 : 0;
        }
        return v;
    }
    long bitOr()
    {
        long v = bitXor();
        while (eat("|"))
            v |= bitXor();
        return v;
    }
    long bitXor()
    {
        long v = bitAnd();
        while (eat("^"))
            v ^= bitAnd();
        return v;
    }
    long bitAnd()
    {
        long v = equality();
        while (eat("&"))
            v &= equality();
        return v;
    }
    long equality()
    {
        long v = relation();
        for (;;) {
            if (eat("=="))
                v = v == relation();
            else if (eat("!="))
                v = v != relation();
            else
                return v;
        }
    }
    long relation()
    {
        long v = shift();
        for (;;) {
            if (eat("<="))
                v = v <= shift();
            else if (eat(">="))
                v = v >= shift();
            else if (eat("<"))
                v = v < shift();
            else if (eat(">"))
                v = v > shift();
            else
                return v;
        }
    }
    long shift()
    {
        long v = additive();
        for (;;) {
            if (eat("<<"))
                v = static_cast<long>(static_cast<unsigned long>(v) << (additive() & 63));
            else if (eat(">>"))
                v >>= (additive() & 63);
            else
                return v;
        }
    }
    long additive()
    {
        long v = multiplicative();
        for (;;) {
            if (eat("+"))
                v += multiplicative();
            else if (eat("-"))
                v -= multiplicative();
            else
                return v;
        }
    }
    long multiplicative()
    {
        long v = unary();
        for (;;) {
            if (eat("*")) {
                v *= unary();
            } else if (eat("/") || eat("%")) {
                bool divide = text_[pos_ - 1] == '/';
                long r = unary();
                if (r == 0)
                    fail_("division by zero in expression");
                v = divide ? v / r : v % r;
            } else {
                return v;
            }
        }
    }
    long unary()
    {
        if (eat("-"))
            return -unary();
        if (eat("+"))
            return unary();
        if (eat("~") || eatWord("NOT"))
            return ~unary();
        if (eat("!"))
            return !unary();
        return primary();
    }
    long primary()
    {
        skip();
        if (eat("(")) {
            long v = logicalOr();
            if (!eat(")"))
                fail_("missing ')' in expression");
            return v;
        }
        if (pos_ >= text_.size())
            fail_("expression ends too early");
        char c = text_[pos_];
        if (std::isdigit(static_cast<unsigned char>(c))) {
            size_t start = pos_;
            while (pos_ < text_.size() && std::isalnum(static_cast<unsigned char>(text_[pos_])))
                ++pos_;
            std::string number(text_.substr(start, pos_ - start));
            while (!number.empty() && (std::toupper(number.back()) == 'L' || std::toupper(number.back()) == 'U'))
                number.pop_back();
            char* end = nullptr;
            unsigned long value = std::strtoul(number.c_str(), &end, 0);
            if (*end)
                fail_("bad number '" + number + "'");
            return static_cast<long>(value);
        }
        if (isIdentifierStart(c)) {
            size_t start = pos_;
            while (pos_ < text_.size() && isIdentifierChar(text_[pos_]))
                ++pos_;
            std::string name(text_.substr(start, pos_ - start));
            if (name == "defined") {
                bool parenthesised = eat("(");
                skip();
                size_t s = pos_;
                while (pos_ < text_.size() && isIdentifierChar(text_[pos_]))
                    ++pos_;
                std::string macro(text_.substr(s, pos_ - s));
                if (parenthesised && !eat(")"))
                    fail_("missing ')' after defined");
                return identifier_("defined " + macro);
            }
            return identifier_(name);
        }
        if (c == '\'' && pos_ + 2 < text_.size() && text_[pos_ + 2] == '\'') {
            long v = static_cast<unsigned char>(text_[pos_ + 1]);
            pos_ += 3;
            return v;
        }
        fail_(std::string("unexpected '") + c + "' in expression");
        return 0;
    }

    std::string_view text_;
    size_t pos_ = 0;
    std::function<long(const std::string&)> identifier_;
    std::function<void(const std::string&)> fail_;
};

// Removes comments, keeping string literals; `inComment` carries a block comment across lines.
std::string stripComments(const std::string& line, bool& inComment)
{
    std::string out;
    bool inString = false;
    for (size_t i = 0; i < line.size(); ++i) {
        char c = line[i];
        if (inComment) {
            if (c == '*' && i + 1 < line.size() && line[i + 1] == '/') {
                inComment = false;
                ++i;
                out += ' ';
            }
            continue;
        }
        if (inString) {
            out += c;
            if (c == '\\' && i + 1 < line.size())
                out += line[++i];
            else if (c == '"') {
                if (i + 1 < line.size() && line[i + 1] == '"')
                    out += line[++i];
                else
                    inString = false;
            }
            continue;
        }
        if (c == '"') {
            inString = true;
            out += c;
        } else if (c == '/' && i + 1 < line.size() && line[i + 1] == '/') {
            break;
        } else if (c == '/' && i + 1 < line.size() && line[i + 1] == '*') {
            inComment = true;
            ++i;
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace

Preprocessor::Preprocessor(std::vector<std::string> includeFolders)
    : includeFolders_(std::move(includeFolders))
{
    macros_["RC_INVOKED"] = "1";
    macros_["_WIN32"] = "1";
}

std::string Preprocessor::locate(const std::string& name, const std::string& fromFile,
                                 int line) const
{
    namespace fs = std::filesystem;
    std::vector<fs::path> candidates;
    std::string normal = name;
    std::replace(normal.begin(), normal.end(), '\\', '/');
    if (fs::path(normal).is_absolute())
        candidates.emplace_back(normal);
    else {
        candidates.push_back(fs::path(fromFile).parent_path() / normal);
        for (const auto& folder : includeFolders_)
            candidates.push_back(fs::path(folder) / normal);
    }
    for (const auto& c : candidates)
        if (fs::is_regular_file(c))
            return c.lexically_normal().string();
    throw CompileError(fromFile, line, "cannot find file \"" + name + "\"");
}

std::string Preprocessor::expand(const std::string& text) const
{
    std::string current = text;
    for (int round = 0; round < kMaxExpansion; ++round) {
        auto it = macros_.find(trimmed(current));
        if (it == macros_.end())
            return current;
        current = it->second;
    }
    return current;
}

long Preprocessor::evaluate(const std::string& expression, const std::string& file, int line) const
{
    int depth = 0;
    std::function<long(const std::string&)> identifier = [&](const std::string& name) -> long {
        if (name.rfind("defined ", 0) == 0)
            return macros_.count(name.substr(8)) ? 1 : 0;
        auto it = macros_.find(name);
        if (it == macros_.end())
            return 0;
        if (++depth > kMaxExpansion)
            throw CompileError(file, line, "macro " + name + " expands without end");
        long v = Evaluator(it->second, identifier,
                           [&](const std::string& m) { throw CompileError(file, line, m); })
                     .run();
        --depth;
        return v;
    };
    return Evaluator(expression, identifier,
                     [&](const std::string& m) { throw CompileError(file, line, m); })
        .run();
}

std::vector<SourceLine> Preprocessor::run(const std::string& path)
{
    std::vector<SourceLine> out;
    processFile(path, out, 0);
    return out;
}

void Preprocessor::processFile(const std::string& path, std::vector<SourceLine>& out, int depth)
{
    if (depth > kMaxIncludeDepth)
        throw CompileError(path, 1, "includes nested too deeply");
    if (std::error_code error; std::filesystem::is_directory(path, error))
        throw CompileError(path, 0, "is a folder, not a resource script");
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw CompileError(path, 0, "cannot read the file");
    files_.insert(path);
    std::stringstream buffer;
    buffer << in.rdbuf();
    std::string content = buffer.str();
    bool utf8 = content.compare(0, 3, "\xEF\xBB\xBF") == 0;
    if (utf8)
        content.erase(0, 3);

    struct Condition {
        bool active;       // this branch is taken
        bool taken;        // some branch of the #if was taken
        bool outerActive;  // the enclosing text is taken
    };
    std::vector<Condition> conditions;
    auto active = [&] { return conditions.empty() || conditions.back().active; };

    std::istringstream lines(content);
    std::string raw;
    int number = 0;
    bool inComment = false;
    while (std::getline(lines, raw)) {
        ++number;
        int first = number;
        while (!raw.empty() && raw.back() == '\r')
            raw.pop_back();
        // Continued lines.
        while (!raw.empty() && raw.back() == '\\') {
            std::string next;
            if (!std::getline(lines, next))
                break;
            ++number;
            while (!next.empty() && next.back() == '\r')
                next.pop_back();
            raw.pop_back();
            raw += next;
        }
        std::string line = stripComments(utf8 ? platform::utf8ToCp1252(raw) : raw, inComment);
        std::string t = trimmed(line);
        if (t.empty() || t[0] != '#') {
            if (active() && !t.empty())
                out.push_back({line, path, first});
            continue;
        }
        std::string directive = trimmed(t.substr(1));
        size_t space = 0;
        while (space < directive.size() && isIdentifierChar(directive[space]))
            ++space;
        std::string word = directive.substr(0, space);
        std::string rest = trimmed(directive.substr(space));
        auto fail = [&](const std::string& m) { throw CompileError(path, first, m); };

        if (word == "if" || word == "ifdef" || word == "ifndef") {
            bool outer = active();
            bool value = false;
            if (outer) {
                if (word == "if")
                    value = evaluate(rest, path, first) != 0;
                else
                    value = (macros_.count(rest) != 0) == (word == "ifdef");
            }
            conditions.push_back({outer && value, value, outer});
        } else if (word == "elif") {
            if (conditions.empty())
                fail("#elif without #if");
            auto& c = conditions.back();
            bool value = !c.taken && c.outerActive && evaluate(rest, path, first) != 0;
            c.active = value;
            c.taken = c.taken || value;
        } else if (word == "else") {
            if (conditions.empty())
                fail("#else without #if");
            auto& c = conditions.back();
            c.active = c.outerActive && !c.taken;
            c.taken = true;
        } else if (word == "endif") {
            if (conditions.empty())
                fail("#endif without #if");
            conditions.pop_back();
        } else if (!active()) {
            continue;
        } else if (word == "define") {
            size_t n = 0;
            while (n < rest.size() && isIdentifierChar(rest[n]))
                ++n;
            if (n == 0)
                fail("#define without a name");
            std::string name = rest.substr(0, n);
            if (n < rest.size() && rest[n] == '(')
                continue;  // function-like macros do not occur in resource scripts' ids
            macros_[name] = trimmed(rest.substr(n));
        } else if (word == "undef") {
            macros_.erase(rest);
        } else if (word == "include") {
            if (rest.size() < 2 || !((rest.front() == '"' && rest.back() == '"') ||
                                     (rest.front() == '<' && rest.back() == '>')))
                fail("#include needs a file name in quotes or angle brackets");
            std::string name = rest.substr(1, rest.size() - 2);
            if (kSystemHeaders.count(std::filesystem::path(name).filename().string()))
                continue;
            processFile(locate(name, path, first), out, depth + 1);
        } else if (word == "pragma") {
            if (rest.rfind("code_page", 0) == 0) {
                auto open = rest.find('(');
                auto close = rest.find(')');
                if (open == std::string::npos || close == std::string::npos)
                    fail("bad #pragma code_page");
                std::string page = trimmed(rest.substr(open + 1, close - open - 1));
                if (page == "65001")
                    utf8 = true;
                else if (page == "1252" || page == "DEFAULT")
                    utf8 = false;
                else
                    fail("code page " + page + " is not supported (1252 and 65001 are)");
            }
        } else if (word == "error") {
            fail("#error " + rest);
        } else if (word != "line") {
            fail("unknown directive #" + word);
        }
    }
    if (!conditions.empty())
        throw CompileError(path, number, "#if without #endif");
    if (inComment)
        throw CompileError(path, number, "comment without end");
}

}  // namespace kez::rc
