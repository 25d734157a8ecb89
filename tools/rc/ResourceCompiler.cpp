/*
 * Compiles a resource script into binary resource entries. The preprocessed lines are split into
 * tokens, and a recursive-descent parser reads them statement by statement, encodes each resource
 * with the platform's template encoders and stores it with its type, name and language. Strings
 * are the exception: they are gathered over the whole script and packed into blocks at the end.
 * Tokens point back at the source lines, so the lines have to outlive the parser; this is how an
 * error names its file and line. The first error ends the compilation with a CompileError. Files
 * that resources pull in are recorded on the way and join the preprocessor's own list as
 * dependencies.
 */
#include "tools/rc/ResourceCompiler.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdint>
#include <fstream>
#include <map>
#include <sstream>
#include <string_view>

#include "platform/gui/Window.h"
#include "platform/os/ByteCodec.h"
#include "platform/os/CodePage.h"
#include "platform/os/Text.h"
#include "platform/resources/ResourceTemplates.h"
#include "tools/rc/Symbols.h"

namespace kez::rc {

namespace {

using platform::ResourceEntry;
using platform::ResourceId;

// End is not produced by tokenize(); it is the kind of the placeholder that the parser's peek()
// returns past the last token.
enum class TokenKind { Identifier, Number, String, Punct, End };

struct Token {
    TokenKind kind = TokenKind::End;
    std::string text;  // identifier, number text, string value (CP1252) or punctuation
    bool wide = false;  // L"..."
    // Points into the vector given to tokenize(), which must stay alive and unchanged as long as
    // the tokens are used. Null in the End placeholder.
    const SourceLine* where = nullptr;
};

// Splits preprocessed lines into tokens.
std::vector<Token> tokenize(const std::vector<SourceLine>& lines)
{
    std::vector<Token> tokens;
    for (const auto& line : lines) {
        const std::string& s = line.text;
        size_t i = 0;
        // Errors found here name the line being split, as there may be no token yet to point at.
        auto fail = [&](const std::string& m) { throw CompileError(line.file, line.line, m); };
        while (i < s.size()) {
            char c = s[i];
            if (std::isspace(static_cast<unsigned char>(c))) {
                ++i;
                continue;
            }
            Token t;
            t.where = &line;
            // The prefix counts only when the quote follows it directly; otherwise the letter
            // starts an ordinary identifier such as LTEXT.
            bool wide = (c == 'L' || c == 'l') && i + 1 < s.size() && s[i + 1] == '"';
            if (c == '"' || wide) {
                if (wide)
                    ++i;
                ++i;
                std::string value;
                for (;;) {
                    // Each line is split on its own, so a string cannot run on into the next line.
                    if (i >= s.size())
                        fail("string without closing quote");
                    char d = s[i++];
                    if (d == '"') {
                        // A doubled quote inside a string stands for one quote: "say ""hi""" gives
                        // say "hi". A single quote ends the string.
                        if (i < s.size() && s[i] == '"') {
                            value += '"';
                            ++i;
                            continue;
                        }
                        break;
                    }
                    if (d == '\\' && i < s.size()) {
                        char e = s[i++];
                        switch (e) {
                        case 'n': value += '\n'; break;
                        case 'r': value += '\r'; break;
                        case 't': value += '\t'; break;
                        case 'a': value += '\b'; break;  // rc takes \a as a backspace
                        // The zero byte becomes part of the value, which std::string can hold;
                        // text after it is kept.
                        case '0': value += '\0'; break;
                        case '\\': value += '\\'; break;
                        case '"': value += '"'; break;
                        case 'x':
                        case 'X': {
                            int v = 0;
                            int n = 0;
                            // At most two hex digits belong to the escape, so \x414 is the byte
                            // 0x41 followed by the character 4. With no digit at all the value is
                            // a zero byte.
                            while (i < s.size() && n < 2 && std::isxdigit(static_cast<unsigned char>(s[i]))) {
                                v = v * 16 + std::stoi(std::string(1, s[i]), nullptr, 16);
                                ++i;
                                ++n;
                            }
                            value += static_cast<char>(v);
                            break;
                        }
                        // An unknown escape keeps its backslash, so "res\icons" comes through
                        // unchanged, whereas a path part beginning with one of the letters above
                        // needs a doubled backslash.
                        default:
                            value += '\\';
                            value += e;
                        }
                        continue;
                    }
                    value += d;
                }
                t.kind = TokenKind::String;
                t.text = value;
                t.wide = wide;
            } else if (std::isdigit(static_cast<unsigned char>(c))) {
                size_t start = i;
                // Letters are taken along so that 0x1F and 10L stay one token. Whether the text is
                // a valid number is decided later, in numberValue().
                while (i < s.size() && std::isalnum(static_cast<unsigned char>(s[i])))
                    ++i;
                t.kind = TokenKind::Number;
                t.text = s.substr(start, i - start);
            } else if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
                size_t start = i;
                while (i < s.size() && (std::isalnum(static_cast<unsigned char>(s[i])) || s[i] == '_'))
                    ++i;
                t.kind = TokenKind::Identifier;
                t.text = s.substr(start, i - start);
            } else if (c == '{' || c == '}') {
                // Braces are turned into the words BEGIN and END, so the parser has one form of
                // block to deal with and no brace arrives as punctuation.
                t.kind = TokenKind::Identifier;
                t.text = c == '{' ? "BEGIN" : "END";
                ++i;
            } else {
                t.kind = TokenKind::Punct;
                // Punctuation is one character per token; acceptPunct() relies on this when it
                // compares just the first character.
                t.text = std::string(1, c);
                ++i;
            }
            tokens.push_back(std::move(t));
        }
    }
    return tokens;
}

// Bits a style expression sets and clears: "A | B | NOT C".
struct Style {
    DWORD set = 0;
    DWORD clear = 0;
    // Clearing comes last, so NOT wins over both the defaults and a bit set in the same
    // expression: defaults 0x5, set 0x2 and clear 0x1 give 0x6.
    DWORD apply(DWORD defaults) const { return (defaults | set) & ~clear; }
};

// Words that may stand between a resource's type and its content. They are accepted and have no
// effect on the output.
constexpr std::string_view kMemoryOptions[] = {"PRELOAD", "LOADONCALL", "FIXED",    "MOVEABLE",
                                               "DISCARDABLE", "PURE",    "IMPURE", "SHARED",
                                               "NONSHARED"};

// Reads the token list from front to back with a single position. The accept functions step
// forward when they match and leave the position alone otherwise, the expect functions throw
// instead, and the statement parsers are built from both.
class Parser {
public:
    Parser(std::vector<Token> tokens, Preprocessor& pp, std::string script)
        : tokens_(std::move(tokens)), pp_(pp), script_(std::move(script))
    {
    }

