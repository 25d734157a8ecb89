#pragma once
// String resources by id. LoadStringA asks the resource packs first (once the resource library
// has installed itself as the source), then the texts registered here by the code that owns
// them, whatever module it is given.

#include <functional>
#include <optional>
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

    // Where LoadStringA looks first: the string of a module's resources, if it has one.
    using Source = std::function<std::optional<std::string>(HINSTANCE, UINT)>;
    static void setResourceSource(Source source);
};

}  // namespace platform
