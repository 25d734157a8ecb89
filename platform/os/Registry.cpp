/*
 * Keeps a registry tree in memory, backed by a single .reg text file, and serves it both through
 * the Registry functions, which take full "ROOT\sub\key" paths, and through the Win32-style Reg*
 * functions, which take handles. Both routes lock the store's mutex and hand a callback to
 * Store::withHive, which picks the file, reloads it if it changed, runs the callback on the Hive
 * and rewrites the whole file when the callback reports a modification. A handle stands for a path
 * and an access mask, not for a node, because a reload rebuilds the tree. Key and Value pointers
 * are therefore good just inside the callback that obtained them.
 */
#include "platform/os/Registry.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>

#include "platform/os/AtomicFile.h"
#include "platform/os/ByteCodec.h"
#include "platform/os/LastError.h"
#include "platform/os/Text.h"
#include "platform/os/TrustedFiles.h"

// These numbers must stay equal to the ones in kRoots: handleInfo and RegCloseKey recognise a
// predefined key by comparing its number with that table.
const HKEY HKEY_CLASSES_ROOT = reinterpret_cast<HKEY>(std::uintptr_t{0x80000000u});
const HKEY HKEY_CURRENT_USER = reinterpret_cast<HKEY>(std::uintptr_t{0x80000001u});
const HKEY HKEY_LOCAL_MACHINE = reinterpret_cast<HKEY>(std::uintptr_t{0x80000002u});
const HKEY HKEY_USERS = reinterpret_cast<HKEY>(std::uintptr_t{0x80000003u});
const HKEY HKEY_CURRENT_CONFIG = reinterpret_cast<HKEY>(std::uintptr_t{0x80000005u});

namespace platform {

namespace {

// serialize() writes this as the first line and hiveProblem() requires it. Hive::parse() does not
// check it: the line comes before the first key section and is skipped like other text there.
constexpr const char* kHeader = "Windows Registry Editor Version 5.00";

struct RootName {
    std::uintptr_t value;
    const char* name;
};
// Hive::clear() creates one root per entry and lookupRootedPath() accepts no other first part, so
// a new predefined key needs an entry here as well as a constant above.
constexpr RootName kRoots[] = {
    {0x80000000u, "HKEY_CLASSES_ROOT"},   {0x80000001u, "HKEY_CURRENT_USER"},
    {0x80000002u, "HKEY_LOCAL_MACHINE"},  {0x80000003u, "HKEY_USERS"},
    {0x80000005u, "HKEY_CURRENT_CONFIG"},
};

struct Value {
    // An empty name is the key's default value, written as @ in the file.
    std::string name;
    DWORD type = REG_NONE;
    // Strings are held with their terminating zero and numbers as four little-endian bytes, the
    // same layout that the Reg* functions exchange with callers.
    std::string data;  // raw bytes
};

struct Key {
    std::string name;
    // Kept in order of insertion, which is also the order in the file and the index order of
    // RegEnumValueA.
    std::vector<Value> values;
    // "Run" and "RUN" name the same child, while Key::name keeps the spelling used at creation.
    // Iteration is in sorted order, which fixes the index that RegEnumKeyExA uses. A parent owns
    // its children, so erasing an entry frees the subtree below it.
    std::map<std::string, std::unique_ptr<Key>, CaseInsensitiveLess> subkeys;

