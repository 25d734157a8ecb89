#include "platform/resources/ResourceTypes.h"

#include <cstdlib>

#include "platform/os/Text.h"

namespace platform {

ResourceId::ResourceId(std::string_view name) : name_(toUpper(name)) {}

ResourceId ResourceId::fromArgument(const char* argument)
{
    if (IS_INTRESOURCE(argument))
        return ResourceId(static_cast<WORD>(reinterpret_cast<std::uintptr_t>(argument)));
    if (argument[0] == '#') {
        char* end = nullptr;
        unsigned long n = std::strtoul(argument + 1, &end, 10);
        if (end != argument + 1 && *end == '\0' && n <= 0xFFFF)
            return ResourceId(static_cast<WORD>(n));
    }
    return ResourceId(std::string_view(argument));
}

std::string ResourceId::toString() const
{
    return isNumber_ ? std::to_string(number_) : name_;
}

bool ResourceId::operator<(const ResourceId& other) const
{
    // Names sort before numbers, as in a module's resource directory.
    if (isNumber_ != other.isNumber_)
        return !isNumber_;
    return isNumber_ ? number_ < other.number_ : name_ < other.name_;
}

}  // namespace platform
