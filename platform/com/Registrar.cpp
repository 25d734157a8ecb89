#include "platform/com/Registrar.h"

#include <cctype>
#include <optional>

#include "platform/os/Text.h"

namespace platform::com {

namespace {

constexpr int kMaxDepth = 32;

struct RootAlias {
    const char* shortName;
    const char* fullName;
};
constexpr RootAlias kRoots[] = {
    {"HKCR", "HKEY_CLASSES_ROOT"},
    {"HKCU", "HKEY_CURRENT_USER"},
    {"HKLM", "HKEY_LOCAL_MACHINE"},
    {"HKU", "HKEY_USERS"},
};

struct Token {
    enum class Kind { End, Word, Quoted, Open, Close, Equals };
    Kind kind = Kind::End;
    std::string text;
    int line = 1;

    bool isName() const { return kind == Kind::Word || kind == Kind::Quoted; }
    bool isWord(std::string_view word) const
    {
        return kind == Kind::Word && equalsIgnoreCase(text, word);
    }
};

struct SyntaxError {
    int line;
    std::string reason;
};

class Lexer {
public:
    explicit Lexer(std::string_view text) : text_(text) {}

    Token next()
    {
        skipBlanks();
        Token t;
        t.line = line_;
        if (pos_ >= text_.size())
            return t;
        char c = text_[pos_];
        if (c == '=') {
            ++pos_;
            t.kind = Token::Kind::Equals;
        } else if (c == '}') {
            ++pos_;
            t.kind = Token::Kind::Close;
        } else if (c == '{' && (pos_ + 1 >= text_.size() || isBlank(text_[pos_ + 1]) ||
                                text_[pos_ + 1] == '{' || text_[pos_ + 1] == '}')) {
            ++pos_;
            t.kind = Token::Kind::Open;
        } else if (c == '\'') {
            t.kind = Token::Kind::Quoted;
            t.text = quoted();
        } else {
            t.kind = Token::Kind::Word;
            t.text = word();
        }
        return t;
    }

private:
    static bool isBlank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

    void skipBlanks()
    {
        while (pos_ < text_.size() && isBlank(text_[pos_])) {
            if (text_[pos_] == '\n')
                ++line_;
            ++pos_;
        }
    }

    std::string quoted()
    {
        int startLine = line_;
        std::string out;
        for (++pos_; pos_ < text_.size(); ++pos_) {
            char c = text_[pos_];
            if (c == '\'') {
                if (pos_ + 1 < text_.size() && text_[pos_ + 1] == '\'') {
                    out += '\'';
                    ++pos_;
                    continue;
                }
                ++pos_;
                return out;
            }
            if (c == '\n')
                ++line_;
            out += c;
        }
        throw SyntaxError{startLine, "a quoted text is not closed"};
    }

    // A bare name: "{...}" as one name (a class identifier), else up to a blank, brace, '=' or
    // quote.
    std::string word()
    {
        std::size_t start = pos_;
        if (text_[pos_] == '{') {
            std::size_t close = text_.find('}', pos_);
            std::size_t blank = pos_;
            while (blank < text_.size() && !isBlank(text_[blank]))
                ++blank;
            if (close == std::string_view::npos || close > blank)
                throw SyntaxError{line_, "a name in braces is not closed"};
            pos_ = close + 1;
            return std::string(text_.substr(start, pos_ - start));
        }
        while (pos_ < text_.size()) {
            char c = text_[pos_];
            if (isBlank(c) || c == '{' || c == '}' || c == '=' || c == '\'')
                break;
            ++pos_;
        }
        return std::string(text_.substr(start, pos_ - start));
    }

    std::string_view text_;
    std::size_t pos_ = 0;
    int line_ = 1;
};

struct ScriptValue {
    DWORD type = REG_SZ;
    std::string data;
};

enum class KeyFlag { None, NoRemove, ForceRemove, Delete };

struct ScriptKey;

struct ScriptItem {
    bool isValue = false;
    std::string valueName;
    ScriptValue value;
    std::vector<ScriptKey> key;  // one key when !isValue
};

struct ScriptKey {
    KeyFlag flag = KeyFlag::None;
    std::string name;
    std::optional<ScriptValue> defaultValue;
    std::vector<ScriptItem> items;
};

struct ScriptRoot {
    std::string name;  // full root name
    std::vector<ScriptKey> keys;
};

class Parser {
public:
    Parser(std::string_view text, std::span<const RegistrarVariable> variables)
        : lexer_(text), variables_(variables)
    {
        advance();
    }

