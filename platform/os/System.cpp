/*
 * Answers Windows system queries on another host: error texts, OS version, computer name, file
 * version data and the program that opens a document. The answers come from fixed tables, the
 * environment, host files and the registry. Version data needs a fixed order of calls: ask for the
 * size, fill a buffer of that size, then query that buffer. The fill step appends narrow copies of
 * the texts behind the raw block, and the query step returns pointers into the same buffer, which
 * must therefore outlive them.
 */
#include "platform/os/System.h"

#include <cstdlib>
#include <cstring>
#include <optional>
#include <string_view>
#include <unistd.h>

#include "platform/os/AtomicFile.h"
#include "platform/os/ByteCodec.h"
#include "platform/os/HostName.h"
#include "platform/os/CodePage.h"
#include "platform/os/LastError.h"
#include "platform/os/Paths.h"
#include "platform/os/Registry.h"
#include "platform/os/Text.h"

namespace platform {

namespace {

struct ErrorText {
    DWORD code;
    const char* text;
};

// Searched from the top by systemErrorText, so the order is free but a code listed twice would
// show only its first text.
constexpr ErrorText kErrorTexts[] = {
    {0, "The operation completed successfully."},
    {1, "Incorrect function."},
    {2, "The system cannot find the file specified."},
    {3, "The system cannot find the path specified."},
    {5, "Access is denied."},
    {6, "The handle is invalid."},
    {8, "Not enough storage is available to process this command."},
    {13, "The data is invalid."},
    {18, "There are no more files."},
    {21, "The device is not ready."},
    {29, "The system cannot write to the specified device."},
    {30, "The system cannot read from the specified device."},
    {32, "The process cannot access the file because it is being used by another process."},
    {33, "The process cannot access the file because another process has locked a portion of "
         "the file."},
    {38, "Reached the end of the file."},
    {50, "The request is not supported."},
    {53, "The network path was not found."},
    {80, "The file exists."},
    {87, "The parameter is incorrect."},
    {112, "There is not enough space on the disk."},
    {122, "The data area passed to a system call is too small."},
    {123, "The filename, directory name, or volume label syntax is incorrect."},
    {145, "The directory is not empty."},
    {161, "The specified path is invalid."},
    {183, "Cannot create a file when that file already exists."},
    {234, "More data is available."},
    {259, "No more data is available."},
    {267, "The directory name is invalid."},
    {1009, "The configuration registry database is corrupt."},
    {1010, "The configuration registry key is invalid."},
    {1011, "The configuration registry key could not be opened."},
    {1012, "The configuration registry key could not be read."},
    {1013, "The configuration registry key could not be written."},
    {1018, "Illegal operation attempted on a registry key that has been marked for deletion."},
    {14, "Not enough storage is available to complete this operation."},
    // HRESULTs of the COM runtime (those of FACILITY_WIN32 are the Win32 texts above).
    {0x80004001u, "Not implemented"},
    {0x80004002u, "No such interface supported"},
    {0x80004003u, "Invalid pointer"},
    {0x80004004u, "Operation aborted"},
    {0x80004005u, "Unspecified error"},
    {0x8000FFFFu, "Catastrophic failure"},
    {0x80010105u, "The server threw an exception."},
    {0x80010108u, "The object invoked has disconnected from its clients."},
    {0x8001010Eu, "The application called an interface that was marshalled for a different "
                  "thread."},
    {0x8001011Fu, "This operation returned because the timeout period expired."},
    {0x80020001u, "Unknown interface."},
    {0x80020003u, "Member not found."},
    {0x80020004u, "Parameter not found."},
    {0x80020005u, "Type mismatch."},
    {0x80020006u, "Unknown name."},
    {0x80020007u, "No named arguments."},
    {0x80020008u, "Bad variable type."},
    {0x80020009u, "Exception occurred."},
    {0x8002000Au, "Out of present range."},
    {0x8002000Bu, "Invalid index."},
    {0x8002000Cu, "Unknown language."},
    {0x8002000Du, "Memory is locked."},
    {0x8002000Eu, "Invalid number of parameters."},
    {0x8002000Fu, "Parameter not optional."},
    {0x80020010u, "Invalid callee."},
    {0x80020011u, "Does not support a collection."},
    {0x80020012u, "Division by zero."},
    {0x8002801Du, "Library not registered."},
    {0x8002802Bu, "Element not found."},
    {0x80040110u, "Class does not support aggregation (or class object is remote)"},
    {0x80040111u, "ClassFactory cannot supply requested class"},
    {0x80040154u, "Class not registered"},
    {0x800401F0u, "CoInitialize has not been called."},
    {0x800401F3u, "Invalid class string"},
    {0x80080005u, "Server execution failed"},
};

// Finds the block by scanning the raw bytes for its key instead of walking a resource directory,
// so the same search serves program files and resource packs. On success the block holds exactly
// the bytes its own length field covers; on failure it is left unchanged and the last error is
// set.
bool findVersionBlock(const char* fileName, std::string& block)
{
    auto host = hostPath(fileName ? fileName : "");
    std::string bytes;
    if (!host || !readWholeFile(*host, bytes)) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return false;
    }
    // The block: WORD length, WORD value length, WORD type, L"VS_VERSION_INFO", padding, then
    // VS_FIXEDFILEINFO.
    static const char key[] = "V\0S\0_\0V\0E\0R\0S\0I\0O\0N\0_\0I\0N\0F\0O\0\0";
    // The needle is 32 bytes: 15 wide characters, then one explicit zero and the literal's
    // implicit one, which together form the wide terminator.
    std::string_view needle(key, sizeof key);  // includes the wide terminator
    // The search starts at 6 because the three header WORDs must fit before the key; an earlier
    // hit would make the start offset wrap around.
    for (size_t at = bytes.find(needle, 6); at != std::string::npos;
         at = bytes.find(needle, at + 1)) {
        size_t start = at - 6;
        size_t length = getLE16(bytes.data() + start);
        // Padding counts from the start of the block, not of the file, as the block may lie at any
        // file offset: 6 + 32 = 38 is rounded up to 40.
        size_t fixed = start + ((at - start + needle.size() + 3) & ~size_t{3});
        // Ensures that the fixed info lies within both the block and the file before its signature
        // is read below. A candidate that fails is skipped and the scan goes on, since the key
        // text may also occur elsewhere in the file.
        if (length < fixed - start + sizeof(VS_FIXEDFILEINFO) || start + length > bytes.size())
            continue;
        if (getLE32(bytes.data() + fixed) != VS_FFI_SIGNATURE)
            continue;
        block = bytes.substr(start, length);
        return true;
    }
    SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
    return false;
}

// The version block of a file, else of its resource pack ("<file>.res" beside it), where a
// program's resources are kept.
bool readFileVersionBlock(const char* fileName, std::string& block)
{
    if (findVersionBlock(fileName, block))
        return true;
    const std::string pack = std::string(fileName ? fileName : "") + ".res";
    if (fileName && *fileName && findVersionBlock(pack.c_str(), block))
        return true;
    // Replaces whatever error the searches left, so callers see the same code whether the file is
    // missing or merely has no version block.
    SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
    return false;
}

// One node of a version block: WORD length, WORD value length (characters for text, else
// bytes), WORD type (1 text), the zero-ended UTF-16 key, padding to 4 bytes, the value, padding,
// then the children up to the node's length.
struct VersionNode {
    // Offsets here count from the start of the whole block, not of the node, so they also serve as
    // offsets into the narrow copy.
    size_t end = 0;
    size_t value = 0;
    size_t valueBytes = 0;
    size_t children = 0;
    bool text = false;
    std::u16string key;
};

constexpr size_t alignTo4(size_t offset) { return (offset + 3) & ~size_t{3}; }

// Reads the node at start, with limit being the end of its parent. Gives nothing when the header
// does not fit, the length is below 6 or passes the limit, or the key has no terminator within the
// node. The minimum length guarantees that end lies beyond start, which keeps the callers' sibling
// loops moving forward.
std::optional<VersionNode> readVersionNode(std::string_view bytes, size_t start, size_t limit)
{
    constexpr size_t kHeader = 6;
    if (start + kHeader > limit || limit > bytes.size())
        return std::nullopt;
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    VersionNode node;
    const size_t length = getLE16(data + start);
    const size_t valueLength = getLE16(data + start + 2);
    node.text = getLE16(data + start + 4) == 1;
    if (length < kHeader || start + length > limit)
        return std::nullopt;
    node.end = start + length;
    size_t at = start + kHeader;
    for (; at + 2 <= node.end; at += 2) {
        char16_t c = static_cast<char16_t>(getLE16(data + at));
        if (c == 0)
            break;
        node.key += c;
    }
    if (at + 2 > node.end)
        return std::nullopt;
    // Skips the key's terminator, then pads. For the root key the terminator is at 36, so the
    // value starts at alignTo4(38) = 40.
    node.value = alignTo4(at + 2);
    node.valueBytes = node.text ? valueLength * 2 : valueLength;
    // A value length that runs past the node is cut to what the node holds. Padding may even move
    // the value's offset beyond the end, as when the node ends right after its key; the size is
    // then 0 rather than a wrapped subtraction.
    if (node.value + node.valueBytes > node.end)
        node.valueBytes = node.value <= node.end ? node.end - node.value : 0;
    // Clamped to the end, so a node without children gives an empty range to the loops that walk
    // them.
    node.children = std::min(alignTo4(node.value + node.valueBytes), node.end);
    return node;
}

// Ignores case for ASCII letters only; a key with any character above 0x7F matches nothing.
bool sameKey(const std::u16string& key, std::string_view name)
{
    if (key.size() != name.size())
        return false;
    for (size_t i = 0; i < key.size(); ++i)
        if (key[i] > 0x7F || asciiLower(static_cast<char>(key[i])) != asciiLower(name[i]))
            return false;
    return true;
}

// The text values of the block in narrow form, each at the block's size plus its wide value's
// offset: the room GetFileVersionInfoSizeA adds.
void writeNarrowValues(std::string_view block, size_t start, size_t limit, char* narrow)
{
    for (size_t at = start; at < limit;) {
        auto node = readVersionNode(block, at, limit);
        if (!node)
            return;
        // An empty value is passed over, which also keeps the terminator written below from
        // landing one byte before the value's slot.
        if (node->text && node->valueBytes >= 2) {
            std::u16string wide;
            for (size_t i = node->value; i + 2 <= node->value + node->valueBytes; i += 2)
                wide += static_cast<char16_t>(
                    getLE16(reinterpret_cast<const unsigned char*>(block.data()) + i));
            std::string text = utf16ToCp1252(wide);
            // The copy is bounded by the wide value's size so that it cannot run into the next
            // node's text. The last byte of the slot is then zeroed, which ends the string even
            // when the copy was cut.
            std::memcpy(narrow + node->value, text.c_str(),
                        std::min(text.size() + 1, node->valueBytes));
            narrow[node->value + node->valueBytes - 1] = '\0';
        }
        writeNarrowValues(block, node->children, node->end, narrow);
        // Siblings start on 4-byte boundaries, while a node's length does not count the padding
        // after it.
        at = alignTo4(node->end);
    }
}

}  // namespace

