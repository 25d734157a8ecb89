#pragma once
// String resources by id. Until programs load compiled resource packs, texts are registered here
// by the code that owns them; LoadStringA answers from this table whatever module it is given.

#include <string>

#include "platform/os/WinTypes.h"

int LoadStringA(HINSTANCE instance, UINT id, char* buffer, int bufferSize);

namespace platform {

class StringTable {
public:
    static void add(UINT id, std::string text);
    static void remove(UINT id);
    // The text of an id; empty when there is none.
    static std::string text(UINT id);
    static bool contains(UINT id);
};

}  // namespace platform