    std::vector<ScriptRoot> script()
    {
        std::vector<ScriptRoot> roots;
        while (current_.kind != Token::Kind::End) {
            if (current_.kind != Token::Kind::Word)
                fail("a root key is expected");
            ScriptRoot root;
            root.name = rootName(current_.text);
            advance();
            expect(Token::Kind::Open, "'{' is expected after a root key");
            while (current_.kind != Token::Kind::Close)
                root.keys.push_back(key(1));
            advance();
            roots.push_back(std::move(root));
        }
        return roots;
    }

private:
    [[noreturn]] void fail(std::string reason) { throw SyntaxError{current_.line, std::move(reason)}; }

    void advance() { current_ = lexer_.next(); }

    void expect(Token::Kind kind, const char* reason)
    {
        if (current_.kind != kind)
            fail(reason);
        advance();
    }

    std::string rootName(const std::string& word)
    {
        for (const auto& r : kRoots)
            if (equalsIgnoreCase(word, r.shortName) || equalsIgnoreCase(word, r.fullName))
                return r.fullName;
        fail("unknown root key '" + word + "'");
    }

    // The text of a name or value token with its variables replaced.
    std::string substituted(const std::string& text)
    {
        std::string out;
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text[i] != '%') {
                out += text[i];
                continue;
            }
            std::size_t close = text.find('%', i + 1);
            if (close == std::string::npos)
                fail("a '%' has no closing '%'");
            std::string_view name(text.data() + i + 1, close - i - 1);
            if (name.empty()) {
                out += '%';
            } else {
                const RegistrarVariable* found = nullptr;
                for (const auto& v : variables_)
                    if (equalsIgnoreCase(v.name, name))
                        found = &v;
                if (!found)
                    fail("unknown variable %" + std::string(name) + "%");
                out += found->value;
            }
            i = close;
        }
        return out;
    }

    // The current name token's text with its variables replaced; the token stays current, so
    // that a complaint about it names its line.
    std::string nameText(const char* what)
    {
        if (!current_.isName())
            fail(std::string(what) + " is expected");
        return substituted(current_.text);
    }

    static bool hasControlCharacter(std::string_view text)
    {
        for (char c : text)
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
                return true;
        return false;
    }

    std::string keyName()
    {
        std::string text = nameText("a key name");
        if (text.empty() || text.find('\\') != std::string::npos || hasControlCharacter(text))
            fail("a key name is empty or holds a backslash or a control character");
        advance();
        return text;
    }

    std::string valueName()
    {
        std::string text = nameText("a value name");
        if (hasControlCharacter(text))
            fail("a value name holds a control character");
        advance();
        return text;
    }

    ScriptValue value()
    {
        char type = current_.kind == Token::Kind::Word && current_.text.size() == 1
                        ? static_cast<char>(std::tolower(static_cast<unsigned char>(current_.text[0])))
                        : '\0';
        if (type != 's' && type != 'd' && type != 'b')
            fail("a value type (s, d or b) is expected");
        advance();
        std::string text = nameText("a value");
        ScriptValue v;
        if (type == 's') {
            v.type = REG_SZ;
            v.data = text + '\0';
        } else if (type == 'd') {
            v.type = REG_DWORD;
            v.data = dwordBytes(number(text));
        } else {
            v.type = REG_BINARY;
            v.data = hexBytes(text);
        }
        advance();
        return v;
    }

