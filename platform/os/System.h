#pragma once
// System queries: operating-system version, system error texts, the computer name, version
// resources of files, and the program associated with a document (from the registry's classes).

#include <string>

#include "platform/os/WinTypes.h"

struct OSVERSIONINFOA {
    DWORD dwOSVersionInfoSize;
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    DWORD dwBuildNumber;
    DWORD dwPlatformId;
    char szCSDVersion[128];
};
static_assert(sizeof(OSVERSIONINFOA) == 148);

struct OSVERSIONINFOEXA {
    DWORD dwOSVersionInfoSize;
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    DWORD dwBuildNumber;
    DWORD dwPlatformId;
    char szCSDVersion[128];
    WORD wServicePackMajor;
    WORD wServicePackMinor;
    WORD wSuiteMask;
    BYTE wProductType;
    BYTE wReserved;
};
static_assert(sizeof(OSVERSIONINFOEXA) == 156);

inline constexpr DWORD VER_PLATFORM_WIN32_NT = 2;

BOOL GetVersionExA(OSVERSIONINFOA* info);

inline constexpr DWORD FORMAT_MESSAGE_IGNORE_INSERTS = 0x00000200;
inline constexpr DWORD FORMAT_MESSAGE_FROM_SYSTEM = 0x00001000;
inline constexpr LONG ERROR_MR_MID_NOT_FOUND = 317;
// Only FORMAT_MESSAGE_FROM_SYSTEM into a caller's buffer is offered.
DWORD FormatMessageA(DWORD flags, const void* source, DWORD messageId, DWORD languageId,
                     char* buffer, DWORD size, void* arguments);

inline constexpr DWORD MAX_COMPUTERNAME_LENGTH = 15;
BOOL GetComputerNameA(char* buffer, DWORD* size);

struct VS_FIXEDFILEINFO {
    DWORD dwSignature;  // 0xFEEF04BD
    DWORD dwStrucVersion;
    DWORD dwFileVersionMS;
    DWORD dwFileVersionLS;
    DWORD dwProductVersionMS;
    DWORD dwProductVersionLS;
    DWORD dwFileFlagsMask;
    DWORD dwFileFlags;
    DWORD dwFileOS;
    DWORD dwFileType;
    DWORD dwFileSubtype;
    DWORD dwFileDateMS;
    DWORD dwFileDateLS;
};
inline constexpr DWORD VS_FFI_SIGNATURE = 0xFEEF04BDu;

// A file's version resource is its VS_VERSIONINFO block, found wherever it lies in the file.
DWORD GetFileVersionInfoSizeA(const char* fileName, DWORD* handle);
BOOL GetFileVersionInfoA(const char* fileName, DWORD handle, DWORD length, void* data);
BOOL VerQueryValueA(const void* block, const char* subBlock, void** buffer, UINT* length);

inline constexpr int SE_ERR_FNF = 2;
inline constexpr int SE_ERR_PNF = 3;
inline constexpr int SE_ERR_NOASSOC = 31;
// As on Windows, the returned path is cut at its first blank.
HINSTANCE FindExecutableA(const char* file, const char* directory, char* result);

namespace platform {

// The text of a Win32 error code or of an HRESULT (those made from Win32 codes give the Win32
// text), without a line end; empty when unknown.
std::string systemErrorText(DWORD code);

// A VS_VERSIONINFO block holding only the fixed file information (what version resources of
// the system's programs and the sample data carry).
std::string makeVersionInfoBlock(WORD major, WORD minor, WORD build, WORD revision);

}  // namespace platform