// Gives an empty string for an unknown code, which FormatMessageA takes as "no such message".
// 0x80070005 is reduced to 5 and yields "Access is denied."
std::string systemErrorText(DWORD code)
{
    if ((code & 0xFFFF0000u) == 0x80070000u)  // an HRESULT made from a Win32 code
        code &= 0xFFFFu;
    for (const auto& e : kErrorTexts)
        if (e.code == code)
            return e.text;
    return {};
}

// Builds a block with a root node and no children, in the layout that findVersionBlock looks for
// and readVersionNode parses.
std::string makeVersionInfoBlock(WORD major, WORD minor, WORD build, WORD revision)
{
    // Room for the three header WORDs. The lengths are filled in at the end, once the size is
    // known; the type stays 0, which marks the value as binary.
    std::string block(6, '\0');
    for (char c : std::string_view("VS_VERSION_INFO")) {
        block += c;
        block += '\0';
    }
    block.append(2, '\0');
    // Brings the 38 bytes of header, key and terminator to 40, where readers expect the fixed
    // info.
    while (block.size() % 4)
        block += '\0';
    VS_FIXEDFILEINFO info{};
    info.dwSignature = VS_FFI_SIGNATURE;
    info.dwStrucVersion = 0x00010000;
    // The major number goes into the high half: version 5.1 becomes 0x00050001.
    info.dwFileVersionMS = (DWORD{major} << 16) | minor;
    info.dwFileVersionLS = (DWORD{build} << 16) | revision;
    info.dwProductVersionMS = info.dwFileVersionMS;
    info.dwProductVersionLS = info.dwFileVersionLS;
    info.dwFileOS = 0x40004;  // VOS_NT_WINDOWS32
    info.dwFileType = 1;      // VFT_APP
    block.append(reinterpret_cast<const char*>(&info), sizeof info);
    putLE16(block.data(), static_cast<WORD>(block.size()));
    // The value length is a little-endian WORD; the structure's 52 bytes fit in its low byte, so
    // the high one is zero.
    block[2] = static_cast<char>(sizeof info);
    block[3] = 0;
    return block;
}

}  // namespace platform