    // Meant to be called once: the position is not reset, and the collected entries are moved out
    // at the end.
    std::vector<ResourceEntry> run()
    {
        while (!atEnd()) {
            if (acceptWord("LANGUAGE")) {
                // A LANGUAGE statement at the top level holds for the resources after it, until
                // the next one.
                language_ = parseLanguage();
                continue;
            }
            if (acceptWord("STRINGTABLE")) {
                parseStringTable();
                continue;
            }
            // Kept so that a name without a type is reported at the name. The reference stays
            // valid while parsing goes on, because tokens_ is not changed after construction.
            const Token& nameToken = peek();
            ResourceId name = parseName();
            if (atEnd())
                fail(nameToken, "resource " + name.toString() + " has no type");
            Token type = next();
            parseResource(name, type);
        }
        // Has to wait for the end of the script, since a later STRINGTABLE can still add strings
        // to a block that an earlier one began.
        emitStrings();
        // entries_ is a member, so without the move the return would copy every resource's data.
        return std::move(entries_);
    }

    // Paths of the bitmaps, icons and data files that readFile() opened; compile() takes them over
    // after run().
    std::set<std::string> files;

private:
    // ---- tokens ----

    bool atEnd() const { return pos_ >= tokens_.size(); }
    // Looking past the end gives an End token, so callers can test the kind or text without
    // checking the position first. That token has no source line, which fail() allows for.
    const Token& peek(size_t ahead = 0) const
    {
        static const Token end;
        return pos_ + ahead < tokens_.size() ? tokens_[pos_ + ahead] : end;
    }
    // The token just consumed, for errors noticed once a statement is complete. There must be at
    // least one token.
    const Token& last() const { return tokens_[pos_ > 0 ? pos_ - 1 : 0]; }
    // Returns a copy, while peek() gives a reference into the list. Throws at the end instead of
    // handing out the End placeholder.
    Token next()
    {
        if (atEnd())
            failAtEnd("unexpected end of the script");
        return tokens_[pos_++];
    }
    [[noreturn]] void fail(const Token& at, const std::string& message) const
    {
        // The End placeholder has no place of its own, so the error is reported where the script
        // ends.
        if (!at.where)
            failAtEnd(message);
        throw CompileError(at.where->file, at.where->line, message);
    }
    [[noreturn]] void failAtEnd(const std::string& message) const
    {
        const Token& t = tokens_.empty() ? peek() : tokens_.back();
        if (t.where)
            throw CompileError(t.where->file, t.where->line, message);
        throw CompileError(script_, 1, message);
    }
    // Matches bare words in any case, but not quoted strings: "END" in quotes is text and does not
    // close a block.
    bool isWord(const Token& t, std::string_view word) const
    {
        return t.kind == TokenKind::Identifier && platform::equalsIgnoreCase(t.text, word);
    }
    bool acceptWord(std::string_view word)
    {
        if (isWord(peek(), word)) {
            ++pos_;
            return true;
        }
        return false;
    }
    bool acceptPunct(char c)
    {
        if (peek().kind == TokenKind::Punct && peek().text[0] == c) {
            ++pos_;
            return true;
        }
        return false;
    }
    // Commas are optional wherever this is used, so values may be separated by blanks alone. A
    // negative value still needs its comma: 10 -5 is read as one expression with the value 5.
    void comma() { acceptPunct(','); }
    void expectWord(std::string_view word)
    {
        // At the end of the script there is no token to quote in the message, hence the two forms
        // of the error.
        if (!acceptWord(word)) {
            if (atEnd())
                failAtEnd("expected " + std::string(word) + " before the end of the script");
            fail(peek(), "expected " + std::string(word) + ", found '" + peek().text + "'");
        }
    }
    // The L prefix is dropped here, so callers that care about wide strings have to look at the
    // tokens themselves, as parseData() does.
    std::string expectString(const char* what)
    {
        if (peek().kind != TokenKind::String) {
            if (atEnd())
                failAtEnd(std::string("expected ") + what);
            fail(peek(), std::string("expected ") + what + " in quotes, found '" + peek().text + "'");
        }
        std::string s = next().text;
        // Adjacent strings join.
        while (peek().kind == TokenKind::String)
            s += next().text;
        return s;
    }
    void skipMemoryOptions()
    {
        // One pass tests the words in table order, so another pass is needed after each success:
        // in DISCARDABLE MOVEABLE the first pass takes DISCARDABLE, having already tried MOVEABLE,
        // and the second takes MOVEABLE. A pass without a match ends the loop.
        for (;;) {
            bool found = false;
            for (auto word : kMemoryOptions)
                if (acceptWord(word))
                    found = true;
            if (!found)
                return;
        }
    }

    // ---- expressions ----

    // Whether the token can start a value (a number, a symbol, a sign or a parenthesis).
    bool startsValue(const Token& t) const
    {
        if (t.kind == TokenKind::Number)
            return true;
        if (t.kind == TokenKind::Punct)
            return t.text == "(" || t.text == "-" || t.text == "~" || t.text == "+";
        if (t.kind == TokenKind::Identifier)
            return !isKeyword(t.text);
        return false;
    }
    // Statement words cannot be used as symbols in expressions. Without this, a missing number
    // before BEGIN would be reported as an undefined symbol BEGIN. A new control or option keyword
    // belongs in this list as well as in the code that reads it.
    bool isKeyword(const std::string& word) const
    {
        static const char* const keywords[] = {
            "BEGIN", "END", "LTEXT", "CTEXT", "RTEXT", "PUSHBUTTON", "DEFPUSHBUTTON", "CHECKBOX",
            "AUTOCHECKBOX", "RADIOBUTTON", "AUTORADIOBUTTON", "STATE3", "AUTO3STATE", "GROUPBOX",
            "PUSHBOX", "EDITTEXT", "LISTBOX", "COMBOBOX", "SCROLLBAR", "ICON", "CONTROL",
            "MENUITEM", "POPUP", "STYLE", "EXSTYLE", "CAPTION", "FONT", "MENU", "CLASS",
            "LANGUAGE", "CHARACTERISTICS", "VERSION", "VIRTKEY", "ASCII", "NOINVERT", "ALT",
            "SHIFT", "CONTROL", "CHECKED", "GRAYED", "INACTIVE", "MENUBARBREAK", "MENUBREAK",
            "HELP", "SEPARATOR", "BLOCK", "VALUE"};
        for (const char* k : keywords)
            if (platform::equalsIgnoreCase(word, k))
                return true;
        return false;
    }

