#include "platform/os/Profile.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>

#include "platform/os/AtomicFile.h"
#include "platform/os/LastError.h"
#include "platform/os/Paths.h"
#include "platform/os/Text.h"

namespace platform {

namespace {

// One line of the file as it stands; lines keep their text so a write changes only its own line.
struct Line {
    enum Kind { Other, Section, Entry } kind = Other;
    std::string text;   // the line without its line end
    std::string name;   // section or key name
    std::string value;  // entry value, blanks and quotes removed
};

struct Document {
    std::vector<Line> lines;
    bool crlf = true;

    static std::string stripQuotes(std::string_view v)
    {
        if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
            v = v.substr(1, v.size() - 2);
        return std::string(v);
    }

    static Line classify(std::string text)
    {
        Line line;
        std::string_view t = trim(text);
        if (!t.empty() && t.front() == '[') {
            size_t close = t.find(']');
            if (close != std::string_view::npos) {
                line.kind = Line::Section;
                line.name = std::string(trim(t.substr(1, close - 1)));
            }
        } else if (!t.empty() && t.front() != ';') {
            size_t eq = t.find('=');
            line.kind = Line::Entry;
            if (eq == std::string_view::npos) {
                line.name = std::string(t);
            } else {
                line.name = std::string(trim(t.substr(0, eq)));
                line.value = stripQuotes(trim(t.substr(eq + 1)));
            }
        }
        line.text = std::move(text);
        return line;
    }

    void parse(std::string_view bytes)
    {
        lines.clear();
        crlf = bytes.empty() || bytes.find("\r\n") != std::string_view::npos;
        size_t pos = 0;
        while (pos < bytes.size()) {
            size_t end = bytes.find('\n', pos);
            if (end == std::string_view::npos)
                end = bytes.size();
            std::string text(bytes.substr(pos, end - pos));
            if (!text.empty() && text.back() == '\r')
                text.pop_back();
            lines.push_back(classify(std::move(text)));
            pos = end + 1;
        }
    }

    std::string serialize() const
    {
        std::string out;
        for (const auto& line : lines) {
            out += line.text;
            out += crlf ? "\r\n" : "\n";
        }
        return out;
    }

    // Index of the first line of a section's header, or npos.
    size_t findSection(std::string_view section) const
    {
        for (size_t i = 0; i < lines.size(); ++i)
            if (lines[i].kind == Line::Section && equalsIgnoreCase(lines[i].name, section))
                return i;
        return std::string::npos;
    }

    // One past the last line of the section that starts at header.
    size_t sectionEnd(size_t header) const
    {
        size_t i = header + 1;
        while (i < lines.size() && lines[i].kind != Line::Section)
            ++i;
        return i;
    }