    // The pointer goes into the vector: adding or erasing a value afterwards can leave it
    // dangling.
    Value* findValue(std::string_view valueName)
    {
        for (auto& v : values)
            if (equalsIgnoreCase(v.name, valueName))
                return &v;
        return nullptr;
    }
    // Replacing a value keeps its position and the first spelling of its name; type and data are
    // overwritten together.
    void setValue(const std::string& valueName, DWORD type, std::string data)
    {
        if (Value* v = findValue(valueName)) {
            v->type = type;
            v->data = std::move(data);
        } else {
            values.push_back({valueName, type, std::move(data)});
        }
    }
    // The answer tells whether something was removed, and callers use it directly as their
    // modified flag.
    bool eraseValue(std::string_view valueName)
    {
        return std::erase_if(values, [&](const Value& v) {
                   return equalsIgnoreCase(v.name, valueName);
               }) != 0;
    }
    Key* child(const std::string& childName)
    {
        auto it = subkeys.find(childName);
        return it == subkeys.end() ? nullptr : it->second.get();
    }
};

// Names are stored instead of a Key pointer because another process may change the file and force
// a reload between two calls. onKey() looks the path up again on each use.
struct OpenHandle {
    std::vector<std::string> path;  // root name first
    // The mask given when the handle was opened; onKey() compares it with the rights an operation
    // needs.
    REGSAM access = 0;
};

// Empty pieces are dropped, so doubled, leading and trailing backslashes do no harm:
// HKEY_USERS\\a\b gives HKEY_USERS, a and b. An empty path gives an empty list, which callers must
// expect.
std::vector<std::string> splitKeyPath(std::string_view path)
{
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('\\', start);
        if (end == std::string_view::npos)
            end = path.size();
        if (end > start)
            parts.emplace_back(path.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

DWORD dwordOf(std::string_view bytes)
{
    // A shorter value reads as if zeros followed it; a longer one by its first four bytes.
    char padded[4] = {};
    bytes.copy(padded, sizeof padded);
    return getLE32(padded);
}

// The reverse of dwordOf(): 1 becomes the bytes 01 00 00 00.
std::string dwordBytes(DWORD value)
{
    std::string data;
    appendLE32(data, value);
    return data;
}

// Bytes 0x01 0xAB come out as 01,ab. The list is not folded, so a value written here takes one
// line however long it is.
std::string hexBytes(std::string_view bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (i)
            out += ',';
        // Where char is signed, a byte such as 0xAB would be negative and index before the start
        // of digits.
        auto b = static_cast<unsigned char>(bytes[i]);
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

bool isPlainString(std::string_view data)
{
    // A REG_SZ that is written as "text": one terminating zero and printable characters.
    if (data.empty() || data.back() != '\0')
        return false;
    // The bound leaves out the final zero. A zero further inside is below 0x20 and fails the test,
    // so such a string is written as hex and keeps its bytes. Bytes from 0x80 up pass, so UTF-8
    // text stays readable.
    for (size_t i = 0; i + 1 < data.size(); ++i) {
        auto c = static_cast<unsigned char>(data[i]);
        if (c < 0x20 || c == 0x7F)
            return false;
    }
    return true;
}

// Escapes just the two characters that parseQuoted() would otherwise misread: C:\a becomes
// "C:\\a", and reading it back gives C:\a again.
std::string quote(std::string_view text)
{
    std::string out = "\"";
    for (char c : text) {
        if (c == '\\' || c == '"')
            out += '\\';
        out += c;
    }
    out += '"';
    return out;
}

// Writes a key's section first and then recurses into its children with the longer path. A key
// without values still gets its header line, or it would be gone after the next reload.
void writeKey(std::string& out, const Key& key, const std::string& fullName)
{
    out += "\r\n[" + fullName + "]\r\n";
    for (const auto& v : key.values) {
        out += v.name.empty() ? std::string("@") : quote(v.name);
        out += '=';
        // The readable forms are used when they can reproduce the bytes exactly. A REG_SZ with a
        // line break, or a REG_DWORD that is not four bytes long, falls through to hex(type),
        // which carries any type and length.
        if (v.type == REG_SZ && isPlainString(v.data)) {
            // Drops the terminating zero, which parseValueLine() puts back. isPlainString() has
            // made sure there is one, so the size is at least 1.
            out += quote(std::string_view(v.data).substr(0, v.data.size() - 1));
        } else if (v.type == REG_DWORD && v.data.size() == 4) {
            char buffer[16];
            // The text shows the number, not the byte order: bytes 10 00 00 00 are written as
            // dword:00000010.
            std::snprintf(buffer, sizeof buffer, "dword:%08x", dwordOf(v.data));
            out += buffer;
        } else if (v.type == REG_BINARY) {
            out += "hex:" + hexBytes(v.data);
        } else {
            char buffer[16];
            std::snprintf(buffer, sizeof buffer, "hex(%x):", v.type);
            out += buffer + hexBytes(v.data);
        }
        out += "\r\n";
    }
    for (const auto& [name, child] : key.subkeys)
        writeKey(out, *child, fullName + "\\" + child->name);
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// Reads bytes of one or two hex digits separated by commas or blanks. Repeated separators add
// nothing, so "1,,2" gives two bytes. On failure bytes may hold the part already read, so callers
// must discard it.
bool parseHexList(std::string_view text, std::string& bytes)
{
    bytes.clear();
    // -1 means that no digit has been seen since the last separator, which keeps a missing byte
    // apart from a byte of value 0.
    int pending = -1;
    for (char c : text) {
        if (c == ',' || c == ' ' || c == '\t') {
            if (pending >= 0) {
                bytes += static_cast<char>(pending);
                pending = -1;
            }
            continue;
        }
        int d = hexDigit(c);
        if (d < 0)
            return false;
        pending = pending < 0 ? d : ((pending << 4) | d);
        // Catches digits that run together: "100" reaches 0x100 and the whole list is refused.
        if (pending > 0xFF)
            return false;
    }
    // The last byte has no separator after it to store it.
    if (pending >= 0)
        bytes += static_cast<char>(pending);
    return true;
}

// Reads a quoted text starting at text[pos] == '"'; pos ends after the closing quote.
bool parseQuoted(std::string_view text, size_t& pos, std::string& out)
{
    out.clear();
    if (pos >= text.size() || text[pos] != '"')
        return false;
    for (++pos; pos < text.size(); ++pos) {
        char c = text[pos];
        if (c == '\\' && pos + 1 < text.size()) {
            out += text[++pos];
        } else if (c == '"') {
            ++pos;
            return true;
        } else {
            out += c;
        }
    }
    // The text ended before a closing quote; out holds what was read, but the value counts as
    // malformed.
    return false;
}

// The tree itself, without files or locks: Store supplies both. The roots come into being through
// clear() or parse(); until one of them has run, find() and create() return null for every path.
class Hive {
public:
    Key* root(std::string_view name)
    {
        for (auto& [rootName, key] : roots_)
            if (equalsIgnoreCase(rootName, name))
                return key.get();
        return nullptr;
    }

    // Creates nothing and gives null as soon as one part is missing. The root is compared without
    // regard to case, and so are the keys below it.
    Key* find(const std::vector<std::string>& path)
    {
        if (path.empty())
            return nullptr;
        Key* key = root(path[0]);
        for (size_t i = 1; key && i < path.size(); ++i)
            key = key->child(path[i]);
        return key;
    }

    // Walks down the path and adds the keys that are missing. created becomes true when at least
    // one was added, be it the last or one on the way. Roots are not added: an unknown first part
    // gives null.
    Key* create(const std::vector<std::string>& path, bool& created)
    {
        created = false;
        Key* key = path.empty() ? nullptr : root(path[0]);
        if (!key)
            return nullptr;
        for (size_t i = 1; i < path.size(); ++i) {
            Key* next = key->child(path[i]);
            if (!next) {
                auto fresh = std::make_unique<Key>();
                fresh->name = path[i];
                // Taken before the move below, after which fresh no longer points to the key.
                next = fresh.get();
                key->subkeys.emplace(path[i], std::move(fresh));
                created = true;
            }
            key = next;
        }
        return key;
    }

    // Leaves the predefined roots in place but empty, so paths have something to start from. Every
    // Key pointer handed out earlier becomes invalid.
    void clear()
    {
        roots_.clear();
        for (const auto& r : kRoots) {
            auto key = std::make_unique<Key>();
            key->name = r.name;
            roots_.emplace_back(r.name, std::move(key));
        }
    }

    // Replaces the whole tree by what the text describes. It works in two passes, first joining
    // continued lines and then reading sections and values. Lines it cannot make sense of are
    // skipped, so a damaged value does not cost the rest of the hive.
    void parse(std::string_view text)
    {
        clear();
        // Join continuation lines (a trailing backslash after hex data).
        std::vector<std::string> lines;
        std::string pendingLine;
        size_t pos = 0;
        while (pos < text.size()) {
            size_t end = text.find('\n', pos);
            if (end == std::string_view::npos)
                end = text.size();
            std::string line(text.substr(pos, end - pos));
            pos = end + 1;
            // Line ends may be \r\n, as written here, or a bare \n from a text editor.
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            std::string_view trimmed = trim(line);
            if (!pendingLine.empty()) {
                pendingLine += std::string(trimmed);
            } else {
                pendingLine = line;
            }
            // Requiring =hex keeps other lines that happen to end in a backslash from swallowing
            // the line after them. The test also matches the typed form, =hex(7): for example.
            if (!pendingLine.empty() && pendingLine.back() == '\\' &&
                pendingLine.find("=hex") != std::string::npos) {
                pendingLine.pop_back();
                continue;
            }
            lines.push_back(std::move(pendingLine));
            // A moved-from string has no guaranteed content, and the next round depends on this
            // being empty.
            pendingLine.clear();
        }
        // The text ended in the middle of a continued value; what there is of it is still read.
        if (!pendingLine.empty())
            lines.push_back(pendingLine);

        Key* current = nullptr;
        for (const auto& rawLine : lines) {
            std::string_view line = trim(rawLine);
            if (line.empty() || line[0] == ';')
                continue;
            if (line.front() == '[' && line.back() == ']') {
                std::string_view name = line.substr(1, line.size() - 2);
                // [-ROOT\key] is the .reg notation for deleting a key with everything below it.
                bool remove = !name.empty() && name[0] == '-';
                if (remove) {
                    eraseKey(splitKeyPath(name.substr(1)));
                    // Value lines after a deletion belong to no key and are dropped until the next
                    // section starts.
                    current = nullptr;
                } else {
                    bool created = false;
                    // Null for an unknown root, in which case the values of that section are
                    // skipped too.
                    current = create(splitKeyPath(name), created);
                }
                continue;
            }
            if (!current)
                continue;
            parseValueLine(line, *current);
        }
    }

    // Removes the key together with its subtree. A path of one part is a root and is left alone; a
    // key or parent that does not exist is no error. Callers that must report a missing key look
    // for it first.
    void eraseKey(const std::vector<std::string>& path)
    {
        if (path.size() < 2)
            return;
        std::vector<std::string> parentPath(path.begin(), path.end() - 1);
        if (Key* parent = find(parentPath))
            parent->subkeys.erase(path.back());
    }

    // Gives the full file text, roots in the order of kRoots and with \r\n line ends. An empty
    // tree gives the header line alone, which hiveProblem() accepts.
    std::string serialize() const
    {
        std::string out = kHeader;
        out += "\r\n";
        for (const auto& [name, key] : roots_) {
            if (key->values.empty() && key->subkeys.empty())
                continue;
            // A root gets a section of its own when it has values to put there; otherwise its
            // children are written directly, without an empty root section.
            if (!key->values.empty())
                writeKey(out, *key, name);
            else
                for (const auto& [childName, child] : key->subkeys)
                    writeKey(out, *child, name + "\\" + child->name);
        }
        return out;
    }

private:
    // Expects a trimmed, non-empty line. The value is built aside and stored in the last step, so
    // a malformed line leaves the key as it was. When a name occurs twice, the later line wins.
    static void parseValueLine(std::string_view line, Key& key)
    {
        std::string name;
        size_t pos = 0;
        if (line[0] == '@') {
            pos = 1;
        } else if (!parseQuoted(line, pos, name)) {
            return;
        }
        while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t'))
            ++pos;
        if (pos >= line.size() || line[pos] != '=')
            return;
        std::string_view rest = trim(line.substr(pos + 1));
        Value value;
        value.name = name;
        // "name"=- is the .reg notation for deleting a value.
        if (rest == "-") {
            key.eraseValue(name);
            return;
        }
        if (!rest.empty() && rest[0] == '"') {
            size_t p = 0;
            std::string text;
            if (!parseQuoted(rest, p, text))
                return;
            value.type = REG_SZ;
            value.data = text + '\0';
        } else if (startsWithIgnoreCase(rest, "dword:")) {
            // Copied because strtoul needs a terminating zero, which a view into the line does not
            // have.
            std::string digits(rest.substr(6));
            char* end = nullptr;
            unsigned long d = std::strtoul(digits.c_str(), &end, 16);
            // The digits must reach to the end of the line: dword:12zz is dropped instead of being
            // read as 0x12.
            if (digits.empty() || *end != '\0')
                return;
            value.type = REG_DWORD;
            value.data = dwordBytes(static_cast<DWORD>(d));
        } else if (startsWithIgnoreCase(rest, "hex:")) {
            value.type = REG_BINARY;
            if (!parseHexList(rest.substr(4), value.data))
                return;
        } else if (startsWithIgnoreCase(rest, "hex(")) {
            // For hex(2):41,00 the bracket is found at 5, so the type text is the one character
            // from 4, and the bytes start at 7. The type is hexadecimal, as writeKey() prints it.
            size_t close = rest.find("):");
            if (close == std::string_view::npos)
                return;
            std::string typeText(rest.substr(4, close - 4));
            char* end = nullptr;
            value.type = static_cast<DWORD>(std::strtoul(typeText.c_str(), &end, 16));
            if (typeText.empty() || *end != '\0' ||
                !parseHexList(rest.substr(close + 2), value.data))
                return;
        } else {
            return;
        }
        key.setValue(name, value.type, std::move(value.data));
    }

    // A list and not a map, so that the roots are written in the order of kRoots.
    std::vector<std::pair<std::string, std::unique_ptr<Key>>> roots_;
};

// Why a hive may not be used: one that exists must pass the trust rule for settings; a new one
// is written only into a folder that does. Empty when it may.
std::string hiveDistrust(const std::string& path, bool forWriting)
{
    // lstat looks at the entry itself, so a symbolic link counts as existing even when its target
    // does not.
    struct stat entry {};
    std::string judged = path;
    if (::lstat(path.c_str(), &entry) != 0) {
        if (!forWriting)
            return {};  // a missing hive reads as an empty one
        // The nearest folder above that exists: the new hive and its folders go there.
        do {
            // With /home/u/cfg/registry.reg and just /home/u present, judged goes to /home/u/cfg
            // and then to /home/u, where the loop stops. A path without a slash ends at "." and an
            // absolute one at "/", so the loop comes to an end even if nothing else exists.
            const auto slash = judged.rfind('/');
            judged = slash == std::string::npos ? "." : slash == 0 ? "/" : judged.substr(0, slash);
        } while (judged.size() > 1 && judged != "." && ::lstat(judged.c_str(), &entry) != 0);
    }
    std::string reason = untrustedReason(judged, FileUse::Settings);
    return reason.empty() ? reason : "the registry hive " + path + " is not read: " + reason;
}

// The process's view of the hive file: read again when the file changes (FileVersion), written
// through on every change.
class Store {
public:
    // Guards the handle table as well as the hive. withHive() does not lock it, so the caller has
    // to hold it. It is not recursive: a callback that calls a locking Registry or Reg* function
    // would block on itself.
    std::mutex mutex;

    // Runs fn on the current hive under the file lock; when fn answers true the hive is saved.
    // A reader whose copy is still the file's takes no lock: files are replaced whole, so there
    // is nothing it could read half-written.
    // A hive that users the program may not take settings from could change is neither read nor
    // written (ERROR_ACCESS_DENIED), whatever the program, and the process is told why once.
    template <class Fn>
    LONG withHive(bool forWriting, Fn&& fn)
    {
        // Asked for on each call, so a change of KEZ_REGISTRY takes effect at once. The remembered
        // version belongs to the old file and has to go with it.
        std::string path = Registry::hivePath();
        if (path != path_) {
            path_ = path;
            version_.forget();
        }
        if (!forWriting && version_.current(path_)) {
            // A reader's modified flag is ignored; this gives the callback something to refer to.
            bool unused = false;
            return fn(hive_, unused);
        }
        if (std::string refusal = hiveDistrust(path_, forWriting); !refusal.empty()) {
            // Drops the copy in memory too, so that no later call is answered from it and the next
            // one judges the file anew.
            version_.forget();
            hive_.clear();
            reportRefusal(refusal);
            return ERROR_ACCESS_DENIED;
        }
        // The lock file lies beside the hive, so the folder has to exist before the lock can be
        // taken.
        if (forWriting)
            ensureFolder(path);
        // A separate file carries the lock because the hive is replaced as a whole on saving, and
        // a lock on the old file would not hold back someone opening the new one. A writer keeps
        // it exclusively from reading to saving, so changes made by two processes do not overwrite
        // each other.
        FileLock lock(path + ".lock",
                      forWriting ? FileLock::Mode::Exclusive : FileLock::Mode::Shared);
        // A reader goes on without the lock, for instance where the lock file cannot be created. A
        // writer must not, since it could lose another process's change.
        if (!lock.locked() && forWriting)
            return ERROR_CANTWRITE;
        // Must come after the lock: the callback then works on the newest content, and the save
        // keeps what others wrote before.
        refresh();
        bool modified = false;
        LONG result = fn(hive_, modified);
        // The callback's result is not consulted here, so a callback that fails has to leave
        // modified false.
        if (forWriting && modified) {
            // The hive in memory is what was written, but the file is read again before it is
            // trusted: its stamp is too recent to tell it from a change made in the same tick.
            version_.forget();
            // If this fails, the tree in memory holds a change that the file lacks. Because the
            // version was forgotten above, the next call reads the file again and the change
            // disappears.
            if (!writeFileAtomically(path_, hive_.serialize()))
                return ERROR_CANTWRITE;
        }
        return result;
    }

    // Holds handles opened by RegOpenKeyExA and RegCreateKeyExA until RegCloseKey removes them;
    // the predefined keys are not in here.
    std::unordered_map<std::uintptr_t, OpenHandle> handles;
    // Grows by 4 with each handle (0x1000, 0x1004, ...) and is not lowered on closing, so a stale
    // handle is reported as invalid and does not come to name another key.
    std::uintptr_t nextHandle = 0x1000;

private:
    void reportRefusal(const std::string& refusal)
    {
        // insert() tells whether the text is new, so the same refusal is printed once per process,
        // while a different reason or path is printed again.
        if (reported_.insert(refusal).second)
            std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, refusal.c_str());
    }

    static void ensureFolder(const std::string& path)
    {
        // Without a slash, or with just the leading one, there is no folder to create.
        auto slash = path.rfind('/');
        if (slash != std::string::npos && slash != 0)
            makeFolders(path.substr(0, slash));
    }

    // Does nothing while the copy in memory is current. Otherwise the tree is replaced, by the
    // parsed file or by empty roots if there is nothing to read.
    void refresh()
    {
        if (version_.current(path_))
            return;
        std::string text;
        if (version_.read(path_, text))
            hive_.parse(text);
        else
            hive_.clear();
    }

    std::string path_;
    FileVersion version_;
    Hive hive_;
    std::set<std::string> reported_;
};

Store& store()
{
    // Built on first use, so calls from other files' static initialisers find it ready. The
    // language makes this construction thread-safe.
    static Store s;
    return s;
}

// Predefined keys are answered from kRoots with full access and need no entry in the table. The
// result is a copy, so it stays usable if the handle is closed afterwards.
std::optional<OpenHandle> handleInfo(HKEY key)
{
    auto value = reinterpret_cast<std::uintptr_t>(key);
    for (const auto& r : kRoots)
        if (r.value == value)
            return OpenHandle{{r.name}, KEY_ALL_ACCESS};
    auto& s = store();
    auto it = s.handles.find(value);
    if (it == s.handles.end())
        return std::nullopt;
    return it->second;
}

// Expects the caller to hold store().mutex, since it changes the handle table.
HKEY newHandle(OpenHandle info)
{
    auto& s = store();
    std::uintptr_t value = s.nextHandle;
    s.nextHandle += 4;
    s.handles.emplace(value, std::move(info));
    return reinterpret_cast<HKEY>(value);
}

// A null or empty subKey gives the base path itself, so an operation then applies to the handle's
// own key.
std::vector<std::string> joinPath(const std::vector<std::string>& base, const char* subKey)
{
    std::vector<std::string> path = base;
    if (subKey)
        for (auto& part : splitKeyPath(subKey))
            path.push_back(std::move(part));
    return path;
}

// Checks the root name alone and needs no lock; whether the key exists is for the hive to say. The
// path keeps the caller's spelling.
bool lookupRootedPath(const std::string& keyPath, std::vector<std::string>& path)
{
    path = splitKeyPath(keyPath);
    if (path.empty())
        return false;
    for (const auto& r : kRoots)
        if (equalsIgnoreCase(path[0], r.name))
            return true;
    return false;
}

// Runs fn(hive, path, modified) on a "ROOT\sub\key" path under the store's locks.
template <class Fn>
LONG onRootedPath(const std::string& keyPath, bool forWriting, Fn&& fn)
{
    std::vector<std::string> path;
    // An unknown root is refused before a lock is taken or a file touched.
    if (!lookupRootedPath(keyPath, path))
        return ERROR_BADKEY;
    auto& s = store();
    std::lock_guard lock(s.mutex);
    return s.withHive(forWriting,
                      [&](Hive& hive, bool& modified) { return fn(hive, path, modified); });
}

bool writeValue(const std::string& keyPath, const std::string& name, DWORD type,
                std::string data)
{
    // Missing keys on the way are created. True means that the change was also saved, because
    // withHive() turns a failed save into an error. Moving data out is fine since the callback
    // runs at most once per call.
    return onRootedPath(keyPath, true, [&](Hive& hive, const auto& path, bool& modified) {
               bool created = false;
               Key* key = hive.create(path, created);
               if (!key)
                   return ERROR_BADKEY;
               key->setValue(name, type, std::move(data));
               modified = true;
               return ERROR_SUCCESS;
           }) == ERROR_SUCCESS;
}

}  // namespace

std::string Registry::hivePath()
{
    // A variable that is set but empty counts as not set.
    if (const char* env = std::getenv("KEZ_REGISTRY"); env && *env)
        return env;
    return defaultConfigFolder() + "/registry.reg";
}

std::optional<std::string> Registry::hiveProblem()
{
    // Works on the file directly and leaves the store's copy alone. Unlike withHive(), for which a
    // missing hive is an empty one, it reports a missing file as a problem.
    const std::string path = hivePath();
    // Looked at before it is opened: a FIFO in the hive's place would hold the program until
    // someone wrote to it.
    struct stat entry {};
    if (::stat(path.c_str(), &entry) != 0) {
        const bool missing = errno == ENOENT;
        return "the registry hive " + path +
               (missing ? " does not exist (KEZ_REGISTRY names the hive)"
                        : " cannot be read: " + std::string(std::strerror(errno)));
    }
    if (!S_ISREG(entry.st_mode))
        return "the registry hive " + path + " cannot be read: it is not a regular file";
    // One that users the program may not take settings from could change is not read at all
    // (the libraries it names are held to the stricter rule for code when they are loaded).
    if (std::string refusal = hiveDistrust(path, false); !refusal.empty())
        return refusal;
    // Every hive written here starts with the header line and ends with a line end; a file that
    // does not, or holds a NUL, is cut short or no hive, and would read as an empty one.
    std::string text;
    if (!readWholeFile(path, text))
        return "the registry hive " + path + " cannot be read: " + std::strerror(errno);
    // A file of zero length is accepted as a hive without keys.
    if (text.empty())
        return std::nullopt;
    std::string_view body = text;
    // Skips a UTF-8 byte order mark, which some editors put in front of the text.
    if (body.starts_with("\xEF\xBB\xBF"))
        body.remove_prefix(3);
    // The header test comes first for a reason: back() must not be called on an empty view, and a
    // text consisting of just the byte order mark is rejected before that.
    if (!body.starts_with(kHeader) || body.back() != '\n' ||
        body.find('\0') != std::string_view::npos)
        return "the registry hive " + path + " is damaged: it is cut short or is no hive";
    return std::nullopt;
}

std::optional<std::string> Registry::readString(const std::string& keyPath,
                                                const std::string& name)
{
    // Stays empty when the key or value is missing, has another type, or the hive is refused; the
    // caller cannot tell these apart. The text is cut at its first zero, or taken whole if there
    // is none. REG_EXPAND_SZ is returned with its %NAME% parts unexpanded.
    std::optional<std::string> result;
    onRootedPath(keyPath, false, [&](Hive& hive, const auto& path, bool&) {
        if (Key* key = hive.find(path))
            if (Value* v = key->findValue(name);
                v && (v->type == REG_SZ || v->type == REG_EXPAND_SZ))
                result = v->data.substr(0, v->data.find('\0'));
        return ERROR_SUCCESS;
    });
    return result;
}

std::optional<DWORD> Registry::readDword(const std::string& keyPath, const std::string& name)
{
    std::optional<DWORD> result;
    onRootedPath(keyPath, false, [&](Hive& hive, const auto& path, bool&) {
        // Data of another length gives no result; the padding in dwordOf() plays no part here.
        if (Key* key = hive.find(path))
            if (Value* v = key->findValue(name); v && v->type == REG_DWORD && v->data.size() == 4)
                result = dwordOf(v->data);
        return ERROR_SUCCESS;
    });
    return result;
}

bool Registry::writeString(const std::string& keyPath, const std::string& name,
                           const std::string& value)
{
    // The zero belongs to the stored data of a string. It lets writeKey() use the quoted form.
    return writeValue(keyPath, name, REG_SZ, value + '\0');
}

bool Registry::writeDword(const std::string& keyPath, const std::string& name, DWORD value)
{
    return writeValue(keyPath, name, REG_DWORD, dwordBytes(value));
}

bool Registry::updateString(
    const std::string& keyPath, const std::string& name,
    const std::function<std::optional<std::string>(const std::optional<std::string>&)>& change)
{
    // Reading, changing and saving happen under one exclusive lock, so no other process that takes
    // the lock can write in between. change() runs with the store's mutex held and must not call
    // back into the registry.
    return onRootedPath(keyPath, true, [&](Hive& hive, const auto& path, bool& modified) {
               std::optional<std::string> current;
               if (Key* key = hive.find(path))
                   if (Value* v = key->findValue(name);
                       v && (v->type == REG_SZ || v->type == REG_EXPAND_SZ))
                       current = v->data.substr(0, v->data.find('\0'));
               std::optional<std::string> next = change(current);
               // No new text means leave things as they are: the file is not rewritten, a missing
               // key is not created, and the call succeeds.
               if (!next)
                   return ERROR_SUCCESS;
               bool created = false;
               Key* key = hive.create(path, created);
               if (!key)
                   return ERROR_BADKEY;
               // The value ends up as REG_SZ even if it was REG_EXPAND_SZ before.
               key->setValue(name, REG_SZ, *next + '\0');
               modified = true;
               return ERROR_SUCCESS;
           }) == ERROR_SUCCESS;
}

bool Registry::deleteValue(const std::string& keyPath, const std::string& name)
{
    return onRootedPath(keyPath, true, [&](Hive& hive, const auto& path, bool& modified) {
               Key* key = hive.find(path);
               if (!key)
                   return ERROR_FILE_NOT_FOUND;
               // A value that was not there gives false and leaves the file untouched.
               modified = key->eraseValue(name);
               return modified ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
           }) == ERROR_SUCCESS;
}

bool Registry::deleteTree(const std::string& keyPath)
{
    return onRootedPath(keyPath, true, [&](Hive& hive, const auto& path, bool& modified) {
               // A path of one part is a predefined root, which cannot be deleted.
               if (path.size() < 2 || !hive.find(path))
                   return ERROR_FILE_NOT_FOUND;
               hive.eraseKey(path);
               modified = true;
               return ERROR_SUCCESS;
           }) == ERROR_SUCCESS;
}

std::vector<std::string> Registry::subKeys(const std::string& keyPath)
{
    std::vector<std::string> names;
    onRootedPath(keyPath, false, [&](Hive& hive, const auto& path, bool&) {
        // Gives the spelling used when the key was created, in the map's sorted order. A missing
        // key gives an empty list, just like a key without children.
        if (Key* key = hive.find(path))
            for (const auto& [name, child] : key->subkeys)
                names.push_back(child->name);
        return ERROR_SUCCESS;
    });
    return names;
}

bool Registry::apply(const std::vector<RegistryEdit>& edits)
{
    // All paths are checked before the first edit, so one bad root means that nothing is changed.
    // The edits then run in order on the same tree and are saved with a single write, so others
    // see the file before or after the batch and not in between.
    std::vector<std::vector<std::string>> paths(edits.size());
    for (size_t i = 0; i < edits.size(); ++i)
        if (!lookupRootedPath(edits[i].key, paths[i]))
            return false;
    auto& s = store();
    std::lock_guard lock(s.mutex);
    return s.withHive(true, [&](Hive& hive, bool& modified) {
               for (size_t i = 0; i < edits.size(); ++i) {
                   const RegistryEdit& edit = edits[i];
                   const auto& path = paths[i];
                   bool created = false;
                   switch (edit.kind) {
                   case RegistryEdit::Kind::CreateKey:
                       hive.create(path, created);
                       // Combined with |= so that an edit without effect does not erase the record
                       // of an earlier one that changed something.
                       modified |= created;
                       break;
                   case RegistryEdit::Kind::SetValue:
                       // create() has a root to start from here, because the paths were checked
                       // above.
                       hive.create(path, created)->setValue(edit.name, edit.type, edit.data);
                       modified = true;
                       break;
                   case RegistryEdit::Kind::DeleteValue:
                       if (Key* key = hive.find(path))
                           modified |= key->eraseValue(edit.name);
                       break;
                   case RegistryEdit::Kind::DeleteKey:
                   case RegistryEdit::Kind::DeleteTree:
                       // DeleteKey takes a key just when it has no subkeys, DeleteTree takes it
                       // with them. A missing key, a root, or a DeleteKey on a key with children
                       // is passed over without failing the batch.
                       if (Key* key = hive.find(path);
                           key && path.size() >= 2 &&
                           (edit.kind == RegistryEdit::Kind::DeleteTree || key->subkeys.empty())) {
                           hive.eraseKey(path);
                           modified = true;
                       }
                       break;
                   }
               }
               return ERROR_SUCCESS;
           }) == ERROR_SUCCESS;
}

std::string Registry::exportText()
{
    auto& s = store();
    std::lock_guard lock(s.mutex);
    std::string text;
    // The text is produced from the tree, so comments and unreadable lines of the file are not in
    // it. A refused hive gives an empty string, an empty hive the header line.
    s.withHive(false, [&](Hive& hive, bool&) {
        text = hive.serialize();
        return ERROR_SUCCESS;
    });
    return text;
}

}  // namespace platform

using platform::Hive;
using platform::Key;
using platform::Value;

namespace {

// Runs an operation on the key that a handle (and an optional subkey) names.
template <class Fn>
LONG onKey(HKEY handle, REGSAM needed, bool forWriting, Fn&& fn)
{
    auto& s = platform::store();
    std::lock_guard lock(s.mutex);
    auto info = platform::handleInfo(handle);
    if (!info)
        return ERROR_INVALID_HANDLE;
    // With needed equal to 0 this holds for every handle; such callers do their own checks in the
    // callback.
    if ((info->access & needed) != needed)
        return ERROR_ACCESS_DENIED;
    return s.withHive(forWriting, [&](Hive& hive, bool& modified) -> LONG {
        // The key may have been deleted since the handle was opened, through another handle or by
        // another process. The handle then stays in the table and gives ERROR_KEY_DELETED until it
        // is closed or the key is created again.
        Key* key = hive.find(info->path);
        if (!key)
            return ERROR_KEY_DELETED;
        return fn(hive, *key, info->path, modified);
    });
}

DWORD byteCount(const std::string& s) { return static_cast<DWORD>(s.size()); }

// The caller's buffer rules of RegQueryValueEx and RegEnumValue: a null buffer asks for the size,
// a short one gets ERROR_MORE_DATA and the size needed.
LONG copyValueData(const Value& v, BYTE* data, DWORD* dataSize)
{
    // Without a size there is nothing to report. Both callers have already refused a buffer that
    // comes without one.
    if (!dataSize)
        return ERROR_SUCCESS;
    DWORD needed = byteCount(v.data);
    // With 6 bytes of data and a buffer of 4, the size becomes 6 and nothing is copied, so the
    // caller can allocate and ask again.
    if (data && *dataSize < needed) {
        *dataSize = needed;
        return ERROR_MORE_DATA;
    }
    if (data)
        std::memcpy(data, v.data.data(), needed);
    *dataSize = needed;
    return ERROR_SUCCESS;
}

LONG deleteKey(HKEY key, const char* subKey, bool wholeTree)
{
    return onKey(key, 0, true, [&](Hive& hive, Key&, const auto& path, bool& modified) -> LONG {
        auto target = platform::joinPath(path, subKey);
        Key* victim = hive.find(target);
        if (!victim)
            return ERROR_FILE_NOT_FOUND;
        // One part means a predefined root, which eraseKey() would leave in place without a word.
        if (target.size() < 2)
            return ERROR_ACCESS_DENIED;
        // RegDeleteKeyA refuses a key that still has subkeys; RegDeleteTreeA removes it with them.
        if (!wholeTree && !victim->subkeys.empty())
            return ERROR_ACCESS_DENIED;
        hive.eraseKey(target);
        modified = true;
        return ERROR_SUCCESS;
    });
}

}  // namespace

LONG RegOpenKeyExA(HKEY key, const char* subKey, DWORD, REGSAM access, HKEY* result)
{
    if (!result)
        return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    // Filled in by the callback and used after it, when the handle is made. The result stays null
    // on failure.
    std::vector<std::string> target;
    LONG rc = onKey(key, 0, false, [&](Hive& hive, Key&, const auto& path, bool&) -> LONG {
        target = platform::joinPath(path, subKey);
        return hive.find(target) ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
    });
    if (rc == ERROR_SUCCESS) {
        // onKey() has released the mutex on returning, so it has to be taken again for the handle
        // table. The key may vanish in between, which later calls on the handle report as
        // ERROR_KEY_DELETED.
        std::lock_guard lock(platform::store().mutex);
        *result = platform::newHandle({target, access});
    }
    return rc;
}

LONG RegOpenKeyA(HKEY key, const char* subKey, HKEY* result)
{
    return RegOpenKeyExA(key, subKey, 0, KEY_ALL_ACCESS, result);
}

LONG RegCreateKeyExA(HKEY key, const char* subKey, DWORD, char*, DWORD, REGSAM access,
                     const SECURITY_ATTRIBUTES*, HKEY* result, DWORD* disposition)
{
    if (!result || !subKey)
        return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    std::vector<std::string> target;
    bool created = false;
    // Runs as a writer even if the key turns out to exist, so that looking and creating happen
    // under one exclusive lock and created tells the truth.
    LONG rc = onKey(key, 0, true, [&](Hive& hive, Key&, const auto& path, bool& modified) -> LONG {
        target = platform::joinPath(path, subKey);
        // modified stays false, so opening an existing key does not rewrite the file.
        if (hive.find(target))
            return ERROR_SUCCESS;
        // The right to create subkeys is asked for just when something has to be created.
        auto info = platform::handleInfo(key);
        if (info && !(info->access & KEY_CREATE_SUB_KEY))
            return ERROR_ACCESS_DENIED;
        if (!hive.create(target, created))
            return ERROR_BADKEY;
        modified = created;
        return ERROR_SUCCESS;
    });
    if (rc == ERROR_SUCCESS) {
        std::lock_guard lock(platform::store().mutex);
        *result = platform::newHandle({target, access});
        if (disposition)
            *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    }
    return rc;
}

LONG RegCreateKeyA(HKEY key, const char* subKey, HKEY* result)
{
    // RegCreateKeyExA refuses a null subKey, so it is passed on as "", which names the handle's
    // own key.
    return RegCreateKeyExA(key, subKey ? subKey : "", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                           result, nullptr);
}

LONG RegCloseKey(HKEY key)
{
    auto value = reinterpret_cast<std::uintptr_t>(key);
    // Closing a predefined key succeeds and does nothing; it remains usable.
    for (const auto& r : platform::kRoots)
        if (r.value == value)
            return ERROR_SUCCESS;
    auto& s = platform::store();
    std::lock_guard lock(s.mutex);
    return s.handles.erase(value) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

LONG RegQueryValueExA(HKEY key, const char* name, DWORD*, DWORD* type, BYTE* data,
                      DWORD* dataSize)
{
    if (data && !dataSize)
        return ERROR_INVALID_PARAMETER;
    return onKey(key, KEY_QUERY_VALUE, false, [&](Hive&, Key& k, const auto&, bool&) -> LONG {
        Value* v = k.findValue(name ? name : "");
        if (!v)
            return ERROR_FILE_NOT_FOUND;
        // Set before the data is copied, so the caller learns the type even when the buffer is too
        // short. A null name asks for the default value.
        if (type)
            *type = v->type;
        return copyValueData(*v, data, dataSize);
    });
}

LONG RegSetValueExA(HKEY key, const char* name, DWORD, DWORD type, const BYTE* data,
                    DWORD dataSize)
{
    if (!data && dataSize)
        return ERROR_INVALID_PARAMETER;
    return onKey(key, KEY_SET_VALUE, true, [&](Hive&, Key& k, const auto&, bool& modified) -> LONG {
        // The bytes are stored as given; a terminating zero is there if dataSize includes it. Null
        // data with size 0 stores an empty value.
        k.setValue(name ? name : "", type,
                   std::string(reinterpret_cast<const char*>(data), data ? dataSize : 0));
        modified = true;
        return ERROR_SUCCESS;
    });
}

LONG RegDeleteValueA(HKEY key, const char* name)
{
    return onKey(key, KEY_SET_VALUE, true, [&](Hive&, Key& k, const auto&, bool& modified) -> LONG {
        modified = k.eraseValue(name ? name : "");
        return modified ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
    });
}

LONG RegDeleteKeyA(HKEY key, const char* subKey)
{
    // Refused because an empty name would mean the handle's own key.
    if (!subKey || !*subKey)
        return ERROR_INVALID_PARAMETER;
    return deleteKey(key, subKey, false);
}

LONG RegDeleteTreeA(HKEY key, const char* subKey) { return deleteKey(key, subKey, true); }

LONG RegEnumKeyExA(HKEY key, DWORD index, char* name, DWORD* nameLength, DWORD*, char* keyClass,
                   DWORD* classLength, FILETIME* lastWrite)
{
    if (!name || !nameLength)
        return ERROR_INVALID_PARAMETER;
    return onKey(key, KEY_ENUMERATE_SUB_KEYS, false,
                 [&](Hive&, Key& k, const auto&, bool&) -> LONG {
                     if (index >= k.subkeys.size())
                         return ERROR_NO_MORE_ITEMS;
                     // The index counts in the map's sorted order. Deleting or adding keys between
                     // calls shifts it, so a loop that deletes as it goes can skip a key unless it
                     // starts again or counts down.
                     auto it = k.subkeys.begin();
                     std::advance(it, index);
                     const std::string& childName = it->second->name;
                     // The buffer needs room for the terminating zero: "abc" fails with a length
                     // of 3 and fits with 4. On success the length comes back as 3, without the
                     // zero.
                     if (*nameLength <= childName.size())
                         return ERROR_MORE_DATA;
                     std::memcpy(name, childName.c_str(), childName.size() + 1);
                     *nameLength = byteCount(childName);
                     if (keyClass && classLength && *classLength)
                         keyClass[0] = '\0';
                     if (classLength)
                         *classLength = 0;
                     // The hive stores neither class names nor times, so both are reported as
                     // empty.
                     if (lastWrite)
                         *lastWrite = {};
                     return ERROR_SUCCESS;
                 });
}

LONG RegEnumValueA(HKEY key, DWORD index, char* name, DWORD* nameLength, DWORD*, DWORD* type,
                   BYTE* data, DWORD* dataSize)
{
    if (!name || !nameLength || (data && !dataSize))
        return ERROR_INVALID_PARAMETER;
    return onKey(key, KEY_QUERY_VALUE, false, [&](Hive&, Key& k, const auto&, bool&) -> LONG {
        if (index >= k.values.size())
            return ERROR_NO_MORE_ITEMS;
        const Value& v = k.values[index];
        // The same rule as for key names: the length passed in counts the zero, the one handed
        // back does not.
        if (*nameLength <= v.name.size())
            return ERROR_MORE_DATA;
        std::memcpy(name, v.name.c_str(), v.name.size() + 1);
        *nameLength = byteCount(v.name);
        if (type)
            *type = v.type;
        // Name, name length and type have been filled in by now, so they are valid even when this
        // reports ERROR_MORE_DATA.
        return copyValueData(v, data, dataSize);
    });
}

LONG RegQueryInfoKeyA(HKEY key, char* keyClass, DWORD* classLength, DWORD*, DWORD* subKeys,
                      DWORD* maxSubKeyLength, DWORD* maxClassLength, DWORD* values,
                      DWORD* maxValueNameLength, DWORD* maxValueLength, DWORD*,
                      FILETIME* lastWrite)
{
    return onKey(key, KEY_QUERY_VALUE, false, [&](Hive&, Key& k, const auto&, bool&) -> LONG {
        if (keyClass && classLength && *classLength)
            keyClass[0] = '\0';
        if (classLength)
            *classLength = 0;
        if (subKeys)
            *subKeys = static_cast<DWORD>(k.subkeys.size());
        // Name lengths leave out the terminating zero, so a caller sizing a buffer for
        // RegEnumKeyExA or RegEnumValueA has to add one. The data length below counts the stored
        // bytes, including a string's zero.
        if (maxSubKeyLength) {
            DWORD m = 0;
            for (const auto& [n, child] : k.subkeys)
                m = std::max(m, byteCount(child->name));
            *maxSubKeyLength = m;
        }
        if (maxClassLength)
            *maxClassLength = 0;
        if (values)
            *values = static_cast<DWORD>(k.values.size());
        DWORD maxName = 0, maxData = 0;
        for (const auto& v : k.values) {
            maxName = std::max(maxName, byteCount(v.name));
            maxData = std::max(maxData, byteCount(v.data));
        }
        if (maxValueNameLength)
            *maxValueNameLength = maxName;
        if (maxValueLength)
            *maxValueLength = maxData;
        if (lastWrite)
            *lastWrite = {};
        return ERROR_SUCCESS;
    });
}

LONG RegFlushKey(HKEY key)
{
    // There is nothing left to write, since withHive() saves a change before the call that made it
    // returns. Just the handle is checked.
    return platform::handleInfo(key) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}
