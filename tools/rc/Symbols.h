#pragma once
// The constants a resource script may use without including the Windows headers' definitions:
// window, dialog and control styles, virtual keys, dialog answers, version-resource flags and
// languages.

#include <optional>
#include <string_view>

namespace kez::rc {

std::optional<long> builtinSymbol(std::string_view name);

}  // namespace kez::rc
