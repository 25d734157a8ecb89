#pragma once
// The reusable library's system queries: operating-system and file versions, a backwards search
// for a character of a set, and the program associated with a document.

#include <cstdint>
#include <string>

#include "platform/os/WinTypes.h"

namespace BRReusable {

bool getOsVersion(DWORD& major, DWORD& minor, DWORD& platformId);
bool getFileVersion(const std::string& path, WORD& major, WORD& minor, WORD& build,
                    WORD& revision);

// The last character at or before `start` (-1: the last character) that occurs in the set;
// null when none does or the text is empty.
const char* findLastOf(const char* text, const char* set, int start);

// FindExecutableA, with a program path that the system call cut at a blank put back together.
// Answers the system call's code (above 32 on success).
int findExecutableFixed(const char* document, const char* directory, char* result, size_t size);

}  // namespace BRReusable