    long symbolValue(const Token& t)
    {
        // The script's macros come first, so a #define overrides a built-in symbol of the same
        // name.
        if (pp_.macros().count(t.text))
            return pp_.evaluate(t.text, t.where->file, t.where->line);
        if (auto v = builtinSymbol(t.text))
            return *v;
        fail(t, "undefined symbol " + t.text);
    }

    long numberValue(const Token& t)
    {
        std::string number = t.text;
        // Strips the suffixes L and U in any order and case, so 10UL is read as 10. Hex digits are
        // not affected, as neither letter is one.
        while (!number.empty() && (std::toupper(number.back()) == 'L' || std::toupper(number.back()) == 'U'))
            number.pop_back();
        char* end = nullptr;
        // Base 0 lets the prefix choose: 0x10 is 16, 010 is octal 8 and 10 is ten. Text left over,
        // as in 12ab, is an error.
        unsigned long v = std::strtoul(number.c_str(), &end, 0);
        if (number.empty() || *end)
            fail(t, "bad number '" + t.text + "'");
        // Goes through unsigned so that a bit mask with its top bit set, such as 0x80000000, keeps
        // its bits where long has 32 of them.
        return static_cast<long>(v);
    }

    // The innermost level of the expression grammar. Signs and ~ apply to the next primary alone,
    // so -2 + 5 is 3; parentheses start again at the lowest level.
    long primary()
    {
        const Token& t = peek();
        if (acceptPunct('(')) {
            long v = orExpression();
            if (!acceptPunct(')'))
                fail(peek(), "missing ')'");
            return v;
        }
        if (acceptPunct('-'))
            return -primary();
        if (acceptPunct('+'))
            return primary();
        // NOT is the bitwise complement here. At the start of a style term it does not get this
        // far, because style() takes it first and collects the bits to clear.
        if (acceptPunct('~') || acceptWord("NOT"))
            return ~primary();
        if (t.kind == TokenKind::Number) {
            ++pos_;
            return numberValue(t);
        }
        if (t.kind == TokenKind::Identifier && !isKeyword(t.text)) {
            ++pos_;
            return symbolValue(t);
        }
        if (atEnd())
            failAtEnd("expected a number");
        fail(t, "expected a number, found '" + t.text + "'");
    }
    long multiplicative()
    {
        long v = primary();
        for (;;) {
            if (acceptPunct('*')) {
                v *= primary();
            } else if (peek().kind == TokenKind::Punct && peek().text == "/") {
                // The operator's token is kept so that a division by zero is reported at the slash
                // and not at whatever follows the divisor.
                const Token& at = next();
                long d = primary();
                if (d == 0)
                    fail(at, "division by zero");
                v /= d;
            } else {
                return v;
            }
        }
    }
    long additive()
    {
        long v = multiplicative();
        for (;;) {
            if (acceptPunct('+'))
                v += multiplicative();
            else if (acceptPunct('-'))
                v -= multiplicative();
            else
                return v;
        }
    }
    long andExpression()
    {
        long v = additive();
        while (acceptPunct('&'))
            v &= additive();
        return v;
    }
    // The loosest level: | binds after &, then + and -, then * and /. So 1 | 2 + 4 * 2 is 1 | 10,
    // which is 11.
    long orExpression()
    {
        long v = andExpression();
        while (acceptPunct('|'))
            v |= andExpression();
        return v;
    }
    long number() { return orExpression(); }

    Style style()
    {
        Style s;
        do {
            // Each term is read with andExpression() so that the | between terms is left for this
            // loop. number() would swallow the whole chain, and a NOT inside it would become a
            // complement that sets nearly all bits.
            if (acceptWord("NOT"))
                s.clear |= static_cast<DWORD>(andExpression());
            else
                s.set |= static_cast<DWORD>(andExpression());
        } while (acceptPunct('|'));
        return s;
    }

    // ---- names ----

    ResourceId parseName()
    {
        const Token& t = peek();
        if (t.kind == TokenKind::String) {
            ++pos_;
            return ResourceId(std::string_view(t.text));
        }
        // A bare word is a name only when it is neither a macro nor a built-in symbol. With
        // #define IDD_MAIN 101, IDD_MAIN names resource 101; without the #define it is the name
        // IDD_MAIN itself.
        if (t.kind == TokenKind::Identifier && !pp_.macros().count(t.text) &&
            !builtinSymbol(t.text)) {
            ++pos_;
            return ResourceId(std::string_view(t.text));
        }
        long v = number();
        // Resource numbers are 16 bits wide, so a larger value would be cut to some other number
        // by the cast below.
        if (v < 0 || v > 0xFFFF)
            fail(t, "resource number " + std::to_string(v) + " is out of range");
        return ResourceId(static_cast<WORD>(v));
    }

    WORD parseLanguage()
    {
        long primary = number();
        comma();
        long sub = number();
        // MAKELANGID puts the sublanguage above the low ten bits, so LANGUAGE 9, 1 gives 0x0409.
        return MAKELANGID(static_cast<WORD>(primary), static_cast<WORD>(sub));
    }

    // Callers pass a copy of language_, so a LANGUAGE here applies to that one resource and leaves
    // the default for the rest. The values of CHARACTERISTICS and VERSION are read and dropped.
    void optionalStatements(WORD& language)
    {
        for (;;) {
            if (acceptWord("LANGUAGE"))
                language = parseLanguage();
            else if (acceptWord("CHARACTERISTICS") || acceptWord("VERSION"))
                number();
            else
                return;
        }
    }

