/*
 * Reads and rewrites one property inside an element's style attribute. Both calls split the
 * attribute afresh through declarations and keep no state between them; a write joins the whole
 * list again as "name: value" with "; " between, so spacing comes out normalised.
 */
#include "platform/browser/InlineStyle.h"

#include <vector>

#include "platform/os/Text.h"

namespace platform::browser {

namespace {

struct Declaration {
    std::string name;
    std::string value;
};

std::vector<Declaration> declarations(std::string_view style)
{
    std::vector<Declaration> list;
    size_t start = 0;
    while (start <= style.size()) {
        size_t end = style.find(';', start);
        if (end == std::string_view::npos)
            end = style.size();
        std::string_view part = style.substr(start, end - start);
        // The first colon splits, so a value may hold colons of its own.
        size_t colon = part.find(':');
        if (colon != std::string_view::npos) {
            std::string_view name = trim(part.substr(0, colon));
            if (!name.empty())
                list.push_back({std::string(name), std::string(trim(part.substr(colon + 1)))});
        }
        start = end + 1;
    }
    return list;
}

}  // namespace

std::string styleProperty(const Element& element, std::string_view property)
{
    // The last match wins: "color: red; color: blue" reads as blue.
    std::string value;
    for (auto& d : declarations(element.attribute("style").value_or("")))
        if (equalsIgnoreCase(d.name, property))
            value = d.value;
    return value;
}

void setStyleProperty(Element& element, std::string_view property, std::string_view value)
{
    auto list = declarations(element.attribute("style").value_or(""));
    bool set = false;
    std::string text;
    for (auto& d : list) {
        if (equalsIgnoreCase(d.name, property)) {
            // The first match takes the new value and later ones are dropped, so setting green on
            // "color: red; color: blue" leaves "color: green". An empty value drops them all.
            if (set || value.empty())
                continue;
            d.value = std::string(value);
            set = true;
        }
        text += (text.empty() ? "" : "; ") + d.name + ": " + d.value;
    }
    if (!set && !value.empty())
        text += (text.empty() ? "" : "; ") + std::string(property) + ": " + std::string(value);
    if (text.empty())
        element.removeAttribute("style");
    else
        element.setAttribute("style", text);
}

}  // namespace platform::browser
