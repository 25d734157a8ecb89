#include "shopserver/pages/PageGroup.h"

#include <cstdio>

#include "platform/os/CodePage.h"

namespace kez {

std::string bstrToStdString(const char16_t* bstr)
{
    if (!bstr)
        return {};
    return platform::utf16ToCp1252(std::u16string_view(bstr));
}

void PageGroup::addAttribute(std::string name, std::string value)
{
    attributes_.emplace_back(std::move(name), std::move(value));
}

void PageGroup::addAttribute(std::string name, const char* value)
{
    addAttribute(std::move(name), std::string(value ? value : ""));
}

void PageGroup::addAttribute(std::string name, std::u16string_view value)
{
    addAttribute(std::move(name), platform::utf16ToCp1252(value));
}

void PageGroup::addAttribute(std::string name, std::int32_t value)
{
    addAttribute(std::move(name), std::to_string(value));
}

void PageGroup::addAttribute(std::string name, double value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", value);
    addAttribute(std::move(name), std::string(text));
}

std::string PageGroup::attribute(std::string_view name) const
{
    for (const auto& [n, value] : attributes_)
        if (n == name)
            return value;
    return {};
}

void PageGroup::clear()
{
    attributes_.clear();
    children_.clear();
}

}  // namespace kez
