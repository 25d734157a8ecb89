#pragma once
// Form fields in the layout: an input, list, text area or button is an inline block of the
// size the field asks for (its size, cols and rows attributes, its label, its longest option),
// drawn by the control in the classic look: sunken white boxes for text, check boxes and
// radio buttons, raised grey buttons, a list with its drop-down button; with the focus
// rectangle, the caret and the selected text of the field that has the focus.

#include <litehtml/litehtml.h>
#include <memory>
#include <string>

#include "platform/browser/Dom.h"
#include "platform/browser/PageContainer.h"

namespace platform::browser {

class DocumentLayout;

class FieldBox final : public litehtml::html_tag {
public:
    FieldBox(const std::shared_ptr<litehtml::document>& doc, std::weak_ptr<Element> element,
             DocumentLayout& layout);
    void draw(litehtml::uint_ptr hdc, int x, int y, const litehtml::position* clip) override;

private:
    std::weak_ptr<Element> element_;
    DocumentLayout& layout_;
};

bool isFormField(const Element& element);
// The CSS size of a field's box (its content box holds the whole field, frame included);
// "display: none" for hidden inputs.
std::string fieldSizeStyle(const Element& field, DocumentLayout& layout);

}  // namespace platform::browser
