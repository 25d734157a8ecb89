/*
 * Reads and changes the state of form fields. Reading looks first at the current value or checked
 * state kept on the element and falls back on the page's attributes or text while there is none;
 * writing sets that current state alone. A list has no state of its own here: its selection lives
 * in the checked state of its options.
 */
#include "platform/browser/Forms.h"

#include "platform/browser/Tables.h"
#include "platform/os/Text.h"

namespace platform::browser {

// Blanks and case are dropped before the comparison, so " CheckBox " is "checkbox", while "email"
// is not in the list and counts as "text".
std::string inputType(const Element& input)
{
    std::string type = toLower(trim(input.attribute("type").value_or("")));
    for (std::string_view known : {"password", "checkbox", "radio", "submit", "reset", "button",
                                   "hidden", "image", "file"})
        if (type == known)
            return type;
    return "text";
}

bool isTextInput(const Element& element)
{
    if (!element.is("input"))
        return false;
    std::string type = inputType(element);
    return type == "text" || type == "password";
}

bool isCheckable(const Element& element)
{
    if (!element.is("input"))
        return false;
    std::string type = inputType(element);
    return type == "checkbox" || type == "radio";
}

bool isFocusable(const Element& element)
{
    if (element.hasAttribute("disabled"))
        return false;
    if (element.is("a"))
        return element.hasAttribute("href");
    if (element.is("input"))
        return inputType(element) != "hidden";
    return element.is("select") || element.is("textarea") || element.is("button");
}

// A current value wins even when it is an empty string, so a field the user has cleared does not
// fall back on the page's text.
std::string fieldValue(const Element& field)
{
    if (field.currentValue())
        return *field.currentValue();
    if (field.is("textarea"))
        return field.textContent();
    if (field.is("select")) {
        auto options = listOptions(field);
        int index = selectedIndex(field);
        if (index < 0 && !options.empty())
            index = 0;
        if (index < 0)
            return {};
        const Element& option = *options[static_cast<size_t>(index)];
        return option.attribute("value").value_or(option.textContent());
    }
    return field.attribute("value").value_or("");
}

// For a list, the first option with this value is selected; when none has it, the selection stays
// as it was.
void setFieldValue(Element& field, std::string value)
{
    if (field.is("select")) {
        auto options = listOptions(field);
        for (size_t i = 0; i < options.size(); ++i)
            if (options[i]->attribute("value").value_or(options[i]->textContent()) == value) {
                setSelectedIndex(field, static_cast<int>(i));
                return;
            }
        return;
    }
    field.setCurrentValue(std::move(value));
}

bool isChecked(const Element& input)
{
    if (input.currentChecked())
        return *input.currentChecked();
    return input.hasAttribute("checked");
}

void setChecked(Element& input, bool checked)
{
    // A group is the radio buttons with the same name in the same form; those outside a form share
    // the null form. A button without a name has no group, so the others stay as they are.
    if (checked && inputType(input) == "radio") {
        std::string name = input.attribute("name").value_or("");
        Element* form = enclosingElement(input, "form");
        Document* doc = input.document();
        if (doc && !name.empty())
            for (Element* other : doc->getElementsByTagName("input"))
                if (other != &input && inputType(*other) == "radio" &&
                    other->attribute("name").value_or("") == name &&
                    enclosingElement(*other, "form") == form && isChecked(*other))
                    other->setCurrentChecked(false);
    }
    input.setCurrentChecked(checked);
}

std::vector<Element*> listOptions(const Element& select)
{
    std::vector<Element*> options;
    select.forEachElement([&](Element& e) {
        if (e.is("option"))
            options.push_back(&e);
        return true;
    });
    return options;
}

// The current state is looked up option by option before the selected attribute, and the first
// match wins.
int selectedIndex(const Element& select)
{
    auto options = listOptions(select);
    for (size_t i = 0; i < options.size(); ++i) {
        const Element& option = *options[i];
        if (option.currentChecked() ? *option.currentChecked() : option.hasAttribute("selected"))
            return static_cast<int>(i);
    }
    return -1;
}

// Options not chosen get an explicit false, which overrides a selected attribute in the page. An
// index of -1 therefore clears the list.
void setSelectedIndex(Element& select, int index)
{
    auto options = listOptions(select);
    for (size_t i = 0; i < options.size(); ++i)
        options[i]->setCurrentChecked(static_cast<int>(i) == index);
}

}  // namespace platform::browser