    // Names in the file are read without their surrounding blanks, and so is the key asked for:
    // "Show Warranty Time " finds the entry written as "Show Warranty Time =1".
    size_t findEntry(size_t header, std::string_view key) const
    {
        key = trim(key);
        size_t end = sectionEnd(header);
        for (size_t i = header + 1; i < end; ++i)
            if (lines[i].kind == Line::Entry && equalsIgnoreCase(lines[i].name, key))
                return i;
        return std::string::npos;
    }
};

std::mutex profileMutex;

std::optional<std::string> resolveFile(const char* fileName)
{
    std::string name = fileName ? fileName : "";
    if (name.empty())
        name = "win.ini";
    if (name.find_first_of("\\/") == std::string::npos)
        return windowsFolder() + "/" + name;
    return hostPath(name);
}

// The files read last, with their documents, each used again while its file is the version read
// (FileVersion): a program reads its settings a value at a time, dozens of values at its start.
// A file read again with the same bytes keeps its document. Callers hold profileMutex.
struct KeptFile {
    std::string hostFile;
    FileVersion version;
    bool exists = false;  // whether the file could be read; when not, its document is empty
    std::string bytes;
    std::shared_ptr<const Document> doc;
};

constexpr size_t kKeptFiles = 4;

// The most recently used last; never destroyed, for readers at the program's exit.
std::vector<KeptFile>& keptFiles()
{
    static auto* kept = new std::vector<KeptFile>;
    return *kept;
}

// The file as it stands. It is read again, under its shared lock unless the caller holds its
// lock already, when its kept copy is not current.
KeptFile& currentFile(const std::string& hostFile, bool lockHeld)
{
    auto& files = keptFiles();
    auto found = std::find_if(files.begin(), files.end(),
                              [&](const KeptFile& k) { return k.hostFile == hostFile; });
    KeptFile kept;
    if (found != files.end()) {
        kept = std::move(*found);
        files.erase(found);
    } else {
        kept.hostFile = hostFile;
    }
    if (!kept.doc || !kept.version.current(hostFile)) {
        std::string bytes;
        bool exists;
        {
            std::optional<FileLock> lock;
            if (!lockHeld)
                lock.emplace(hostFile + ".lock", FileLock::Mode::Shared);
            exists = kept.version.read(hostFile, bytes);
        }
        if (!exists)
            bytes.clear();
        if (!kept.doc || exists != kept.exists || bytes != kept.bytes) {
            auto doc = std::make_shared<Document>();
            doc->parse(bytes);
            kept.doc = std::move(doc);
            kept.bytes = std::move(bytes);
            kept.exists = exists;
        }
    }
    if (files.size() == kKeptFiles)
        files.erase(files.begin());
    files.push_back(std::move(kept));
    return files.back();
}

DWORD copyValue(const std::string& text, char* buffer, DWORD size)
{
    if (!buffer || size == 0)
        return 0;
    size_t n = std::min<size_t>(text.size(), size - 1);
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
    return static_cast<DWORD>(n);
}

// Names, each followed by a zero, then one more zero; cut to the buffer as Windows does.
DWORD copyList(const std::vector<std::string>& names, char* buffer, DWORD size)
{
    if (!buffer || size == 0)
        return 0;
    if (size == 1) {
        buffer[0] = '\0';
        return 0;
    }
    DWORD pos = 0;
    for (const auto& name : names) {
        for (char c : name) {
            if (pos + 2 >= size) {
                buffer[pos] = '\0';
                buffer[pos + 1] = '\0';
                return size - 2;
            }
            buffer[pos++] = c;
        }
        if (pos + 2 >= size) {
            buffer[pos] = '\0';
            buffer[pos + 1] = '\0';
            return size - 2;
        }
        buffer[pos++] = '\0';
    }
    buffer[pos] = '\0';
    return pos;
}

std::optional<std::string> readEntry(const std::string& hostFile, std::string_view section,
                                     std::string_view key)
{
    std::lock_guard guard(profileMutex);
    const auto& doc = currentFile(hostFile, false).doc;
    size_t header = doc->findSection(section);
    if (header == std::string::npos)
        return std::nullopt;
    size_t entry = doc->findEntry(header, key);
    if (entry == std::string::npos)
        return std::nullopt;
    return doc->lines[entry].value;
}

// Whether a change can be written as the one line (or section) it names: a line end inside a
// name or value would start lines of its own (new keys, new sections), a ']' ends a section
// name early, and a key with '=' or that opens like a section or a comment reads back as
// another key. Such changes are refused, so that nothing written adds to the file what its
// caller did not name.
bool writable(std::string_view section, const char* key, const char* value)
{
    auto hasLineEnd = [](std::string_view text) {
        return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
    };
    if (hasLineEnd(section) || section.find(']') != std::string_view::npos)
        return false;
    if (!key)
        return true;
    const std::string_view name = trim(key);
    if (hasLineEnd(key) || name.empty() || name.find('=') != std::string_view::npos ||
        name.front() == '[' || name.front() == ';')
        return false;
    return !value || !hasLineEnd(value);
}

// Applies one change to the document: value null deletes the key, key null deletes the section.
void applyChange(Document& doc, std::string_view section, const char* key, const char* value)
{
    size_t header = doc.findSection(section);
    if (!key) {
        if (header == std::string::npos)
            return;
        doc.lines.erase(doc.lines.begin() + static_cast<long>(header),
                        doc.lines.begin() + static_cast<long>(doc.sectionEnd(header)));
    } else if (!value) {
        if (header == std::string::npos)
            return;
        size_t entry = doc.findEntry(header, key);
        if (entry == std::string::npos)
            return;
        doc.lines.erase(doc.lines.begin() + static_cast<long>(entry));
    } else {
        Line line = Document::classify(std::string(key) + "=" + value);
        if (header == std::string::npos) {
            if (!doc.lines.empty() && !trim(doc.lines.back().text).empty())
                doc.lines.push_back(Document::classify(""));
            doc.lines.push_back(Document::classify("[" + std::string(section) + "]"));
            doc.lines.push_back(std::move(line));
        } else if (size_t entry = doc.findEntry(header, key); entry != std::string::npos) {
            // The key keeps the spelling the file gave it.
            doc.lines[entry] = Document::classify(doc.lines[entry].name + "=" + value);
        } else {
            // After the section's last non-blank line.
            size_t at = doc.sectionEnd(header);
            while (at > header + 1 && trim(doc.lines[at - 1].text).empty())
                --at;
            doc.lines.insert(doc.lines.begin() + static_cast<long>(at), std::move(line));
        }
    }
}

// Takes the file as it stands (its kept copy when current), lets `change` edit it and replaces the
// file in one atomic write, all under the file's exclusive lock. A change that leaves the file's bytes as they were (a value written
// again) does not touch the file.
template <typename Change>
bool editFile(const std::string& hostFile, Change&& change)
{
    std::lock_guard guard(profileMutex);
    // The default Windows folder is made by the first write into it.
    if (const auto slash = hostFile.rfind('/');
        slash != std::string::npos && hostFile.substr(0, slash) == windowsFolder())
        makeFolders(windowsFolder());
    FileLock lock(hostFile + ".lock", FileLock::Mode::Exclusive);
    if (!lock.locked()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return false;
    }
    KeptFile& kept = currentFile(hostFile, true);
    Document doc = *kept.doc;
    change(doc);
    std::string text = doc.serialize();
    if (kept.exists && text == kept.bytes)
        return true;
    if (!writeFileAtomically(hostFile, text)) {
        SetLastError(static_cast<DWORD>(win32ErrorFromErrno(errno)));
        return false;
    }
    // The next read finds the file as written. Its stamp is too recent to be trusted, so that
    // read opens the file again, but keeps this document when the bytes are these.
    kept.version.forget();
    kept.bytes = std::move(text);
    kept.exists = true;
    kept.doc = std::make_shared<const Document>(std::move(doc));
    return true;
}

bool writeEntry(const std::string& hostFile, std::string_view section, const char* key,
                const char* value)
{
    if (!writable(section, key, value)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    return editFile(hostFile, [&](Document& doc) { applyChange(doc, section, key, value); });
}

std::shared_ptr<const Document> loadShared(const std::string& hostFile)
{
    std::lock_guard guard(profileMutex);
    return currentFile(hostFile, false).doc;
}

std::vector<std::string> sectionNames(const Document& doc)
{
    std::vector<std::string> names;
    for (const auto& line : doc.lines)
        if (line.kind == Line::Section)
            names.push_back(line.name);
    return names;
}

std::vector<std::string> keyNames(const Document& doc, std::string_view section)
{
    std::vector<std::string> names;
    size_t header = doc.findSection(section);
    if (header == std::string::npos)
        return names;
    size_t end = doc.sectionEnd(header);
    for (size_t i = header + 1; i < end; ++i)
        if (doc.lines[i].kind == Line::Entry)
            names.push_back(doc.lines[i].name);
    return names;
}

}  // namespace

std::string windowsFolder()
{
    if (const char* env = std::getenv("KEZ_WINDIR"); env && *env)
        return env;
    return defaultConfigFolder() + "/windows";
}

int parseProfileInt(const std::string& text)
{
    const char* p = text.c_str();
    while (*p == ' ' || *p == '\t')
        ++p;
    bool negative = false;
    if (*p == '-' || *p == '+')
        negative = *p++ == '-';
    int base = 10;
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
        base = 16;
        p += 2;
    }
    unsigned long long value = 0;
    for (;; ++p) {
        int digit;
        if (*p >= '0' && *p <= '9')
            digit = *p - '0';
        else if (base == 16 && *p >= 'a' && *p <= 'f')
            digit = *p - 'a' + 10;
        else if (base == 16 && *p >= 'A' && *p <= 'F')
            digit = *p - 'A' + 10;
        else
            break;
        value = (value * static_cast<unsigned>(base) + static_cast<unsigned>(digit)) & 0xFFFFFFFFull;
    }
    auto result = static_cast<std::uint32_t>(value);
    if (negative)
        result = 0u - result;
    return static_cast<int>(result);
}

std::optional<std::string> ProfileFile::read(const std::string& section,
                                             const std::string& key) const
{
    auto host = resolveFile(fileName_.c_str());
    if (!host)
        return std::nullopt;
    return readEntry(*host, section, key);
}

std::string ProfileFile::readString(const std::string& section, const std::string& key,
                                    const std::string& defaultValue) const
{
    return read(section, key).value_or(defaultValue);
}

int ProfileFile::readInt(const std::string& section, const std::string& key,
                         int defaultValue) const
{
    auto value = read(section, key);
    if (!value || value->empty())
        return defaultValue;
    return parseProfileInt(*value);
}

bool ProfileFile::write(const std::string& section, const std::string& key,
                        const std::string& value)
{
    auto host = resolveFile(fileName_.c_str());
    if (value.find('\0') != std::string::npos || key.find('\0') != std::string::npos) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    return host && writeEntry(*host, section, key.c_str(), value.c_str());
}

bool ProfileFile::removeKey(const std::string& section, const std::string& key)
{
    auto host = resolveFile(fileName_.c_str());
    return host && writeEntry(*host, section, key.c_str(), nullptr);
}

bool ProfileFile::removeSection(const std::string& section)
{
    auto host = resolveFile(fileName_.c_str());
    return host && writeEntry(*host, section, nullptr, nullptr);
}

bool ProfileFile::apply(const std::vector<ProfileChange>& changes)
{
    auto host = resolveFile(fileName_.c_str());
    for (const auto& c : changes)
        if (!writable(c.section, c.key.c_str(), c.value ? c.value->c_str() : nullptr) ||
            c.key.find('\0') != std::string::npos ||
            (c.value && c.value->find('\0') != std::string::npos)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return false;
        }
    return host && editFile(*host, [&](Document& doc) {
        for (const auto& c : changes)
            applyChange(doc, c.section, c.key.c_str(), c.value ? c.value->c_str() : nullptr);
    });
}

std::vector<std::string> ProfileFile::sections() const
{
    auto host = resolveFile(fileName_.c_str());
    return host ? sectionNames(*loadShared(*host)) : std::vector<std::string>{};
}

std::vector<std::string> ProfileFile::keys(const std::string& section) const
{
    auto host = resolveFile(fileName_.c_str());
    return host ? keyNames(*loadShared(*host), section) : std::vector<std::string>{};
}

}  // namespace platform

