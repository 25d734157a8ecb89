#include "shell/features/Feature.h"

#include "platform/framework/WinApp.h"

namespace kez {

std::string Feature::title()
{
    std::string text = fw::loadResourceString(nameId());
    size_t newline = text.find('\n');
    return newline == std::string::npos ? text : text.substr(0, newline);
}

}  // namespace kez
