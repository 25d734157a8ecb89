#pragma once
// Form fields as the control's input interfaces see them: type, value, checked state, the
// options of a list. The page's attributes give the first state; what the user or a program
// changes is kept beside them (the attributes, and so the page's markup, stay as written).

#include <string>
#include <vector>

#include "platform/browser/Dom.h"

namespace platform::browser {

// "text" for an input without a known type; the lower-case type otherwise.
std::string inputType(const Element& input);
// Inputs whose value is text typed by the user: text and password.
bool isTextInput(const Element& element);
bool isCheckable(const Element& element);
// Elements that take the keyboard focus: links with an address, inputs that show, lists,
// text areas and buttons.
bool isFocusable(const Element& element);

// An input's or text area's value; a list's selected option's value.
std::string fieldValue(const Element& field);
void setFieldValue(Element& field, std::string value);

bool isChecked(const Element& input);
// Checking a radio button clears the others of its group.
void setChecked(Element& input, bool checked);

std::vector<Element*> listOptions(const Element& select);
// -1 when no option is selected (a list shows its first option then).
int selectedIndex(const Element& select);
void setSelectedIndex(Element& select, int index);

}  // namespace platform::browser