using namespace platform;

DWORD GetPrivateProfileStringA(const char* section, const char* key, const char* defaultValue,
                               char* buffer, DWORD size, const char* fileName)
{
    if (!buffer || size == 0)
        return 0;
    auto host = resolveFile(fileName);
    if (!section || !key) {
        if (!host)
            return copyList({}, buffer, size);
        const auto doc = loadShared(*host);
        return copyList(section ? keyNames(*doc, section) : sectionNames(*doc), buffer, size);
    }
    std::optional<std::string> value;
    if (host)
        value = readEntry(*host, section, key);
    if (!value) {
        std::string fallback = defaultValue ? defaultValue : "";
        while (!fallback.empty() && fallback.back() == ' ')
            fallback.pop_back();
        return copyValue(fallback, buffer, size);
    }
    return copyValue(*value, buffer, size);
}

UINT GetPrivateProfileIntA(const char* section, const char* key, INT defaultValue,
                           const char* fileName)
{
    if (!section || !key)
        return static_cast<UINT>(defaultValue);
    return static_cast<UINT>(ProfileFile(fileName ? fileName : "win.ini")
                                 .readInt(section, key, defaultValue));
}

BOOL WritePrivateProfileStringA(const char* section, const char* key, const char* value,
                                const char* fileName)
{
    if (!section)
        return key || value ? FALSE : TRUE;  // all null only flushes the cache
    auto host = resolveFile(fileName);
    if (!host)
        return FALSE;
    return writeEntry(*host, section, key, value) ? TRUE : FALSE;
}

