/*
 * Answers questions about the operating system, a file's version resource, a character in a text
 * and the program that opens a document. The functions keep no state between calls; splitPath
 * serves findExecutableFixed, which uses it to repair the system's answer. The two version
 * functions write their outputs only on success.
 */
#include "reusable/SystemQueries.h"

#include <cstring>
#include <vector>

#include "platform/os/System.h"

namespace BRReusable {

namespace {

struct SplitPath {
    std::string drive, dir, name, ext;
};

// The parts of a path as the C library's path splitter gives them.
SplitPath splitPath(const std::string& path)
{
    // C:\Tools\view.exe gives C:, \Tools\, view and .exe; cutting at the slash before looking for
    // the dot keeps a dot in a folder name out of the extension.
    SplitPath parts;
    std::string rest = path;
    if (rest.size() >= 2 && rest[1] == ':') {
        parts.drive = rest.substr(0, 2);
        rest = rest.substr(2);
    }
    size_t slash = rest.find_last_of("\\/");
    if (slash != std::string::npos) {
        parts.dir = rest.substr(0, slash + 1);
        rest = rest.substr(slash + 1);
    }
    size_t dot = rest.rfind('.');
    if (dot != std::string::npos) {
        parts.ext = rest.substr(dot);
        rest = rest.substr(0, dot);
    }
    parts.name = rest;
    return parts;
}

}  // namespace

bool getOsVersion(DWORD& major, DWORD& minor, DWORD& platformId)
{
    OSVERSIONINFOEXA info{};
    info.dwOSVersionInfoSize = sizeof(OSVERSIONINFOEXA);
    if (!GetVersionExA(reinterpret_cast<OSVERSIONINFOA*>(&info))) {
        // The size field tells the system which structure it was given, so the shorter one is
        // tried when the extended one is refused.
        info.dwOSVersionInfoSize = sizeof(OSVERSIONINFOA);
        if (!GetVersionExA(reinterpret_cast<OSVERSIONINFOA*>(&info)))
            return false;
    }
    major = info.dwMajorVersion;
    minor = info.dwMinorVersion;
    platformId = info.dwPlatformId;
    return true;
}

bool getFileVersion(const std::string& path, WORD& major, WORD& minor, WORD& build,
                    WORD& revision)
{
    DWORD handle = 0;
    DWORD size = GetFileVersionInfoSizeA(path.c_str(), &handle);
    if (size == 0)
        return false;
    std::vector<char> block(size);
    void* fixed = nullptr;
    UINT length = 0;
    if (!GetFileVersionInfoA(path.c_str(), handle, size, block.data()) ||
        !VerQueryValueA(block.data(), "\\", &fixed, &length) ||
        length < sizeof(VS_FIXEDFILEINFO))
        return false;
    const auto* info = static_cast<const VS_FIXEDFILEINFO*>(fixed);
    // Each 32-bit half packs two numbers: 0x00050002 gives major 5 and minor 2.
    major = static_cast<WORD>(info->dwFileVersionMS >> 16);
    minor = static_cast<WORD>(info->dwFileVersionMS & 0xFFFF);
    build = static_cast<WORD>(info->dwFileVersionLS >> 16);
    revision = static_cast<WORD>(info->dwFileVersionLS & 0xFFFF);
    return true;
}

const char* findLastOf(const char* text, const char* set, int start)
{
    if (!text || !set || !*text)
        return nullptr;
    int length = static_cast<int>(std::strlen(text));
    // A start outside the text, such as -1 or 99 for five characters, means the last character.
    if (start < 0 || start >= length)
        start = length - 1;
    for (int i = start; i >= 0; --i)
        if (std::strchr(set, text[i]))
            return text + i;
    return nullptr;
}

int findExecutableFixed(const char* document, const char* directory, char* result, size_t size)
{
    if (!result || size == 0)
        return SE_ERR_FNF;
    // A buffer of the size the system call may fill, cleared, so that the bytes after the
    // returned text are known.
    std::vector<char> buffer(MAX_PATH + 1, '\0');
    int code = static_cast<int>(
        reinterpret_cast<std::intptr_t>(FindExecutableA(document, directory, buffer.data())));
    std::string program(buffer.data());
    if (code > 32) {
        // A path the call cut at a blank has its remainder right after the terminator.
        size_t end = program.size();
        // With C:\My, a terminator and App\a.exe in the buffer, the two pieces become C:\My
        // App\a.exe.
        if (end + 1 < MAX_PATH && buffer[end + 1] != '\0')
            program += " " + std::string(buffer.data() + end + 1);
        SplitPath parts = splitPath(program);
        if (size_t colon = parts.dir.find(':'); colon != std::string::npos) {
            // The text ran on into a second path: keep the first one.
            std::string firstDir = parts.dir.substr(0, colon == 0 ? 0 : colon - 1);
            // For C:\App\a.exe C:\App\b.txt the colon is at index 12 of the folder part, so its
            // first 11 characters are kept, without the second drive letter; cutting the extension
            // at the blank then gives C:\App\a.exe.
            SplitPath inner = splitPath(firstDir);
            std::string ext = inner.ext.substr(0, inner.ext.find(' '));
            program = parts.drive + inner.dir + inner.name + ext;
        }
    }
    // Text longer than the caller's buffer is cut to leave room for the terminator.
    size_t n = std::min(program.size(), size - 1);
    std::memcpy(result, program.data(), n);
    result[n] = '\0';
    return code;
}

}  // namespace BRReusable
