#include "shopserver/pages/PageGroup.h"

#include <cstdio>


namespace kez {

std::string bstrToStdString(BSTR bstr) { return platform::com::bstrToAnsi(bstr); }

void PageGroup::addAttribute(std::string name, std::string value)
{
    attributes_.emplace_back(std::move(name), std::move(value));
}

void PageGroup::addAttribute(std::string name, const char* value)
{
    addAttribute(std::move(name), std::string(value ? value : ""));
}

void PageGroup::addAttribute(std::string name, const platform::com::Bstr& value)
{
    addAttribute(std::move(name), bstrToStdString(value.get()));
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
