/*
 * Stores and reads the attributes of a page group. The typed addAttribute overloads turn their
 * value into text and end in the string overload, which appends to attributes_ and markup_
 * together. The two vectors must keep equal length and order, since attributeHtml reads both at
 * one index to decide whether to escape.
 */
#include "shopserver/pages/PageGroup.h"

#include <cstdio>

#include "shopserver/convert/HtmlTags.h"

namespace kez {

std::string bstrToStdString(BSTR bstr) { return platform::com::bstrToAnsi(bstr); }

void PageGroup::addAttribute(std::string name, std::string value)
{
    attributes_.emplace_back(std::move(name), std::move(value));
    markup_.push_back(false);
}

void PageGroup::addMarkup(std::string name, std::string html)
{
    attributes_.emplace_back(std::move(name), std::move(html));
    markup_.push_back(true);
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
    // Rounds to two decimals, so 1.5 gives "1.50"; snprintf cuts anything longer than 63
    // characters.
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

std::string PageGroup::attributeHtml(std::string_view name) const
{
    for (size_t i = 0; i < attributes_.size(); ++i)
        if (attributes_[i].first == name)
            return attributeHtml(i);
    return {};
}

std::string PageGroup::attributeHtml(size_t index) const
{
    // An index out of range throws std::out_of_range.
    const std::string& value = attributes_.at(index).second;
    return markup_.at(index) ? value : escapeHtmlText(value);
}

void PageGroup::clear()
{
    attributes_.clear();
    // Has to go with attributes_, or new attributes would meet old flags.
    markup_.clear();
    children_.clear();
}

}  // namespace kez
