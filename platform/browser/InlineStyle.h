#pragma once
// One property of an element's style attribute, read and written as the control's style
// object does (style.visibility): other declarations of the attribute stay as they are.

#include <string>
#include <string_view>

#include "platform/browser/Dom.h"

namespace platform::browser {

// The property's value in the style attribute; empty when it is not set there.
std::string styleProperty(const Element& element, std::string_view property);
// An empty value removes the declaration.
void setStyleProperty(Element& element, std::string_view property, std::string_view value);

}  // namespace platform::browser