    // ---- files ----

    std::string readFile(const Token& at, const std::string& name)
    {
        // The lookup uses the file in which the token stands, which may be an included one and not
        // the main script.
        std::string path = pp_.locate(name, at.where->file, at.where->line);
        files.insert(path);
        // Binary mode keeps the bytes as they are; text mode on Windows would translate line ends
        // inside images and data.
        std::ifstream in(path, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }

    void add(ResourceId type, ResourceId name, std::string data, WORD language)
    {
        ResourceEntry e;
        e.type = std::move(type);
        e.name = std::move(name);
        e.language = language;
        e.data = std::move(data);
        // Type, name and language together identify a resource, so the same dialog may appear once
        // per language. By now the whole statement has been read, so the error names its last
        // line.
        for (const auto& existing : entries_)
            if (existing.type == e.type && existing.name == e.name && existing.language == e.language)
                fail(last(), "resource " + e.name.toString() + " of type " + e.type.toString() +
                                 " is defined twice");
        entries_.push_back(std::move(e));
    }

    // ---- statements ----

    void parseStringTable()
    {
        skipMemoryOptions();
        WORD language = language_;
        optionalStatements(language);
        expectWord("BEGIN");
        while (!acceptWord("END")) {
            if (atEnd())
                failAtEnd("STRINGTABLE without END");
            // Kept because range and duplicate errors are found after the text has been read but
            // should name the line of the id.
            const Token& at = peek();
            long id = number();
            comma();
            std::string text = expectString("a string");
            if (id < 0 || id > 0xFFFF)
                fail(at, "string id " + std::to_string(id) + " is out of range");
            // Tables of the same language share one map, so an id must be unique across all of
            // that language's STRINGTABLE statements, not just within one.
            auto& table = strings_[language];
            if (table.count(static_cast<UINT>(id)))
                fail(at, "string " + std::to_string(id) + " is defined twice");
            table[static_cast<UINT>(id)] = text;
        }
    }

    void emitStrings()
    {
        for (const auto& [language, table] : strings_) {
            std::map<WORD, platform::StringBlock> blocks;
            // Strings are stored in blocks of 16 neighbouring ids, and the low four bits give the
            // slot: ids 992 to 1007 share a block, and 1000 lands in slot 8.
            for (const auto& [id, text] : table)
                blocks[platform::stringBlockId(id)][id & 15] = text;
            for (const auto& [block, strings] : blocks) {
                ResourceEntry e;
                e.type = ResourceId(RT_STRING_ID);
                e.name = ResourceId(block);
                e.language = language;
                e.data = platform::encodeStringBlock(strings);
                // Added without the search in add(): the maps already give each language and block
                // a single entry.
                entries_.push_back(std::move(e));
            }
        }
    }

    void parseResource(const ResourceId& name, const Token& type)
    {
        // Matches bare words, so a type in quotes, even "DIALOG", falls through to the custom
        // types below.
        auto is = [&](std::string_view word) { return isWord(type, word); };
        if (is("DIALOG") || is("DIALOGEX"))
            return parseDialog(name, is("DIALOGEX"));
        if (is("MENU") || is("MENUEX"))
            return parseMenu(name, is("MENUEX"));
        if (is("ACCELERATORS"))
            return parseAccelerators(name);
        if (is("VERSIONINFO"))
            return parseVersionInfo(name);
        if (is("BITMAP"))
            return parseBitmap(name);
        if (is("ICON") || is("CURSOR"))
            return parseIcon(name, is("CURSOR"));
        ResourceId typeId;
        if (is("RCDATA"))
            typeId = ResourceId(RT_RCDATA_ID);
        else if (is("HTML"))
            typeId = ResourceId(RT_HTML_ID);
        else if (type.kind == TokenKind::Number)
            typeId = ResourceId(static_cast<WORD>(numberValue(type)));
        else if (type.kind == TokenKind::Identifier || type.kind == TokenKind::String)
            typeId = ResourceId(std::string_view(type.text));
        else
            fail(type, "expected a resource type, found '" + type.text + "'");
        parseData(name, typeId);
    }

    // A custom resource: a file, or inline data of strings and numbers.
    void parseData(const ResourceId& name, const ResourceId& type)
    {
        skipMemoryOptions();
        WORD language = language_;
        optionalStatements(language);
        // A string straight after the options is a file name; strings that are meant as data have
        // to stand inside BEGIN and END.
        if (peek().kind == TokenKind::String) {
            const Token& at = next();
            add(type, name, readFile(at, at.text), language);
            return;
        }
        expectWord("BEGIN");
        platform::ByteWriter out;
        while (!acceptWord("END")) {
            if (atEnd())
                failAtEnd("data block without END");
            const Token& t = peek();
            if (t.kind == TokenKind::String) {
                ++pos_;
                if (t.wide)
                    for (char16_t c : platform::cp1252ToUtf16(t.text))
                        out.u16(c);
                else
                    out.bytes(t.text);
            } else {
                // The suffix decides the size: 1 takes two bytes and 1L takes four. It is looked
                // for on the expression's first token, as the value from number() no longer shows
                // it.
                bool wide = t.kind == TokenKind::Number && std::toupper(t.text.back()) == 'L';
                long v = number();
                if (wide)
                    out.u32(static_cast<std::uint32_t>(v));
                else
                    out.u16(static_cast<std::uint16_t>(v));
            }
            comma();
        }
        add(type, name, out.take(), language);
    }

    // What makes a bitmap file's header impossible (a size, depth or palette that its rows
    // cannot have, or rows past the end of the file); empty when it is sound.
    static std::string bitmapHeaderProblem(std::string_view file)
    {
        // The offsets count from the start of the file, with the info header beginning at 14. The
        // last field read ends at byte 50, so the caller must have made sure that the file is long
        // enough.
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(file.data());
        const std::uint32_t headerSize = platform::getLE32(bytes + 14);
        const std::int32_t width = std::int32_t(platform::getLE32(bytes + 18));
        const std::int32_t height = std::int32_t(platform::getLE32(bytes + 22));
        const std::uint16_t planes = platform::getLE16(bytes + 26);
        const std::uint16_t bits = platform::getLE16(bytes + 28);
        const std::uint32_t compression = platform::getLE32(bytes + 30);
        const std::uint32_t colours = platform::getLE32(bytes + 46);
        if (headerSize < 40 || headerSize > file.size() - 14)
            return "header size " + std::to_string(headerSize);
        if (width <= 0 || height == 0 || height == INT32_MIN)
            return "size " + std::to_string(width) + " x " + std::to_string(height);
        if (planes != 1 || (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 &&
                            bits != 32))
            return std::to_string(planes) + " planes of " + std::to_string(bits) + " bits";
        // A colour count of zero means the full palette for depths up to 8 bits: 256 entries, or
        // 1024 bytes, at 8 bits. Deeper bitmaps have a palette only when the header counts one.
        const std::uint64_t palette =
            colours != 0 ? colours : bits <= 8 ? (std::uint64_t(1) << bits) : 0;
        if (bits <= 8 && palette > (std::uint64_t(1) << bits))
            return std::to_string(colours) + " colours for " + std::to_string(bits) + " bits";
        // Uncompressed rows (compression 0, or 3 with its masks) must all be in the file.
        if (compression == 0 || compression == 3) {
            // Rows are padded to a multiple of four bytes: 10 pixels of 24 bits are 240 bits, and
            // (240 + 31) / 32 * 4 makes 32 bytes. The arithmetic is in 64 bits because a large
            // width times a large height does not fit in 32.
            const std::uint64_t stride = (std::uint64_t(width) * bits + 31) / 32 * 4;
            // A negative height marks rows stored from the top down, so the number of rows is its
            // magnitude.
            const std::uint64_t rows = height < 0 ? std::uint64_t(-std::int64_t(height))
                                                  : std::uint64_t(height);
            // With compression 3 and the plain 40-byte header, three colour masks of four bytes
            // each follow the header; longer headers hold the masks within themselves.
            const std::uint64_t needed = 14 + std::uint64_t(headerSize) + palette * 4 +
                                         (compression == 3 && headerSize == 40 ? 12 : 0) +
                                         stride * rows;
            if (needed > file.size())
                return "its rows need " + std::to_string(needed) + " bytes, the file has " +
                       std::to_string(file.size());
        }
        return {};
    }

    void parseBitmap(const ResourceId& name)
    {
        skipMemoryOptions();
        const Token& at = peek();
        std::string file = expectString("a bitmap file name");
        std::string bytes = readFile(at, file);
        // Must come before bitmapHeaderProblem(), which reads fixed offsets and subtracts the 14
        // bytes of the file header without checking the size again.
        if (bytes.size() < 14 + 40 || bytes.compare(0, 2, "BM") != 0)
            fail(at, "\"" + file + "\" is not a bitmap file");
        if (std::string problem = bitmapHeaderProblem(bytes); !problem.empty())
            fail(at, "\"" + file + "\" is a damaged bitmap: " + problem);
        // The resource is the DIB without the file header.
        add(ResourceId(RT_BITMAP_ID), name, bytes.substr(14), language_);
    }

    // One icon or cursor file becomes several resources: one for each image, under a number given
    // here, and a group that carries the script's name and refers to those images.
    void parseIcon(const ResourceId& name, bool cursor)
    {
        skipMemoryOptions();
        const Token& at = peek();
        std::string file = expectString(cursor ? "a cursor file name" : "an icon file name");
        auto parsed = platform::decodeIconFile(readFile(at, file));
        // Also rejects a valid file of the other kind, such as a cursor file in an ICON statement.
        if (!parsed || parsed->cursor != cursor)
            fail(at, "\"" + file + "\" is not " + (cursor ? "a cursor" : "an icon") + " file");
        // Saved before the loop advances the counter, because the group refers to its images by
        // consecutive ids from this one on. A first file with three images takes 1, 2 and 3, and
        // the next file starts at 4.
        WORD first = nextImageId_;
        for (const auto& image : parsed->images)
            add(ResourceId(cursor ? RT_CURSOR_ID : RT_ICON_ID), ResourceId(nextImageId_++),
                platform::encodeIconResource(*parsed, image), language_);
        add(ResourceId(cursor ? RT_GROUP_CURSOR_ID : RT_GROUP_ICON_ID), name,
            platform::encodeIconGroup(*parsed, first), language_);
    }

    void parseAccelerators(const ResourceId& name)
    {
        skipMemoryOptions();
        WORD language = language_;
        optionalStatements(language);
        expectWord("BEGIN");
        std::vector<platform::AcceleratorEntry> entries;
        while (!acceptWord("END")) {
            if (atEnd())
                failAtEnd("ACCELERATORS without END");
            const Token& at = peek();
            platform::AcceleratorEntry e;
            bool control = false;
            std::string key;
            if (at.kind == TokenKind::String) {
                key = next().text;
                // Two characters beginning with ^ mean a control character; a lone "^" is an
                // ordinary key. Empty strings are refused, so an empty key below means that the
                // key was given as a number.
                if (key.size() == 2 && key[0] == '^') {
                    control = true;
                    key = key.substr(1);
                } else if (key.size() != 1) {
                    fail(at, "an accelerator key is one character or ^ and a letter");
                }
            } else {
                e.key = static_cast<WORD>(number());
            }
            comma();
            e.command = static_cast<WORD>(number());
            // VIRTKEY and ASCII override each other and the last one wins, so the flag is set
            // after the loop. The key is also worked out there, since its value depends on this
            // choice.
            bool virtualKey = false;
            for (;;) {
                comma();
                if (acceptWord("VIRTKEY"))
                    virtualKey = true;
                else if (acceptWord("ASCII"))
                    virtualKey = false;
                else if (acceptWord("NOINVERT"))
                    e.flags |= FNOINVERT;
                else if (acceptWord("ALT"))
                    e.flags |= FALT;
                else if (acceptWord("SHIFT"))
                    e.flags |= FSHIFT;
                else if (acceptWord("CONTROL"))
                    e.flags |= FCONTROL;
                else
                    break;
            }
            if (virtualKey)
                e.flags |= FVIRTKEY;
            if (!key.empty()) {
                char c = key[0];
                if (control) {
                    if (virtualKey)
                        fail(at, "^ keys are ASCII accelerators");
                    // The control code is the distance from '@': ^c becomes C, and 'C' - '@' is 3.
                    c = platform::asciiUpper(c);
                    if (c < '@' || c > '_')
                        fail(at, "^ needs a letter");
                    e.key = static_cast<WORD>(c - '@');
                } else {
                    // Letters are stored in upper case for virtual keys, whose codes match the
                    // capitals, so "a" gives 65 with VIRTKEY and 97 without. The unsigned cast
                    // keeps characters above 127 from turning into large values through sign
                    // extension.
                    e.key = static_cast<WORD>(virtualKey ? platform::asciiUpper(c)
                                                         : static_cast<unsigned char>(c));
                }
            } else if (!virtualKey && (e.flags & (FSHIFT | FCONTROL))) {
                fail(at, "SHIFT and CONTROL need VIRTKEY");
            }
            entries.push_back(e);
        }
        if (entries.empty())
            fail(last(), "ACCELERATORS table is empty");
        add(ResourceId(RT_ACCELERATOR_ID), name, platform::encodeAccelerators(entries), language);
    }

    void parseMenu(const ResourceId& name, bool extended)
    {
        skipMemoryOptions();
        WORD language = language_;
        optionalStatements(language);
        platform::MenuTemplate menu;
        menu.extended = extended;
        menu.items = menuItems(extended);
        if (menu.items.empty())
            fail(last(), "a menu needs at least one item");
        add(ResourceId(RT_MENU_ID), name, platform::encodeMenu(menu), language);
    }

    // Classic item options (CHECKED, GRAYED, ...), separated by commas or blanks.
    void menuOptions(platform::MenuItemTemplate& item)
    {
        // Options may come in any order and number; the first word that is not an option ends the
        // list and is left for the caller.
        for (;;) {
            comma();
            if (acceptWord("CHECKED"))
                item.state |= platform::MF_CHECKED_BIT;
            else if (acceptWord("GRAYED"))
                item.state |= platform::MF_GRAYED_BIT;
            else if (acceptWord("INACTIVE"))
                item.state |= platform::MF_DISABLED_BIT;
            else if (acceptWord("MENUBARBREAK"))
                item.type |= platform::MF_MENUBARBREAK_BIT;
            else if (acceptWord("MENUBREAK"))
                item.type |= platform::MF_MENUBREAK_BIT;
            else if (acceptWord("HELP"))
                item.type |= platform::MF_HELP_BIT;
            else
                return;
        }
    }

    // Reads one BEGIN ... END block and calls itself for each POPUP, so nested menus come back as
    // a tree. The syntax, classic or MENUEX, is passed down unchanged.
    std::vector<platform::MenuItemTemplate> menuItems(bool extended)
    {
        expectWord("BEGIN");
        std::vector<platform::MenuItemTemplate> items;
        while (!acceptWord("END")) {
            if (atEnd())
                failAtEnd("menu without END");
            platform::MenuItemTemplate item;
            const Token& at = peek();
            if (acceptWord("MENUITEM")) {
                if (acceptWord("SEPARATOR")) {
                    item.type = platform::MFT_SEPARATOR_BIT;
                } else {
                    item.text = expectString("a menu item text");
                    // MENUEX may leave out every field after the text, whereas a classic item must
                    // have an id, with its options following as words.
                    if (extended) {
                        extendedFields(item, false);
                    } else {
                        comma();
                        item.id = static_cast<UINT>(number());
                        menuOptions(item);
                    }
                }
            } else if (acceptWord("POPUP")) {
                item.popup = true;
                item.text = expectString("a popup text");
                if (extended)
                    extendedFields(item, true);
                else
                    menuOptions(item);
                item.items = menuItems(extended);
                if (item.items.empty())
                    fail(at, "popup \"" + item.text + "\" has no items");
            } else {
                fail(at, "expected MENUITEM or POPUP, found '" + at.text + "'");
            }
            items.push_back(std::move(item));
        }
        return items;
    }

    // MENUEX: [, id [, type [, state [, help id (popups)]]]], each may be left empty.
    void extendedFields(platform::MenuItemTemplate& item, bool popup)
    {
        long* fields[4] = {nullptr, nullptr, nullptr, nullptr};
        long id = 0, type = 0, state = 0, help = 0;
        fields[0] = &id;
        fields[1] = &type;
        fields[2] = &state;
        fields[3] = &help;
        int count = popup ? 4 : 3;
        // A comma opens a field and a value after it is optional: in "Open", 101, , 3 the id is
        // 101, the type stays 0 and the state is 3. Counting the fields leaves any further comma
        // unread, and the help id is accepted for popups alone.
        for (int i = 0; i < count && acceptPunct(','); ++i)
            if (startsValue(peek()))
                *fields[i] = number();
        item.id = static_cast<UINT>(id);
        item.type = static_cast<UINT>(type);
        item.state = static_cast<UINT>(state);
        item.helpId = static_cast<DWORD>(help);
    }

    // Reads the position, then optional statements in any order, then the controls. A statement
    // given twice overrides the values it reads again.
    void parseDialog(const ResourceId& name, bool extended)
    {
        skipMemoryOptions();
        platform::DialogTemplate d;
        d.extended = extended;
        d.x = static_cast<short>(number());
        comma();
        d.y = static_cast<short>(number());
        comma();
        d.cx = static_cast<short>(number());
        comma();
        d.cy = static_cast<short>(number());
        if (extended && acceptPunct(','))
            d.helpId = static_cast<DWORD>(number());
        WORD language = language_;
        bool styleGiven = false;
        Style style;
        bool caption = false;
        for (;;) {
            if (acceptWord("STYLE")) {
                // The local variable hides the method of the same name, hence this->.
                style = this->style();
                styleGiven = true;
            } else if (acceptWord("EXSTYLE")) {
                d.exStyle = static_cast<DWORD>(number());
            } else if (acceptWord("CAPTION")) {
                d.title = expectString("a caption");
                caption = true;
            } else if (acceptWord("FONT")) {
                d.hasFont = true;
                d.pointSize = static_cast<WORD>(number());
                comma();
                d.face = expectString("a font face name");
                // The extra font fields exist in DIALOGEX alone and depend on order: italic can be
                // given only after a weight, and a charset only after italic.
                if (extended && acceptPunct(',')) {
                    d.weight = static_cast<WORD>(number());
                    if (acceptPunct(',')) {
                        d.italic = static_cast<BYTE>(number());
                        if (acceptPunct(','))
                            d.charset = static_cast<BYTE>(number());
                    }
                }
            } else if (acceptWord("MENU")) {
                d.menu = parseName();
            } else if (acceptWord("CLASS")) {
                // A quoted class is kept as a name, and anything else is read as the number of a
                // class atom.
                if (peek().kind == TokenKind::String)
                    d.className = expectString("a class name");
                else
                    d.classAtom = static_cast<WORD>(number());
            } else if (acceptWord("LANGUAGE")) {
                language = parseLanguage();
            } else if (acceptWord("CHARACTERISTICS") || acceptWord("VERSION")) {
                number();
            } else {
                break;
            }
        }
        // The default styles apply only when there is no STYLE statement; a given STYLE replaces
        // them instead of adding to them.
        DWORD base = styleGiven ? 0 : (WS_POPUP | WS_BORDER | WS_SYSMENU);
        d.style = style.apply(base);
        if (caption)
            d.style |= WS_CAPTION;
        expectWord("BEGIN");
        while (!acceptWord("END")) {
            if (atEnd())
                failAtEnd("dialog without END");
            d.items.push_back(control(extended));
        }
        add(ResourceId(RT_DIALOG_ID), name, platform::encodeDialog(d), language);
    }

    // What a control keyword stands for: its window class, the style bits it starts with and
    // whether a text or number comes before the id.
    struct ControlKind {
        const char* keyword;
        WORD atom;
        DWORD style;
        bool text;
    };

    platform::DialogItemTemplate control(bool extended)
    {
        // The plain number in each style belongs to the control's class, and the WS_ bits are
        // defaults that a script can remove with NOT. Keywords are compared as whole words, so the
        // order of the rows does not matter.
        static const ControlKind kinds[] = {
            {"LTEXT", platform::kStaticAtom, 0x0 | WS_GROUP, true},
            {"CTEXT", platform::kStaticAtom, 0x1 | WS_GROUP, true},
            {"RTEXT", platform::kStaticAtom, 0x2 | WS_GROUP, true},
            {"PUSHBUTTON", platform::kButtonAtom, 0x0 | WS_TABSTOP, true},
            {"DEFPUSHBUTTON", platform::kButtonAtom, 0x1 | WS_TABSTOP, true},
            {"CHECKBOX", platform::kButtonAtom, 0x2 | WS_TABSTOP, true},
            {"AUTOCHECKBOX", platform::kButtonAtom, 0x3 | WS_TABSTOP, true},
            {"RADIOBUTTON", platform::kButtonAtom, 0x4 | WS_TABSTOP, true},
            {"STATE3", platform::kButtonAtom, 0x5 | WS_TABSTOP, true},
            {"AUTO3STATE", platform::kButtonAtom, 0x6 | WS_TABSTOP, true},
            {"GROUPBOX", platform::kButtonAtom, 0x7, true},
            {"AUTORADIOBUTTON", platform::kButtonAtom, 0x9 | WS_TABSTOP, true},
            {"PUSHBOX", platform::kButtonAtom, 0xA | WS_TABSTOP, true},
            {"EDITTEXT", platform::kEditAtom, 0x0 | WS_BORDER | WS_TABSTOP, false},
            {"LISTBOX", platform::kListBoxAtom, 0x1 | WS_BORDER, false},
            {"COMBOBOX", platform::kComboBoxAtom, 0x1 | WS_TABSTOP, false},
            {"SCROLLBAR", platform::kScrollBarAtom, 0x0, false},
            {"ICON", platform::kStaticAtom, 0x3, true},
        };
        const Token& at = peek();
        platform::DialogItemTemplate item;
        // The general form has its own order, with class and style before the position, and no
        // defaults beyond child and visible.
        if (acceptWord("CONTROL")) {
            controlText(item);
            comma();
            item.id = static_cast<DWORD>(number());
            comma();
            controlClass(item);
            comma();
            item.style = style().apply(WS_CHILD | WS_VISIBLE);
            comma();
            position(item, true);
            tail(item, extended);
            return item;
        }
        for (const auto& kind : kinds) {
            // A match consumes the keyword, so each row that matches has to end in a return, as it
            // does below.
            if (!acceptWord(kind.keyword))
                continue;
            item.classAtom = kind.atom;
            if (kind.text) {
                controlText(item);
                comma();
            }
            item.id = static_cast<DWORD>(number());
            comma();
            // An icon may leave out its width and height; the other keywords need both.
            bool icon = std::string_view(kind.keyword) == "ICON";
            position(item, !icon);
            Style given;
            if (acceptPunct(','))
                given = style();
            // PUSHBUTTON "OK", 1, 10, 10, 50, 14, NOT WS_TABSTOP sets nothing and clears the tab
            // stop from the defaults. With no style given, the defaults stand as they are.
            item.style = given.apply(WS_CHILD | WS_VISIBLE | kind.style);
            tail(item, extended);
            return item;
        }
        if (atEnd())
            failAtEnd("dialog without END");
        fail(at, "expected a control statement or END, found '" + at.text + "'");
    }

    void controlText(platform::DialogItemTemplate& item)
    {
        // A number in place of the text refers to a resource, as in an ICON statement that names
        // its icon by id.
        if (peek().kind == TokenKind::String)
            item.title = expectString("a control text");
        else
            item.titleNumber = static_cast<WORD>(number());
    }

    void controlClass(platform::DialogItemTemplate& item)
    {
        static const std::pair<const char*, WORD> atoms[] = {
            {"BUTTON", platform::kButtonAtom},       {"EDIT", platform::kEditAtom},
            {"STATIC", platform::kStaticAtom},       {"LISTBOX", platform::kListBoxAtom},
            {"SCROLLBAR", platform::kScrollBarAtom}, {"COMBOBOX", platform::kComboBoxAtom}};
        const Token& t = peek();
        std::string name;
        if (t.kind == TokenKind::String || t.kind == TokenKind::Identifier)
            name = next().text;
        else
            fail(t, "expected a window class");
        if (t.kind == TokenKind::Identifier && pp_.macros().count(name)) {
            // A class named through a macro (WC_... "SysTabControl32").
            std::string value = pp_.expand(name);
            // The quotes come with the macro's text and are not part of the class name. The length
            // test keeps a lone quote from counting as both the opening and the closing one.
            if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
                name = value.substr(1, value.size() - 2);
        }
        // Looked up after macros are replaced, so a macro that stands for "BUTTON" also ends as
        // the atom. Other classes are stored by name.
        for (const auto& [className, atom] : atoms)
            if (platform::equalsIgnoreCase(name, className)) {
                item.classAtom = atom;
                return;
            }
        item.className = name;
    }

    // x, y and, unless optional and missing, cx, cy.
    void position(platform::DialogItemTemplate& item, bool sizeRequired)
    {
        item.x = static_cast<short>(number());
        comma();
        item.y = static_cast<short>(number());
        // Looks at the comma and the token behind it without consuming either. Unless a value
        // follows, both stay for the caller, and cx and cy keep their initial values.
        if (!sizeRequired && !(peek().kind == TokenKind::Punct && peek().text == "," &&
                               startsValue(peek(1))))
            return;
        comma();
        item.cx = static_cast<short>(number());
        comma();
        item.cy = static_cast<short>(number());
    }

    // [, exstyle [, help id]] after the style.
    void tail(platform::DialogItemTemplate& item, bool extended)
    {
        if (acceptPunct(',')) {
            item.exStyle = static_cast<DWORD>(number());
            // The help id is read for DIALOGEX only, and only after an extended style.
            if (extended && acceptPunct(','))
                item.helpId = static_cast<DWORD>(number());
        }
    }

    void parseVersionInfo(const ResourceId& name)
    {
        platform::VersionInfo info;
        // Reads up to four numbers, and a missing comma ends the list early: 1,2 fills the first
        // two and leaves the others at their initial values. A comma after the fourth is not
        // consumed.
        auto four = [&](WORD out[4]) {
            for (int i = 0; i < 4; ++i) {
                out[i] = static_cast<WORD>(number());
                if (i < 3 && !acceptPunct(','))
                    break;
            }
        };
        for (;;) {
            if (acceptWord("FILEVERSION"))
                four(info.fileVersion);
            else if (acceptWord("PRODUCTVERSION"))
                four(info.productVersion);
            else if (acceptWord("FILEFLAGSMASK"))
                info.fileFlagsMask = static_cast<DWORD>(number());
            else if (acceptWord("FILEFLAGS"))
                info.fileFlags = static_cast<DWORD>(number());
            else if (acceptWord("FILEOS"))
                info.fileOS = static_cast<DWORD>(number());
            else if (acceptWord("FILETYPE"))
                info.fileType = static_cast<DWORD>(number());
            else if (acceptWord("FILESUBTYPE"))
                info.fileSubtype = static_cast<DWORD>(number());
            else
                break;
        }
        expectWord("BEGIN");
        while (!acceptWord("END")) {
            // The loops in this block need no test for the end of the script, because expectWord()
            // throws there.
            expectWord("BLOCK");
            const Token& at = peek();
            std::string block = expectString("a block name");
            expectWord("BEGIN");
            // Block names are compared exactly, including case, unlike the keywords of the script.
            if (block == "StringFileInfo") {
                while (!acceptWord("END")) {
                    expectWord("BLOCK");
                    platform::VersionInfo::StringTable table;
                    table.language = expectString("a language and code page");
                    expectWord("BEGIN");
                    while (!acceptWord("END")) {
                        expectWord("VALUE");
                        std::string key = expectString("a value name");
                        comma();
                        std::string value = expectString("a value text");
                        // Scripts often end these values with an explicit \0; it is removed so
                        // that "1.0\0" and "1.0" give the same value. Zero bytes inside the text
                        // stay.
                        while (!value.empty() && value.back() == '\0')
                            value.pop_back();
                        table.values.emplace_back(key, value);
                    }
                    info.strings.push_back(std::move(table));
                }
            } else if (block == "VarFileInfo") {
                while (!acceptWord("END")) {
                    expectWord("VALUE");
                    // The name must be present but is not kept; what follows is taken as language
                    // and code page pairs.
                    expectString("a value name");
                    // Each turn reads one pair, so 0x409, 1252, 0x407, 1252 gives two
                    // translations.
                    while (acceptPunct(',')) {
                        WORD language = static_cast<WORD>(number());
                        comma();
                        WORD codePage = static_cast<WORD>(number());
                        info.translations.emplace_back(language, codePage);
                    }
                }
            } else {
                fail(at, "unknown version block \"" + block + "\"");
            }
        }
        add(ResourceId(RT_VERSION_ID), name, platform::encodeVersionInfo(info), language_);
    }

    // Not modified after construction; the references that peek() hands out depend on that.
    std::vector<Token> tokens_;
    size_t pos_ = 0;
    // Borrowed from compile() and needed throughout parsing to look up macros and find files.
    Preprocessor& pp_;
    std::string script_;
    // Used for resources before the first LANGUAGE statement; the value is 0x0409.
    WORD language_ = MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US);
    // Language, then string id, then text in CP1252. The sorted maps make the string blocks come
    // out in a fixed order, whatever their order in the script.
    std::map<WORD, std::map<UINT, std::string>> strings_;
    std::vector<ResourceEntry> entries_;
    // Shared by icons and cursors over the whole script, so no two images get the same number.
    WORD nextImageId_ = 1;
};

}  // namespace

ResourceCompiler::ResourceCompiler(std::vector<std::string> includeFolders)
    : includeFolders_(std::move(includeFolders))
{
}

std::vector<platform::ResourceEntry> ResourceCompiler::compile(const std::string& scriptPath)
{
    Preprocessor pp(includeFolders_);
    // Must be a named variable that lives until parsing is over: the tokens keep pointers into it,
    // and a temporary passed to tokenize() would leave them dangling.
    std::vector<SourceLine> lines = pp.run(scriptPath);
    Parser parser(tokenize(lines), pp, scriptPath);
    auto entries = parser.run();
    // Replaced only after parsing has succeeded, so a failed compilation leaves the list of the
    // previous one in place.
    dependencies_ = pp.filesRead();
    dependencies_.insert(parser.files.begin(), parser.files.end());
    return entries;
}

}  // namespace kez::rc