DWORD GetPrivateProfileSectionA(const char* section, char* buffer, DWORD size,
                                const char* fileName)
{
    auto host = resolveFile(fileName);
    std::vector<std::string> lines;
    if (host && section) {
        const auto doc = loadShared(*host);
        size_t header = doc->findSection(section);
        if (header != std::string::npos) {
            size_t end = doc->sectionEnd(header);
            for (size_t i = header + 1; i < end; ++i)
                if (doc->lines[i].kind == Line::Entry)
                    lines.emplace_back(trim(doc->lines[i].text));
        }
    }
    return copyList(lines, buffer, size);
}

DWORD GetProfileStringA(const char* section, const char* key, const char* defaultValue,
                        char* buffer, DWORD size)
{
    return GetPrivateProfileStringA(section, key, defaultValue, buffer, size, "win.ini");
}

UINT GetProfileIntA(const char* section, const char* key, INT defaultValue)
{
    return GetPrivateProfileIntA(section, key, defaultValue, "win.ini");
}

BOOL WriteProfileStringA(const char* section, const char* key, const char* value)
{
    return WritePrivateProfileStringA(section, key, value, "win.ini");
}

UINT GetWindowsDirectoryA(char* buffer, UINT size)
{
    std::string folder = windowsFolder();
    if (!buffer || size <= folder.size())
        return static_cast<UINT>(folder.size() + 1);
    std::memcpy(buffer, folder.c_str(), folder.size() + 1);
    return static_cast<UINT>(folder.size());
}