// Reports a fixed system, 5.1 build 2600 with Service Pack 3, whatever the host is. The caller
// must set the size field first, as it tells which of the two structures was passed.
BOOL GetVersionExA(OSVERSIONINFOA* info)
{
    if (!info || (info->dwOSVersionInfoSize != sizeof(OSVERSIONINFOA) &&
                  info->dwOSVersionInfoSize != sizeof(OSVERSIONINFOEXA))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    info->dwMajorVersion = 5;
    info->dwMinorVersion = 1;
    info->dwBuildNumber = 2600;
    info->dwPlatformId = VER_PLATFORM_WIN32_NT;
    std::snprintf(info->szCSDVersion, sizeof info->szCSDVersion, "Service Pack 3");
    // The extra fields exist only in the larger structure; writing them for the smaller one would
    // overrun the caller's memory.
    if (info->dwOSVersionInfoSize == sizeof(OSVERSIONINFOEXA)) {
        auto* ex = reinterpret_cast<OSVERSIONINFOEXA*>(info);
        ex->wServicePackMajor = 3;
        ex->wServicePackMinor = 0;
        ex->wSuiteMask = 0;
        ex->wProductType = 1;  // workstation
        ex->wReserved = 0;
    }
    return TRUE;
}

// Serves system messages only, and returns the length without the terminator, or 0 with the last
// error set.
DWORD FormatMessageA(DWORD flags, const void*, DWORD messageId, DWORD, char* buffer, DWORD size,
                     void*)
{
    if (!(flags & FORMAT_MESSAGE_FROM_SYSTEM) || !buffer || size == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::string text = platform::systemErrorText(messageId);
    if (text.empty()) {
        SetLastError(ERROR_MR_MID_NOT_FOUND);
        return 0;
    }
    text += "\r\n";
    // The terminator needs a byte too: "Access is denied." with its line end has 19 characters, so
    // a size of 19 fails and 20 succeeds.
    if (size <= text.size()) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return static_cast<DWORD>(text.size());
}

// A non-empty KEZ_COMPUTERNAME wins and is returned whole; only the host's own name is cut at its
// first dot, so "desk.lan" gives "desk".
std::string platform::hostName()
{
    if (const char* env = std::getenv("KEZ_COMPUTERNAME"); env && *env)
        return env;
    // Zero-filled, with the last byte withheld from the call, so the name is terminated even if it
    // is truncated, and empty if the call fails.
    char host[256] = {};
    ::gethostname(host, sizeof host - 1);
    const std::string name = host;
    return name.substr(0, name.find('.'));
}

BOOL GetComputerNameA(char* buffer, DWORD* size)
{
    if (!buffer || !size) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::string name = platform::toUpper(platform::hostName().substr(0, MAX_COMPUTERNAME_LENGTH));
    // The size counts the terminator on input and on failure, but not on success: for "DESK", a
    // size of 4 fails and is set to 5, while 5 succeeds and is set to 4.
    if (*size <= name.size()) {
        *size = static_cast<DWORD>(name.size() + 1);
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    std::memcpy(buffer, name.c_str(), name.size() + 1);
    *size = static_cast<DWORD>(name.size());
    return TRUE;
}

DWORD GetFileVersionInfoSizeA(const char* fileName, DWORD* handle)
{
    if (handle)
        *handle = 0;
    // The file is read here and again in GetFileVersionInfoA; nothing is kept between the two
    // calls.
    std::string block;
    if (!platform::readFileVersionBlock(fileName, block))
        return 0;
    // The block, then room for its texts in narrow form.
    return static_cast<DWORD>(block.size() * 2);
}

BOOL GetFileVersionInfoA(const char* fileName, DWORD, DWORD length, void* data)
{
    std::string block;
    if (!data || !platform::readFileVersionBlock(fileName, block))
        return FALSE;
    // A buffer shorter than twice the block still receives the leading bytes, but the result is
    // FALSE because the narrow texts do not fit.
    std::memcpy(data, block.data(), std::min<size_t>(length, block.size()));
    if (length < block.size() * 2)
        return FALSE;
    char* narrow = static_cast<char*>(data) + block.size();
    // Cleared first, as only the text values are written; the gaps between them stay zero.
    std::memset(narrow, 0, block.size());
    platform::writeNarrowValues(block, 0, block.size(), narrow);
    return TRUE;
}

// Returns pointers into the caller's buffer and copies nothing. Text values are found only if
// GetFileVersionInfoA filled that buffer completely.
BOOL VerQueryValueA(const void* block, const char* subBlock, void** buffer, UINT* length)
{
    if (!block || !subBlock || !buffer || !length)
        return FALSE;
    const auto* bytes = static_cast<const unsigned char*>(block);
    // The root's length is the only size known here. It equals the size of the block that was
    // copied, so it also marks where the narrow half begins.
    const size_t total = platform::getLE16(bytes);
    const std::string_view view(static_cast<const char*>(block), total);
    auto root = platform::readVersionNode(view, 0, total);
    if (!root)
        return FALSE;
    // A single backslash asks for the fixed info, which is checked by its size and signature
    // before it is handed out.
    if (std::strcmp(subBlock, "\\") == 0) {
        if (root->valueBytes < sizeof(VS_FIXEDFILEINFO) ||
            platform::getLE32(bytes + root->value) != VS_FFI_SIGNATURE)
            return FALSE;
        *buffer = const_cast<unsigned char*>(bytes + root->value);
        *length = sizeof(VS_FIXEDFILEINFO);
        return TRUE;
    }
    // A path of keys, "\StringFileInfo\040904e4\ProductVersion", each found among the
    // children of the one before.
    platform::VersionNode node = *root;
    std::string_view path(subBlock);
    while (!path.empty()) {
        // Leading and repeated separators are skipped; a path without any key stays at the root.
        while (!path.empty() && path.front() == '\\')
            path.remove_prefix(1);
        if (path.empty())
            break;
        std::string_view name = path.substr(0, path.find('\\'));
        path.remove_prefix(name.size());
        bool found = false;
        for (size_t at = node.children; at < node.end;) {
            auto child = platform::readVersionNode(view, at, node.end);
            if (!child)
                break;
            if (platform::sameKey(child->key, name)) {
                // The loop's condition reads node, so the search has to stop as soon as node
                // becomes the child.
                node = *child;
                found = true;
                break;
            }
            at = platform::alignTo4(child->end);
        }
        if (!found)
            return FALSE;
    }
    // With a block of 400 bytes and a value at 120, the narrow text is at 520. Its length is given
    // in characters, half the wide value's bytes.
    if (node.text) {
        // The narrow copy that GetFileVersionInfoA wrote after the block.
        *buffer = const_cast<unsigned char*>(bytes + total + node.value);
        *length = static_cast<UINT>(node.valueBytes / 2);
        return node.valueBytes > 0 ? TRUE : FALSE;
    }
    *buffer = const_cast<unsigned char*>(bytes + node.value);
    *length = static_cast<UINT>(node.valueBytes);
    return TRUE;
}

// Follows the registry from the file's extension to its class and from there to the class's open
// command, then extracts the program's path. The result needs room for MAX_PATH characters and is
// empty when a lookup fails.
HINSTANCE FindExecutableA(const char* file, const char* directory, char* result)
{
    // Results are small numbers in the guise of a handle; by the convention of this call, values
    // above 32 mean success.
    auto code = [](int c) { return reinterpret_cast<HINSTANCE>(static_cast<std::intptr_t>(c)); };
    if (!file || !result)
        return code(SE_ERR_FNF);
    result[0] = '\0';
    std::string path = file;
    // The directory applies only to a bare file name; a path with a folder of its own is used as
    // given.
    if (directory && *directory && platform::folderPart(path).empty())
        path = platform::joinPath(directory, path);
    if (!platform::fileExists(path))
        return code(SE_ERR_FNF);
    std::string name = platform::namePart(path);
    // Looks for the dot in the name part alone, so that one in a folder name is not taken for an
    // extension. "a.tar.gz" is looked up as ".gz".
    auto dot = name.rfind('.');
    if (dot == std::string::npos)
        return code(SE_ERR_NOASSOC);
    const std::string classes = "HKEY_CLASSES_ROOT\\";
    auto progId = platform::Registry::readString(classes + name.substr(dot), "");
    if (!progId || progId->empty())
        return code(SE_ERR_NOASSOC);
    auto command = platform::Registry::readString(classes + *progId + "\\shell\\open\\command", "");
    if (!command || command->empty())
        return code(SE_ERR_NOASSOC);
    std::string program;
    if ((*command)[0] == '"') {
        // Takes what stands between the quotes: with the closing one at index 13, 12 characters
        // from index 1. Without a closing quote the count is huge and substr stops at the end of
        // the command.
        program = command->substr(1, command->find('"', 1) - 1);
    } else {
        // The executable ends with ".exe", else before its first argument.
        std::string lower = platform::toLower(*command);
        size_t end = lower.find(".exe");
        if (end != std::string::npos)
            end += 4;
        else
            end = std::min(lower.find(" %"), lower.find(" \""));
        // When no ".exe" and no argument is found, end is npos and the whole command is taken.
        program = command->substr(0, end);
    }
    // Cut to leave room for the terminator within MAX_PATH characters.
    program = std::string(platform::trim(program)).substr(0, MAX_PATH - 1);
    std::memcpy(result, program.c_str(), program.size() + 1);
    // The known behaviour of the system call: the path is cut at its first blank, the rest of it
    // staying in the buffer behind the terminator.
    if (auto blank = program.find(' '); blank != std::string::npos)
        result[blank] = '\0';
    return code(42);
}