    DWORD number(std::string_view text)
    {
        int base = 10;
        if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
            base = 16;
            text.remove_prefix(2);
        }
        if (text.empty())
            fail("a number is expected");
        unsigned long long n = 0;
        for (char c : text) {
            int d = hexDigit(c);
            if (d < 0 || d >= base)
                fail("'" + std::string(text) + "' is not a number");
            n = n * static_cast<unsigned>(base) + static_cast<unsigned>(d);
            if (n > 0xFFFFFFFFull)
                fail("a number is larger than 32 bits");
        }
        return static_cast<DWORD>(n);
    }

    std::string hexBytes(std::string_view text)
    {
        std::string bytes;
        int pending = -1;
        for (char c : text) {
            if (std::isspace(static_cast<unsigned char>(c)))
                continue;
            int d = hexDigit(c);
            if (d < 0)
                fail("binary data holds a character that is no hexadecimal digit");
            if (pending < 0) {
                pending = d;
            } else {
                bytes += static_cast<char>(pending * 16 + d);
                pending = -1;
            }
        }
        if (pending >= 0)
            fail("binary data has an odd number of digits");
        return bytes;
    }

    static int hexDigit(char c)
    {
        if (c >= '0' && c <= '9')
            return c - '0';
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
    }

    static std::string dwordBytes(DWORD value)
    {
        std::string data;
        for (int i = 0; i < 4; ++i)
            data += static_cast<char>((value >> (8 * i)) & 0xFF);
        return data;
    }

    ScriptKey key(int depth)
    {
        if (depth > kMaxDepth)
            fail("keys are nested too deep");
        ScriptKey k;
        KeyFlag flag = current_.isWord("NoRemove")      ? KeyFlag::NoRemove
                       : current_.isWord("ForceRemove") ? KeyFlag::ForceRemove
                       : current_.isWord("Delete")      ? KeyFlag::Delete
                                                        : KeyFlag::None;
        if (flag != KeyFlag::None) {
            std::string word = current_.text;
            advance();
            if (current_.isName())
                k.flag = flag;
            else
                k.name = word;  // a key of that name
        }
        if (k.name.empty())
            k.name = keyName();
        return keyRest(std::move(k), depth);
    }

    // What follows a key's name: its default value and its block.
    ScriptKey keyRest(ScriptKey k, int depth)
    {
        if (current_.kind == Token::Kind::Equals) {
            advance();
            k.defaultValue = value();
        }
        if (current_.kind != Token::Kind::Open)
            return k;
        advance();
        while (current_.kind != Token::Kind::Close) {
            if (current_.kind == Token::Kind::End)
                fail("a '}' is missing");
            ScriptItem item;
            if (current_.isWord("val")) {
                advance();
                if (current_.isName()) {
                    item.isValue = true;
                    item.valueName = valueName();
                    expect(Token::Kind::Equals, "'=' is expected after a value name");
                    item.value = value();
                } else {
                    ScriptKey named;
                    named.name = "val";
                    item.key.push_back(keyRest(std::move(named), depth + 1));
                }
            } else {
                item.key.push_back(key(depth + 1));
            }
            k.items.push_back(std::move(item));
        }
        advance();
        return k;
    }

    Lexer lexer_;
    std::span<const RegistrarVariable> variables_;
    Token current_;
};

class Planner {
public:
    Planner(RegistrarMode mode, std::vector<RegistryEdit>& edits) : mode_(mode), edits_(edits) {}

    void root(const ScriptRoot& root)
    {
        for (const auto& k : root.keys)
            key(root.name, k);
    }

private:
    void key(const std::string& parent, const ScriptKey& k)
    {
        std::string path = parent + "\\" + k.name;
        if (mode_ == RegistrarMode::Register) {
            if (k.flag == KeyFlag::Delete) {
                add(RegistryEdit::deleteTree(path));
                return;
            }
            if (k.flag == KeyFlag::ForceRemove)
                add(RegistryEdit::deleteTree(path));
            add(RegistryEdit::createKey(path));
            if (k.defaultValue)
                add(RegistryEdit::setValue(path, "", k.defaultValue->type, k.defaultValue->data));
            for (const auto& item : k.items) {
                if (item.isValue)
                    add(RegistryEdit::setValue(path, item.valueName, item.value.type, item.value.data));
                else
                    key(path, item.key.front());
            }
            return;
        }
        switch (k.flag) {
        case KeyFlag::Delete: return;
        case KeyFlag::ForceRemove: add(RegistryEdit::deleteTree(path)); return;
        case KeyFlag::NoRemove:
        case KeyFlag::None: break;
        }
        for (const auto& item : k.items) {
            if (item.isValue)
                add(RegistryEdit::deleteValue(path, item.valueName));
            else
                key(path, item.key.front());
        }
        if (k.flag != KeyFlag::NoRemove)
            add(RegistryEdit::deleteKey(path));
    }

    void add(RegistryEdit edit) { edits_.push_back(std::move(edit)); }

    RegistrarMode mode_;
    std::vector<RegistryEdit>& edits_;
};

}  // namespace

HRESULT planRegistrarScript(std::string_view script, std::span<const RegistrarVariable> variables,
                            RegistrarMode mode, std::vector<RegistryEdit>& edits,
                            std::string* error)
{
    edits.clear();
    std::vector<ScriptRoot> roots;
    try {
        roots = Parser(script, variables).script();
    } catch (const SyntaxError& e) {
        if (error)
            *error = "line " + std::to_string(e.line) + ": " + e.reason;
        return DISP_E_EXCEPTION;
    }
    Planner planner(mode, edits);
    for (const auto& root : roots)
        planner.root(root);
    return S_OK;
}

HRESULT runRegistrarScript(std::string_view script, std::span<const RegistrarVariable> variables,
                           RegistrarMode mode, std::string* error)
{
    std::vector<RegistryEdit> edits;
    if (HRESULT hr = planRegistrarScript(script, variables, mode, edits, error); FAILED(hr))
        return hr;
    if (!Registry::apply(edits)) {
        if (error)
            *error = "the registry cannot be written";
        return REGDB_E_WRITEREGDB;
    }
    return S_OK;
}

}  // namespace platform::com
