#pragma once
// The HTML object model of one browser control as COM objects over the document trees: the
// document (with load and save, and the print command), its window and location, elements
// (with the table, input and anchor interfaces where the element is one), collections and
// styles. An element, a document and a window are each always the same object while someone
// holds it, so that identity comparisons hold; elements keep working on their tree after the
// control closed (geometry and focus then fail).

#include <memory>
#include <string>
#include <unordered_map>

#include "platform/browser/BrowserWindow.h"
#include "platform/browser/com/HtmlInterfaces.h"

namespace platform::browser::com {

using platform::com::ComPtr;

class DocumentObject;
class ElementObject;
class WindowObject;

class ObjectModel : public std::enable_shared_from_this<ObjectModel> {
public:
    explicit ObjectModel(BrowserWindow* window) : window_(window) {}

    // The control's window; null once the control closed.
    BrowserWindow* browserWindow() const { return window_; }
    void detach() { window_ = nullptr; }

    ComPtr<IHTMLDocument2> document(const std::shared_ptr<Document>& document);
    // Null for a null element.
    ComPtr<IHTMLElement> element(Element* element);
    // The page element of an element object of this model; null for any other object.
    Element* elementOf(IHTMLElement* object) const;
    ComPtr<IHTMLWindow2> window(const std::shared_ptr<Document>& document);
    // The frame that shows a document; null when none does (any more).
    Frame* frameOf(const Document& document) const;

    // A page element's event, to the sinks advised on its object.
    void elementEvent(Element& element, ElementEvent event);
    // The print command: the window's onbeforeprint, the printout, onafterprint.
    HRESULT print(const std::shared_ptr<Document>& document, const std::string& header,
                  const std::string& footer);

    // Objects leave the registry when they die.
    void forget(const Element* element) { elements_.erase(element); }
    void forget(const DocumentObject* object);
    void forget(const WindowObject* object);

private:
    BrowserWindow* window_;
    std::unordered_map<const Element*, ElementObject*> elements_;
    std::unordered_map<const Document*, DocumentObject*> documents_;
    std::unordered_map<const Document*, WindowObject*> windows_;
};

// UTF-8 and BSTR.
BSTR toBstr(std::string_view utf8);
std::string fromBstr(BSTR text);

}  // namespace platform::browser::com
