#pragma once
// One named element of a page under construction: a text, ordered (name, value) attributes whose
// names may repeat, and child groups. The name selects the HTML template that renders the group;
// its attributes fill the template's tags. Groups are values: copies share nothing.
//
// Texts are plain text (a node's name, an entry's text), written into the page with their
// "&", "<", ">" and quotes escaped; an attribute added as markup (a table cell in bold, the
// links to a table's notes) is HTML and written as it stands.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/com/Bstr.h"
#include "platform/com/Property.h"

namespace kez {

// A COM string as narrow text in the ANSI code page; null and empty give the empty text.
std::string bstrToStdString(BSTR bstr);
// A text property of a COM object as narrow text; a failed call raises its ComError.
template <class I, class O>
std::string textAttribute(O* object, HRESULT (I::*get)(BSTR*))
{
    return bstrToStdString(platform::com::textProperty(object, get).get());
}

class PageGroup {
public:
    using Attribute = std::pair<std::string, std::string>;

    PageGroup() = default;
    explicit PageGroup(std::string name) : name_(std::move(name)) {}

    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    const std::string& text() const { return text_; }
    void setText(std::string text) { text_ = std::move(text); }
    const std::vector<Attribute>& attributes() const { return attributes_; }
    const std::vector<PageGroup>& children() const { return children_; }
    std::vector<PageGroup>& children() { return children_; }

    // Appends the pair, whatever pairs are there already.
    void addAttribute(std::string name, std::string value);
    // Appends an attribute whose value is HTML.
    void addMarkup(std::string name, std::string html);
    void addAttribute(std::string name, const char* value);
    // A COM string, converted to the ANSI code page (null: the empty text).
    void addAttribute(std::string name, const platform::com::Bstr& value);
    // Written "%ld".
    void addAttribute(std::string name, std::int32_t value);
    // Written "%.2f".
    void addAttribute(std::string name, double value);

    // The value of the first attribute of that name (byte for byte); empty when there is none.
    std::string attribute(std::string_view name) const;
    // The same as HTML: a plain value escaped, markup as it stands.
    std::string attributeHtml(std::string_view name) const;
    // The attribute at the index as HTML.
    std::string attributeHtml(size_t index) const;
    void appendChild(PageGroup child) { children_.push_back(std::move(child)); }
    // Removes the attributes and the children; the name and the text stay.
    void clear();

private:
    std::string name_;
    std::string text_;
    std::vector<Attribute> attributes_;
    std::vector<bool> markup_;  // one an attribute: whether its value is HTML
    std::vector<PageGroup> children_;
};

}  // namespace kez
