/*
 * Wraps documents, windows and elements of the browser in COM objects, through which callers read
 * and change a page. ObjectModel finds or makes the wrapper of a node and notes it in a map of
 * plain pointers; the wrapper shares ownership of its node and of the model, and its destructor
 * takes the entry out again. Setters change the tree directly, and most of them then ask the
 * browser window to refresh. The window can be absent and a document can be in no frame, so calls
 * that need either have a fallback. Events go the other way, from ObjectModel to the connection
 * point of an existing wrapper.
 */
#include "platform/browser/com/HtmlObjects.h"

#include <algorithm>

#include "platform/browser/Forms.h"
#include "platform/browser/HtmlParser.h"
#include "platform/browser/InlineStyle.h"
#include "platform/browser/Printing.h"
#include "platform/browser/Serializer.h"
#include "platform/browser/Tables.h"
#include "platform/browser/Url.h"
#include "platform/com/Activation.h"
#include "platform/com/Bstr.h"
#include "platform/com/ComObject.h"
#include "platform/com/ConnectionPoints.h"
#include "platform/com/EnumVariant.h"
#include "platform/com/MemoryStream.h"
#include "platform/com/SafeArray.h"
#include "platform/com/Variant.h"
#include "platform/com/XmlDom.h"
#include "platform/os/CodePage.h"
#include "platform/os/Text.h"

namespace platform::browser::com {

using platform::com::ComObject;
using platform::com::ConnectionPoint;
using platform::com::ConnectionPointContainerImpl;
using platform::com::DispatchImpl;
using platform::com::InterfaceList;
using platform::com::Variant;
using platform::com::makeObject;

// The caller owns the result and has to free it or pass it on, as putBstr does with its out
// parameter.
BSTR toBstr(std::string_view utf8)
{
    return platform::com::bstrFromUtf8(utf8);
}

std::string fromBstr(BSTR text)
{
    // By COM convention a null BSTR stands for the empty string, so callers of this function need
    // no null check of their own.
    return text ? platform::com::bstrToUtf8(text) : std::string();
}

namespace {

constexpr CLSID CLSID_HTMLDocument = guid("25336920-03F9-11CF-8FD0-00AA00686F13");
// The element property that gives a data island's XML document.
constexpr DISPID kXmlDocumentDispid = 0x10000;

// For results that already have the interface type of the out parameter; handAs below is for those
// that must be asked for another interface.
template <class T>
HRESULT hand(const ComPtr<T>& object, T** out)
{
    if (!out)
        return E_POINTER;
    return object.copyTo(out);
}

// Gives the object out under another interface. QueryInterface counts the reference that the
// caller gets, and an object without that interface makes the call fail with its error.
template <class T, class U>
HRESULT handAs(const ComPtr<T>& object, U** out)
{
    if (!out)
        return E_POINTER;
    *out = nullptr;
    // Finding nothing is a success with a null result: a table without a head gives S_OK and null
    // from get_tHead. Callers have to test the pointer as well as the HRESULT.
    if (!object)
        return S_OK;
    return object->QueryInterface(U::iid, reinterpret_cast<void**>(out));
}

HRESULT putBstr(std::string_view utf8, BSTR* out)
{
    // The check comes before the conversion, so no string is allocated that nobody could free.
    if (!out)
        return E_POINTER;
    *out = toBstr(utf8);
    return S_OK;
}

HRESULT putLong(LONG value, LONG* out)
{
    if (!out)
        return E_POINTER;
    *out = value;
    return S_OK;
}

// A VARIANT as the text an attribute keeps; booleans as "true" and "false".
std::string textOf(const VARIANT& value, bool* boolean = nullptr)
{
    // Reports the original type next to the text, because "true" alone doesn't show whether a
    // boolean or a string was given. setAttribute stores both.
    if (boolean)
        *boolean = value.vt == VT_BOOL;
    // Booleans are handled before the general conversion, since the standard one writes them as
    // "-1" and "0", and getAttribute compares the stored text with "true".
    if (value.vt == VT_BOOL)
        return value.boolVal ? "true" : "false";
    if (value.vt == VT_BSTR)
        return fromBstr(value.bstrVal);
    // The conversion works on a copy, so the caller's argument stays as it was. A VT_I4 of 12
    // becomes "12"; a value with no text form gives an empty string, which the caller can't tell
    // from a real one.
    Variant copy(value);
    if (FAILED(copy.changeType(VT_BSTR)))
        return {};
    return fromBstr(copy.bstrVal);
}

NameMatch matchOf(LONG flags)
{
    // One bit decides, so other bits in flags are ignored: 0 and 2 match without regard to case, 1
    // and 3 with regard to it.
    return (flags & HTML_ATTRIBUTE_MATCH_CASE) ? NameMatch::ExactCase : NameMatch::IgnoreCase;
}

// Turns plain pointers into shared ownership. The elements must already belong to a shared_ptr, as
// shared_from_this throws otherwise.
std::vector<std::shared_ptr<Element>> holdAll(const std::vector<Element*>& elements)
{
    std::vector<std::shared_ptr<Element>> held;
    held.reserve(elements.size());
    for (Element* e : elements)
        held.push_back(std::static_pointer_cast<Element>(e->shared_from_this()));
    return held;
}

// ---- Collections --------------------------------------------------------------------------

class CollectionObject : public DispatchImpl<IHTMLElementCollection> {
public:
    using Interfaces = InterfaceList<IHTMLElementCollection>;

    // The collection is a snapshot. Elements added to the page later don't appear in it, and
    // elements removed from the page remain in it and stay usable, because items_ shares their
    // ownership.
    CollectionObject(std::shared_ptr<ObjectModel> model, std::vector<std::shared_ptr<Element>> items)
        : model_(std::move(model)), items_(std::move(items))
    {
    }

    HRESULT get_length(LONG* length) override
    {
        return putLong(static_cast<LONG>(items_.size()), length);
    }
    HRESULT get__newEnum(IUnknown** enumerator) override
    {
        if (!enumerator)
            return E_POINTER;
        std::vector<Variant> items;
        items.reserve(items_.size());
        // The pointer that element() returns lives to the end of this statement, so the Variant
        // must hold a reference of its own.
        for (auto& e : items_)
            items.emplace_back(static_cast<IDispatch*>(model_->element(e.get()).get()));
        *enumerator = platform::com::createEnumVariant(std::move(items), this).detach();
        return S_OK;
    }
    // Looks up by position when name is a number, otherwise by id or name. The second way can find
    // several elements: index then picks one, and without an index the caller gets them all as a
    // new collection.
    HRESULT item(VARIANT name, VARIANT index, IDispatch** element) override
    {
        if (!element)
            return E_POINTER;
        *element = nullptr;
        Variant number(name);
        // Strings are kept out of the number path, because "3" would convert to 3 and an element
        // whose id is "3" could not be found by it.
        if (name.vt != VT_BSTR && SUCCEEDED(number.changeType(VT_I4))) {
            // Positions count from 0, and one outside the range is no error: with four items, -1
            // and 4 both give S_OK and null.
            if (number.lVal < 0 || number.lVal >= static_cast<LONG>(items_.size()))
                return S_OK;
            return handAs(model_->element(items_[static_cast<size_t>(number.lVal)].get()), element);
        }
        std::string key = textOf(name);
        std::vector<std::shared_ptr<Element>> found;
        for (auto& e : items_)
            if (equalsIgnoreCase(e->id(), key) || equalsIgnoreCase(e->attribute("name").value_or(""), key))
                found.push_back(e);
        Variant which(index);
        // An argument that was left out arrives as VT_EMPTY or VT_ERROR. The test for VT_EMPTY is
        // needed because it converts to 0 and would pick the first match instead of giving all of
        // them.
        if (index.vt != VT_EMPTY && index.vt != VT_ERROR && SUCCEEDED(which.changeType(VT_I4))) {
            // index counts within the matches, not within the whole collection: of three elements
            // named "size", 1 gives the second.
            if (which.lVal < 0 || which.lVal >= static_cast<LONG>(found.size()))
                return S_OK;
            return handAs(model_->element(found[static_cast<size_t>(which.lVal)].get()), element);
        }
        if (found.empty())
            return S_OK;
        if (found.size() == 1)
            return handAs(model_->element(found[0].get()), element);
        // The new collection is handed out through QueryInterface, which counts the caller's
        // reference before the local pointer lets go of its own.
        auto many = makeObject<CollectionObject>(model_, std::move(found));
        return many->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(element));
    }
    HRESULT tags(VARIANT tag, IDispatch** elements) override
    {
        if (!elements)
            return E_POINTER;
        // Tag names are compared in lower case here, as in the other calls of is(), so the caller
        // may write "TR" or "tr".
        std::string name = toLower(textOf(tag));
        std::vector<std::shared_ptr<Element>> found;
        for (auto& e : items_)
            if (e->is(name))
                found.push_back(e);
        auto subset = makeObject<CollectionObject>(model_, std::move(found));
        return subset->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(elements));
    }

private:
    // Shared with the other wrappers: the model lives at least as long as an object that a caller
    // still holds.
    std::shared_ptr<ObjectModel> model_;
    std::vector<std::shared_ptr<Element>> items_;
};

// Takes the plain pointers that the browser's functions return and turns them into shared ones at
// once. The ComPtr is built before the temporary from makeObject lets go of the object.
ComPtr<IHTMLElementCollection> collection(const std::shared_ptr<ObjectModel>& model,
                                          const std::vector<Element*>& elements)
{
    return ComPtr<IHTMLElementCollection>(makeObject<CollectionObject>(model, holdAll(elements)).get());
}

// ---- Styles -------------------------------------------------------------------------------

class StyleObject : public DispatchImpl<IHTMLStyle> {
public:
    using Interfaces = InterfaceList<IHTMLStyle>;

    // Refers to the element itself, not to its wrapper, so a style object stays usable after the
    // caller has released the element's interface.
    StyleObject(std::shared_ptr<ObjectModel> model, std::shared_ptr<Element> element)
        : model_(std::move(model)), element_(std::move(element))
    {
    }

    HRESULT put_visibility(BSTR value) override { return put("visibility", value); }
    HRESULT get_visibility(BSTR* value) override { return putBstr(styleProperty(*element_, "visibility"), value); }
    HRESULT put_display(BSTR value) override { return put("display", value); }
    HRESULT get_display(BSTR* value) override { return putBstr(styleProperty(*element_, "display"), value); }

private:
    HRESULT put(const char* property, BSTR value)
    {
        std::string text = fromBstr(value);
        // These characters end a declaration or a block, so a value with one of them could bring
        // in further properties: "none;color:red" is refused with E_INVALIDARG, and the style
        // stays unchanged.
        if (text.find_first_of(";{}") != std::string::npos)
            return E_INVALIDARG;
        setStyleProperty(*element_, property, text);
        // Without a window the property is still set; there is just nothing to repaint.
        if (auto* w = model_->browserWindow())
            w->refresh();
        return S_OK;
    }

    std::shared_ptr<ObjectModel> model_;
    std::shared_ptr<Element> element_;
};

// ---- Windows and locations ----------------------------------------------------------------

class LocationObject : public DispatchImpl<IHTMLLocation> {
public:
    using Interfaces = InterfaceList<IHTMLLocation>;
    // Keeps a copy of the address from when it was made. It doesn't follow a later navigation, so
    // a caller that wants the current address asks for the location again.
    explicit LocationObject(std::string href) : href_(std::move(href)) {}
    HRESULT get_href(BSTR* href) override { return putBstr(href_, href); }

private:
    std::string href_;
};

}  // namespace

// ---- Elements -----------------------------------------------------------------------------

// IHTMLElement's late binding, with the data island's "XMLDocument" property.
class ElementDispatch : public DispatchImpl<IHTMLElement> {
public:
    // names[0] is the member and the rest are names of its arguments, of which this property has
    // none. Asked for two names, it answers 0x10000 and DISPID_UNKNOWN with DISP_E_UNKNOWNNAME, so
    // the member is still identified. Other names go to the interface's own description.
    HRESULT GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID lcid, DISPID* ids) override
    {
        if (count >= 1 && names && names[0] && equalsIgnoreCase(fromBstr(names[0]), "XMLDocument")) {
            ids[0] = kXmlDocumentDispid;
            for (UINT i = 1; i < count; ++i)
                ids[i] = DISPID_UNKNOWN;
            return count == 1 ? S_OK : DISP_E_UNKNOWNNAME;
        }
        return DispatchImpl<IHTMLElement>::GetIDsOfNames(riid, names, count, lcid, ids);
    }
    HRESULT Invoke(DISPID id, REFIID riid, LCID lcid, WORD flags, DISPPARAMS* params,
                   VARIANT* result, EXCEPINFO* exception, UINT* argumentError) override
    {
        if (id == kXmlDocumentDispid) {
            // flags holds bits, and late-bound callers often set method and property get together
            // (1 | 2 = 3), so the test is for the one bit. A call that doesn't ask for reading is
            // refused.
            if (!(flags & DISPATCH_PROPERTYGET))
                return DISP_E_MEMBERNOTFOUND;
            return xmlDocument(result);
        }
        return DispatchImpl<IHTMLElement>::Invoke(id, riid, lcid, flags, params, result,
                                                  exception, argumentError);
    }

protected:
    // Left to ElementObject, because this class adds the name and number of the property but has
    // no element to read.
    virtual HRESULT xmlDocument(VARIANT* result) = 0;
};

// One class serves elements of any tag, since the kind is known only at run time. Interfaces lists
// what all elements answer, and queryExtraInterface adds the rest by tag name. Several bases bring
// their own IDispatch, so a conversion to it has to name the base it goes through.
class ElementObject : public ElementDispatch,
                      public DispatchImpl<IHTMLElement2>,
                      public DispatchImpl<IHTMLTable>,
                      public DispatchImpl<IHTMLTableSection>,
                      public DispatchImpl<IHTMLTableRow>,
                      public DispatchImpl<IHTMLInputElement>,
                      public DispatchImpl<IHTMLInputTextElement>,
                      public DispatchImpl<IHTMLAnchorElement>,
                      public ConnectionPointContainerImpl {
public:
    using Interfaces = InterfaceList<IHTMLElement, IHTMLElement2, IConnectionPointContainer>;

    ElementObject(std::shared_ptr<ObjectModel> model, std::shared_ptr<Element> element)
        : model_(std::move(model)), element_(std::move(element))
    {
        // Form fields get a connection point, and for other elements events_ stays null, which
        // elementEvent tests. The element has to be in place by now, because isFormField reads it.
        if (isFormField())
            events_ = &addConnectionPoint(DIID_HTMLInputTextElementEvents);
    }
    // The model's map holds a plain pointer to this object, so the entry has to go before the
    // object does. The body of a destructor runs before the members are destroyed, so model_ and
    // element_ are still valid here.
    ~ElementObject() { model_->forget(element_.get()); }

    // The interfaces an element answers by its kind.
    HRESULT queryExtraInterface(REFIID riid, void** result)
    {
        // Each base lies at its own address within the object, so the pointer must be cast to
        // exactly the interface asked for before it becomes a void*. Otherwise the caller would
        // call through the wrong method table.
        void* found = nullptr;
        const Element& e = *element_;
        // The tag decides as well as the identity: a tbody answers IHTMLTableSection but gives
        // E_NOINTERFACE for IHTMLTable. The result is set to null in that case, as QueryInterface
        // requires.
        if (riid == IHTMLTable::iid && e.is("table"))
            found = static_cast<IHTMLTable*>(this);
        else if (riid == IHTMLTableSection::iid && (e.is("thead") || e.is("tbody") || e.is("tfoot")))
            found = static_cast<IHTMLTableSection*>(this);
        else if (riid == IHTMLTableRow::iid && e.is("tr"))
            found = static_cast<IHTMLTableRow*>(this);
        else if (riid == IHTMLInputElement::iid && e.is("input"))
            found = static_cast<IHTMLInputElement*>(this);
        else if (riid == IHTMLInputTextElement::iid && isTextInput(e))
            found = static_cast<IHTMLInputTextElement*>(this);
        else if (riid == IHTMLAnchorElement::iid && e.is("a"))
            found = static_cast<IHTMLAnchorElement*>(this);
        *result = found;
        if (!found)
            return E_NOINTERFACE;
        // The caller gets one reference, as from any QueryInterface. The cast picks one of the
        // bases, since AddRef is reachable through several of them.
        static_cast<IHTMLElement*>(this)->AddRef();
        return S_OK;
    }

    ConnectionPoint* events() const { return events_; }

    // IHTMLElement
    HRESULT setAttribute(BSTR name, VARIANT value, LONG flags) override
    {
        std::string key = fromBstr(name);
        // A null name and an empty one both end here, since fromBstr turns null into "".
        if (key.empty())
            return E_INVALIDARG;
        bool boolean = false;
        std::string text = textOf(value, &boolean);
        element_->setAttribute(key, text, matchOf(flags), boolean);
        changed();
        return S_OK;
    }
    HRESULT getAttribute(BSTR name, LONG flags, VARIANT* value) override
    {
        if (!value)
            return E_POINTER;
        VariantInit(value);
        const Attribute* a = element_->findAttribute(fromBstr(name), matchOf(flags));
        // A missing attribute is a success with VT_NULL, which keeps it apart from one that is
        // present but empty: that one gives VT_BSTR with an empty string.
        if (!a) {
            value->vt = VT_NULL;
            return S_OK;
        }
        if (a->boolean) {
            value->vt = VT_BOOL;
            value->boolVal = a->value == "true" ? VARIANT_TRUE : VARIANT_FALSE;
        } else {
            value->vt = VT_BSTR;
            // The string belongs to the caller's VARIANT, and VariantClear frees it.
            value->bstrVal = toBstr(a->value);
        }
        return S_OK;
    }
    HRESULT removeAttribute(BSTR name, LONG flags, VARIANT_BOOL* removed) override
    {
        bool done = element_->removeAttribute(fromBstr(name), matchOf(flags));
        // removed may be null here, as the removal itself doesn't depend on whether the caller
        // wants to know.
        if (removed)
            *removed = done ? VARIANT_TRUE : VARIANT_FALSE;
        changed();
        return S_OK;
    }
    HRESULT get_id(BSTR* id) override { return putBstr(element_->id(), id); }
    HRESULT put_id(BSTR id) override
    {
        element_->setAttribute("id", fromBstr(id));
        return S_OK;
    }
    HRESULT get_tagName(BSTR* tag) override { return putBstr(toUpper(element_->tagName()), tag); }
    HRESULT get_parentElement(IHTMLElement** parent) override
    {
        return hand(model_->element(element_->parentElement()), parent);
    }
    HRESULT get_style(IHTMLStyle** style) override
    {
        return hand(ComPtr<IHTMLStyle>(makeObject<StyleObject>(model_, element_).get()), style);
    }
    HRESULT click() override
    {
        if (auto* w = model_->browserWindow()) {
            w->view().click(*element_);
            w->refresh();
        }
        return S_OK;
    }
    // The edges are widened before the subtraction, because the difference of two ints can exceed
    // int: 2000000000 minus -2000000000 is 4000000000, which offset then brings back to
    // 2147483647.
    HRESULT get_offsetLeft(LONG* value) override { return offset(value, [](const RECT& r, const RECT& p) { return static_cast<long long>(r.left) - p.left; }); }
    HRESULT get_offsetTop(LONG* value) override { return offset(value, [](const RECT& r, const RECT& p) { return static_cast<long long>(r.top) - p.top; }); }
    HRESULT get_offsetWidth(LONG* value) override { return offset(value, [](const RECT& r, const RECT&) { return static_cast<long long>(r.right) - r.left; }); }
    HRESULT get_offsetHeight(LONG* value) override { return offset(value, [](const RECT& r, const RECT&) { return static_cast<long long>(r.bottom) - r.top; }); }
    HRESULT get_offsetParent(IHTMLElement** parent) override
    {
        Frame* frame = frameOfElement();
        return hand(model_->element(frame ? frame->layout().offsetParent(*element_) : nullptr), parent);
    }
    HRESULT put_innerHTML(BSTR html) override
    {
        // Wrappers of the replaced children stay usable for callers that hold them, as a wrapper
        // shares ownership of its element.
        setInnerHtml(*element_, fromBstr(html));
        changed();
        return S_OK;
    }
    HRESULT get_innerHTML(BSTR* html) override { return putBstr(innerHtml(*element_), html); }
    HRESULT put_innerText(BSTR text) override
    {
        element_->replaceChildren({makeText(fromBstr(text))});
        changed();
        return S_OK;
    }
    HRESULT get_innerText(BSTR* text) override { return putBstr(element_->textContent(), text); }
    HRESULT get_outerHTML(BSTR* html) override { return putBstr(outerHtml(*element_), html); }
    HRESULT get_all(IDispatch** all) override
    {
        std::vector<Element*> elements;
        element_->forEachElement([&](Element& e) {
            elements.push_back(&e);
            return true;
        });
        return handAs(collection(model_, elements), all);
    }
    HRESULT get_children(IDispatch** children) override
    {
        std::vector<Element*> elements;
        // Children can also be text, which the test leaves out; it is also what makes the cast to
        // Element valid.
        for (auto& child : element_->children())
            if (child->isElement())
                elements.push_back(static_cast<Element*>(child.get()));
        return handAs(collection(model_, elements), children);
    }

    // IHTMLElement2
    HRESULT focus() override
    {
        if (auto* w = model_->browserWindow()) {
            w->view().focus(element_.get());
            w->refresh();
        }
        return S_OK;
    }
    HRESULT blur() override
    {
        // Drops the focus just when this element has it; without the comparison, blur on one field
        // would take the focus away from another.
        if (auto* w = model_->browserWindow(); w && w->view().focusedElement() == element_.get()) {
            w->view().focus(nullptr);
            w->refresh();
        }
        return S_OK;
    }
    HRESULT get_clientHeight(LONG* value) override { return client(value, false); }
    HRESULT get_clientWidth(LONG* value) override { return client(value, true); }
    HRESULT get_clientTop(LONG* value) override { return putLong(0, value); }
    HRESULT get_clientLeft(LONG* value) override { return putLong(0, value); }
    // The axis that isn't set is passed as nullopt and keeps its position.
    HRESULT put_scrollTop(LONG value) override { return scrollTo(std::nullopt, value); }
    HRESULT get_scrollTop(LONG* value) override { return scrollPosition(value, false); }
    HRESULT put_scrollLeft(LONG value) override { return scrollTo(value, std::nullopt); }
    HRESULT get_scrollLeft(LONG* value) override { return scrollPosition(value, true); }
    HRESULT get_scrollHeight(LONG* value) override { return scrollSize(value, false); }
    HRESULT get_scrollWidth(LONG* value) override { return scrollSize(value, true); }

    // IHTMLTable and IHTMLTableSection
    HRESULT get_rows(IHTMLElementCollection** rows) override
    {
        // Answers for a table and for a section alike, since both interfaces share this method;
        // sectionRows gets whichever element this is.
        return hand(collection(model_, sectionRows(*element_)), rows);
    }
    HRESULT get_tHead(IHTMLTableSection** head) override
    {
        return handAs(model_->element(tableHead(*element_)), head);
    }
    HRESULT get_tFoot(IHTMLTableSection** foot) override
    {
        return handAs(model_->element(tableFoot(*element_)), foot);
    }
    HRESULT get_tBodies(IHTMLElementCollection** bodies) override
    {
        return hand(collection(model_, tableBodies(*element_)), bodies);
    }
    HRESULT createTHead(IDispatch** head) override { return made(createTableHead(*element_), head); }
    HRESULT deleteTHead() override
    {
        deleteTableHead(*element_);
        changed();
        return S_OK;
    }
    HRESULT createTFoot(IDispatch** foot) override { return made(createTableFoot(*element_), foot); }
    HRESULT deleteTFoot() override
    {
        deleteTableFoot(*element_);
        changed();
        return S_OK;
    }
    HRESULT insertRow(LONG index, IDispatch** row) override
    {
        // The full name is needed: a plain insertRow would find this class's own method instead of
        // the browser's function. The same holds for the other row and cell calls.
        Element* made = platform::browser::insertRow(*element_, index);
        if (!made)
            return E_INVALIDARG;
        // The local pointer hides the member function of the same name, hence this->. An index
        // that was refused has already returned, so nothing is refreshed for it.
        return this->made(made, row);
    }
    HRESULT deleteRow(LONG index) override
    {
        if (!platform::browser::deleteRow(*element_, index))
            return E_INVALIDARG;
        changed();
        return S_OK;
    }

    // IHTMLTableRow
    HRESULT get_rowIndex(LONG* index) override { return putLong(platform::browser::rowIndex(*element_), index); }
    HRESULT get_cells(IHTMLElementCollection** cells) override
    {
        return hand(collection(model_, rowCells(*element_)), cells);
    }
    HRESULT insertCell(LONG index, IDispatch** cell) override
    {
        Element* made = platform::browser::insertCell(*element_, index);
        if (!made)
            return E_INVALIDARG;
        return this->made(made, cell);
    }
    HRESULT deleteCell(LONG index) override
    {
        if (!platform::browser::deleteCell(*element_, index))
            return E_INVALIDARG;
        changed();
        return S_OK;
    }

    // IHTMLInputElement and IHTMLInputTextElement
    HRESULT get_type(BSTR* type) override { return putBstr(inputType(*element_), type); }
    // One override for both input interfaces, which declare the same signature; get_type,
    // get_value and select are shared in the same way.
    HRESULT put_value(BSTR value) override
    {
        setFieldValue(*element_, fromBstr(value));
        changed();
        return S_OK;
    }
    HRESULT get_value(BSTR* value) override { return putBstr(fieldValue(*element_), value); }
    HRESULT get_name(BSTR* name) override { return putBstr(element_->attribute("name").value_or(""), name); }
    HRESULT select() override
    {
        if (auto* w = model_->browserWindow()) {
            w->view().selectAll(*element_);
            w->refresh();
        }
        return S_OK;
    }
    HRESULT put_checked(VARIANT_BOOL checked) override
    {
        // Any value other than VARIANT_FALSE checks the box, so a caller that passes 1 instead of
        // VARIANT_TRUE (-1) gets what it means.
        setChecked(*element_, checked != VARIANT_FALSE);
        changed();
        return S_OK;
    }
    HRESULT get_checked(VARIANT_BOOL* checked) override
    {
        if (!checked)
            return E_POINTER;
        *checked = isChecked(*element_) ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }

    // IHTMLAnchorElement
    HRESULT put_href(BSTR href) override
    {
        element_->setAttribute("href", fromBstr(href));
        changed();
        return S_OK;
    }
    HRESULT get_href(BSTR* href) override
    {
        // A missing or empty href reads as an empty string and not as the page's own address.
        // Otherwise a written "b.htm" is resolved against the address of the frame's page, or
        // returned as written when the document is in no frame.
        std::string written = element_->attribute("href").value_or("");
        Frame* frame = frameOfElement();
        return putBstr(frame && !written.empty() ? resolveUrl(frame->locationUrl(), written) : written, href);
    }

protected:
    HRESULT xmlDocument(VARIANT* result) override
    {
        if (!result)
            return E_POINTER;
        VariantInit(result);
        // Each read parses the element's inner markup into a new XML document. Changes a caller
        // makes to that document don't reach the page, and two reads give two separate documents.
        ComPtr<IXMLDOMDocument> xml;
        HRESULT hr = CoCreateInstance(CLSID_XmlDomDocument6, nullptr, CLSCTX_INPROC_SERVER,
                                      IXMLDOMDocument::iid, xml.outVoid());
        if (FAILED(hr))
            return hr;
        VARIANT_BOOL loaded = VARIANT_FALSE;
        auto text = platform::com::Bstr::attach(toBstr(innerHtml(*element_)));
        // Whether the text parsed doesn't affect the result: the caller gets the document object
        // and S_OK either way, and has to look into the document to find out.
        xml->loadXML(text.get(), &loaded);
        result->vt = VT_DISPATCH;
        // The reference moves from the ComPtr into the caller's VARIANT without being counted
        // again; clearing the VARIANT releases it.
        result->pdispVal = xml.detach();
        return S_OK;
    }

private:
    bool isFormField() const
    {
        return element_->is("input") || element_->is("select") || element_->is("textarea");
    }
    // Null for an element outside a document and for a document that no frame shows any more, so
    // callers have to test the result.
    Frame* frameOfElement() const
    {
        Document* doc = element_->document();
        return doc ? model_->frameOf(*doc) : nullptr;
    }
    // Lays the frame out, then answers its layout (null without one).
    DocumentLayout* layout() const
    {
        Frame* frame = frameOfElement();
        auto* w = model_->browserWindow();
        if (!frame || !w)
            return nullptr;
        // Brings the layout up to date with changes made since the last one. Reading the frame's
        // layout before this call could give boxes of the earlier page content.
        w->view().update();
        return &frame->layout();
    }
    // The body and the document element stand for the visible page: their client size, scroll size
    // and scroll position are taken from the frame instead of from a box.
    bool isViewport() const
    {
        Document* doc = element_->document();
        return doc && (element_.get() == doc->body() || element_.get() == doc->documentElement());
    }
    // Called by methods after they have changed the tree, so that the window shows the new state;
    // without a window it does nothing.
    void changed()
    {
        if (auto* w = model_->browserWindow())
            w->refresh();
    }
    // The common end of the calls that create a part of a table: refresh first, then wrap the new
    // element for the caller.
    HRESULT made(Element* element, IDispatch** out)
    {
        changed();
        return handAs(model_->element(element), out);
    }
    // A measure of the element's border box against its offset parent's, taken wide and held
    // within int: a page may place the two near int's opposite ends.
    template <class F>
    HRESULT offset(LONG* value, F part)
    {
        if (!value)
            return E_POINTER;
        *value = 0;
        // The caller already has a 0 at this point, so an element without a window, a frame or a
        // box reports 0 and S_OK.
        DocumentLayout* l = layout();
        if (!l || isViewport())
            return S_OK;
        auto box = l->borderBox(*element_);
        if (!box)
            return S_OK;
        // Stays all zero when there is no offset parent or when it is the body, which makes the
        // measure count from the origin. A box at left 120 in a parent at left 100 gives 20;
        // directly in the body it gives 120.
        RECT parent{};
        // The document can't be null here, because layout() has returned null for an element
        // without one.
        if (Element* p = l->offsetParent(*element_); p && p != element_->document()->body())
            if (auto pb = l->borderBox(*p))
                parent = *pb;
        *value = withinInt(part(*box, parent));
        return S_OK;
    }
    HRESULT client(LONG* value, bool width)
    {
        if (!value)
            return E_POINTER;
        *value = 0;
        DocumentLayout* l = layout();
        if (!l)
            return S_OK;
        if (isViewport()) {
            // The frame needs no test of its own: layout() gave a result, and it does so only for
            // an element with a frame.
            const RECT& r = frameOfElement()->rect();
            *value = width ? r.right - r.left : r.bottom - r.top;
            return S_OK;
        }
        // The padding box leaves out the border, so this size is the inner one, whereas offset
        // measures the border box.
        if (auto box = l->paddingBox(*element_))
            *value = width ? box->right - box->left : box->bottom - box->top;
        return S_OK;
    }
    HRESULT scrollSize(LONG* value, bool width)
    {
        if (!value)
            return E_POINTER;
        // layout() is called for its effect as well as its result: it updates the view before the
        // frame's scroll size is read. For elements other than the viewport the size falls back to
        // the client size, so they report no hidden content.
        if (isViewport() && layout()) {
            SIZE size = frameOfElement()->scrollSize();
            *value = width ? size.cx : size.cy;
            return S_OK;
        }
        return client(value, width);
    }
    HRESULT scrollPosition(LONG* value, bool left)
    {
        if (!value)
            return E_POINTER;
        *value = 0;
        if (isViewport() && layout()) {
            POINT p = frameOfElement()->scroll();
            *value = left ? p.x : p.y;
        }
        return S_OK;
    }
    HRESULT scrollTo(std::optional<LONG> x, std::optional<LONG> y)
    {
        // Setting a position on an ordinary element is accepted and has no effect, which fits
        // scrollPosition answering 0 for it.
        if (!isViewport() || !layout())
            return S_OK;
        Frame* frame = frameOfElement();
        POINT p = frame->scroll();
        // The missing axis keeps its current value: from (40, 300), put_scrollTop(500) goes to
        // (40, 500).
        frame->scrollTo(x.value_or(p.x), y.value_or(p.y));
        changed();
        return S_OK;
    }

    std::shared_ptr<ObjectModel> model_;
    std::shared_ptr<Element> element_;
    // Points to a connection point that was added to the container base, so this class doesn't
    // delete it. Null for elements that aren't form fields.
    ConnectionPoint* events_ = nullptr;
};

class WindowObject : public DispatchImpl<IHTMLWindow2>, public ConnectionPointContainerImpl {
public:
    using Interfaces = InterfaceList<IHTMLWindow2, IConnectionPointContainer>;

    // A window object belongs to one document, not to a frame, and keeps that document alive.
    // Whether a frame still shows it is looked up again on each call that needs to know.
    WindowObject(std::shared_ptr<ObjectModel> model, std::shared_ptr<Document> document)
        : model_(std::move(model)), document_(std::move(document)),
          events_(addConnectionPoint(DIID_HTMLWindowEvents))
    {
    }
    // forget reads the document of this object to find the map entry, so it has to run while
    // document_ still exists, as it does in the destructor's body.
    ~WindowObject() { model_->forget(this); }

    const Document* document() const { return document_.get(); }
    ConnectionPoint& events() { return events_; }

    HRESULT get_document(IHTMLDocument2** document) override
    {
        return hand(model_->document(document_), document);
    }
    HRESULT get_location(IHTMLLocation** location) override
    {
        // A document that is no longer shown has no frame, and its location is then an empty
        // string; DocumentObject answers about:blank in the same case.
        Frame* frame = model_->frameOf(*document_);
        return hand(ComPtr<IHTMLLocation>(
                        makeObject<LocationObject>(frame ? frame->locationUrl() : "").get()),
                    location);
    }
    HRESULT get_name(BSTR* name) override
    {
        Frame* frame = model_->frameOf(*document_);
        return putBstr(frame ? frame->name() : "", name);
    }
    // Uses the same two texts that DocumentObject::Exec starts from, so a change to one default
    // belongs in both places.
    HRESULT print() override { return model_->print(document_, "&w&bPage &p of &P", "&u&b&d"); }

private:
    std::shared_ptr<ObjectModel> model_;
    std::shared_ptr<Document> document_;
    ConnectionPoint& events_;
};

class DocumentObject : public DispatchImpl<IHTMLDocument2>,
                       public DispatchImpl<IHTMLDocument3>,
                       public IPersistStreamInit,
                       public IOleCommandTarget {
public:
    using Interfaces =
        InterfaceList<IHTMLDocument2, IHTMLDocument3, IPersistStreamInit, IOleCommandTarget>;

    DocumentObject(std::shared_ptr<ObjectModel> model, std::shared_ptr<Document> document)
        : model_(std::move(model)), document_(std::move(document))
    {
    }
    ~DocumentObject() { model_->forget(this); }

    const Document* document() const { return document_.get(); }

    // IHTMLDocument2
    HRESULT get_all(IHTMLElementCollection** all) override
    {
        return hand(collection(model_, document_->all()), all);
    }
    HRESULT get_body(IHTMLElement** body) override { return hand(model_->element(document_->body()), body); }
    HRESULT get_activeElement(IHTMLElement** element) override
    {
        return hand(model_->element(document_->activeElement()), element);
    }
    HRESULT get_title(BSTR* title) override { return putBstr(document_->title(), title); }
    HRESULT put_title(BSTR title) override
    {
        // Changes the first title element, or adds one to the head if there is none. A document
        // with neither a title nor a head is left as it is, and the call still succeeds.
        auto found = document_->getElementsByTagName("title");
        if (!found.empty()) {
            found[0]->replaceChildren({makeText(fromBstr(title))});
        } else if (Element* head = document_->head()) {
            auto element = makeElement("title");
            element->appendChild(makeText(fromBstr(title)));
            head->appendChild(element);
        }
        return S_OK;
    }
    HRESULT get_readyState(BSTR* state) override
    {
        Frame* frame = model_->frameOf(*document_);
        // A document in no frame counts as complete, so a caller that waits for that state doesn't
        // wait forever on a page that was replaced.
        return putBstr(frame && frame->busy() ? "loading" : "complete", state);
    }
    HRESULT get_location(IHTMLLocation** location) override
    {
        return hand(ComPtr<IHTMLLocation>(makeObject<LocationObject>(url()).get()), location);
    }
    HRESULT get_URL(BSTR* address) override { return putBstr(url(), address); }
    HRESULT get_parentWindow(IHTMLWindow2** window) override
    {
        return hand(model_->window(document_), window);
    }
    HRESULT createElement(BSTR tag, IHTMLElement** element) override
    {
        std::string name = fromBstr(tag);
        // Takes a bare tag name. A whole tag such as "<input name=x>" is refused because of its
        // brackets, space and equals sign, and so is an empty name.
        if (name.empty() || name.find_first_of("<> /\"'=") != std::string::npos)
            return E_INVALIDARG;
        auto made = makeElement(name);
        created_.push_back(made);  // the object keeps it as long as the document lives
        return hand(model_->element(made.get()), element);
    }

    // IHTMLDocument3
    HRESULT get_documentElement(IHTMLElement** element) override
    {
        return hand(model_->element(document_->documentElement()), element);
    }
    HRESULT getElementById(BSTR id, IHTMLElement** element) override
    {
        return hand(model_->element(document_->getElementById(fromBstr(id))), element);
    }
    HRESULT getElementsByTagName(BSTR tag, IHTMLElementCollection** elements) override
    {
        return hand(collection(model_, document_->getElementsByTagName(fromBstr(tag))), elements);
    }

    // IPersistStreamInit
    HRESULT GetClassID(CLSID* clsid) override
    {
        if (!clsid)
            return E_POINTER;
        *clsid = CLSID_HTMLDocument;
        return S_OK;
    }
    // The document reports itself as unchanged in all cases, so a host that asks before saving
    // will not see a need to save.
    HRESULT IsDirty() override { return S_FALSE; }
    HRESULT Load(IStream* stream) override
    {
        if (!stream)
            return E_POINTER;
        std::string bytes;
        // The stream is read to its end before anything is decoded or loaded, so a read that fails
        // leaves the current page in place.
        HRESULT hr = platform::com::readWholeStream(stream, bytes);
        if (FAILED(hr))
            return hr;
        return loadText(decodePage(bytes));
    }
    HRESULT Save(IStream* stream, BOOL) override
    {
        if (!stream)
            return E_POINTER;
        // The system's strings are in its code page.
        std::string bytes = utf8ToCp1252(documentHtml(*document_));
        ULONG written = 0;
        return stream->Write(bytes.data(), static_cast<ULONG>(bytes.size()), &written);
    }
    HRESULT GetSizeMax(ULARGE_INTEGER*) override { return E_NOTIMPL; }
    // An empty document is the result of loading an empty text, so the conditions of loadText
    // apply here too.
    HRESULT InitNew() override { return loadText(""); }

    // IOleCommandTarget
    HRESULT QueryStatus(const GUID* group, ULONG count, OLECMD* commands, OLECMDTEXT*) override
    {
        if (!commands)
            return E_POINTER;
        if (group && *group != CGID_MSHTML)
            return OLECMDERR_E_UNKNOWNGROUP;
        // The group chooses which commands count as known, and an unknown one gets 0 without
        // failing the call. With a null group the commands 6, 22 and 99 get 3, 3 and 0.
        for (ULONG i = 0; i < count; ++i) {
            ULONG id = commands[i].cmdID;
            bool known = group ? id == IDM_CLEARSELECTION
                               : id == OLECMDID_PRINT || id == OLECMDID_REFRESH || id == OLECMDID_STOP;
            commands[i].cmdf = known ? OLECMDF_SUPPORTED | OLECMDF_ENABLED : 0;
        }
        return S_OK;
    }
    HRESULT Exec(const GUID* group, DWORD command, DWORD, VARIANT* in, VARIANT*) override
    {
        if (group && *group != CGID_MSHTML)
            return OLECMDERR_E_UNKNOWNGROUP;
        if (group)
            return command == IDM_CLEARSELECTION ? S_OK : OLECMDERR_E_NOTSUPPORTED;
        auto* w = model_->browserWindow();
        switch (command) {
        case OLECMDID_PRINT: {
            // These defaults hold where the argument gives no text; readHeaders replaces just the
            // ones it finds.
            std::string header = "&w&bPage &p of &P";
            std::string footer = "&u&b&d";
            readHeaders(in, header, footer);
            return model_->print(document_, header, footer);
        }
        case OLECMDID_REFRESH:
            // Refreshing or stopping without a window has nothing to act on and counts as success;
            // an unknown command, in contrast, is an error.
            if (w)
                w->browser().refresh();
            return S_OK;
        case OLECMDID_STOP:
            if (w)
                w->browser().stop();
            return S_OK;
        default: return OLECMDERR_E_NOTSUPPORTED;
        }
    }

private:
    std::string url() const
    {
        Frame* frame = model_->frameOf(*document_);
        return frame ? frame->locationUrl() : std::string("about:blank");
    }
    // Loads through the browser and so replaces the whole page, which is why it is allowed just
    // for the document in the top frame. A document in a child frame, or one that no frame shows
    // any more, gets E_FAIL.
    HRESULT loadText(const std::string& text)
    {
        auto* w = model_->browserWindow();
        Frame* frame = model_->frameOf(*document_);
        if (!w || !frame || !frame->isTop())
            return E_FAIL;
        w->browser().loadHtml(text);
        w->refresh();
        return S_OK;
    }
    // The header and footer of the print command: an array of two texts, given by reference
    // or by value.
    static void readHeaders(VARIANT* in, std::string& header, std::string& footer)
    {
        if (!in)
            return;
        // The array is borrowed from the caller's argument and must not be destroyed here.
        SAFEARRAY* array = nullptr;
        // With VT_BYREF the VARIANT holds the address of an array pointer, without it the pointer
        // itself, so the flag decides which member may be read. As numbers, 0x600C and 0x6000 take
        // the first path, and 0x200C takes the second.
        if (in->vt == (VT_ARRAY | VT_BYREF | VT_VARIANT) || in->vt == (VT_ARRAY | VT_BYREF))
            array = in->pparray ? *in->pparray : nullptr;
        else if ((in->vt & VT_ARRAY) && !(in->vt & VT_BYREF))
            array = in->parray;
        if (!array || SafeArrayGetDim(array) != 1)
            return;
        // Starting from 0 and -1 makes the range empty, so the loop doesn't run if the bounds
        // can't be read.
        LONG low = 0, high = -1;
        SafeArrayGetLBound(array, 1, &low);
        SafeArrayGetUBound(array, 1, &high);
        std::string* targets[2] = {&header, &footer};
        // Counts from the array's own lower bound, which need not be 0. With bounds 1 to 3,
        // element 1 is the header, 2 the footer, and 3 is ignored.
        for (LONG i = low; i <= high && i - low < 2; ++i) {
            VARIANT item;
            VariantInit(&item);
            if (SUCCEEDED(SafeArrayGetElement(array, &i, &item))) {
                // An entry that isn't text leaves its default in place, so a caller can give a
                // footer and keep the standard header. The entry is a copy and is cleared below in
                // either case.
                if (item.vt == VT_BSTR)
                    *targets[i - low] = fromBstr(item.bstrVal);
                VariantClear(&item);
            }
        }
    }

    std::shared_ptr<ObjectModel> model_;
    std::shared_ptr<Document> document_;
    std::vector<std::shared_ptr<Element>> created_;
};

// ---- The model ----------------------------------------------------------------------------

ComPtr<IHTMLDocument2> ObjectModel::document(const std::shared_ptr<Document>& document)
{
    if (!document)
        return nullptr;
    // Hands out the existing object, so asking twice gives the same pointer and callers can
    // compare identities. The entry is valid as long as it is found, since the object removes it
    // when it is destroyed.
    if (auto found = documents_.find(document.get()); found != documents_.end())
        return ComPtr<IHTMLDocument2>(static_cast<IHTMLDocument2*>(found->second));
    auto* object = platform::com::createObject<DocumentObject>(shared_from_this(), document);
    // The map holds no reference. A counted one would form a circle, since the object in turn
    // shares ownership of this model, and neither would be freed.
    documents_[document.get()] = object;
    return ComPtr<IHTMLDocument2>(static_cast<IHTMLDocument2*>(object));
}

ComPtr<IHTMLElement> ObjectModel::element(Element* element)
{
    if (!element)
        return nullptr;
    if (auto found = elements_.find(element); found != elements_.end())
        return ComPtr<IHTMLElement>(static_cast<IHTMLElement*>(found->second));
    // Needs the model and the element to be owned by shared_ptr already, as both are asked for
    // shared_from_this.
    auto* object = platform::com::createObject<ElementObject>(
        shared_from_this(), std::static_pointer_cast<Element>(element->shared_from_this()));
    elements_[element] = object;
    return ComPtr<IHTMLElement>(static_cast<IHTMLElement*>(object));
}

Element* ObjectModel::elementOf(IHTMLElement* object) const
{
    // Searches all known wrappers, so the time grows with their number. The pointer is compared
    // but not dereferenced, which means that null or an object from elsewhere gives null.
    for (const auto& [element, known] : elements_)
        if (object && static_cast<IHTMLElement*>(known) == object)
            return const_cast<Element*>(element);
    return nullptr;
}

ComPtr<IHTMLWindow2> ObjectModel::window(const std::shared_ptr<Document>& document)
{
    if (!document)
        return nullptr;
    // Same scheme as for documents, with the document as the key, so a document has at most one
    // window object at a time.
    if (auto found = windows_.find(document.get()); found != windows_.end())
        return ComPtr<IHTMLWindow2>(static_cast<IHTMLWindow2*>(found->second));
    auto* object = platform::com::createObject<WindowObject>(shared_from_this(), document);
    windows_[document.get()] = object;
    return ComPtr<IHTMLWindow2>(static_cast<IHTMLWindow2*>(object));
}

void ObjectModel::forget(const DocumentObject* object)
{
    documents_.erase(object->document());
}

void ObjectModel::forget(const WindowObject* object)
{
    windows_.erase(object->document());
}

Frame* ObjectModel::frameOf(const Document& document) const
{
    if (!window_)
        return nullptr;
    // A std::function rather than a plain lambda, since it has to call itself by name. The search
    // goes from the top frame down through its children and compares document addresses, so a
    // document that was navigated away from is found in no frame.
    std::function<Frame*(Frame&)> find = [&](Frame& f) -> Frame* {
        if (f.document().get() == &document)
            return &f;
        for (auto& child : f.children())
            if (Frame* found = find(*child))
                return found;
        return nullptr;
    };
    return find(window_->browser().top());
}

void ObjectModel::elementEvent(Element& element, ElementEvent event)
{
    auto found = elements_.find(&element);
    // Without a wrapper nobody can have subscribed to the element, so none is made for the event.
    // A wrapper of something other than a form field has no connection point and is passed over
    // too.
    if (found == elements_.end() || !found->second->events())
        return;
    DISPID id = 0;
    switch (event) {
    case ElementEvent::Click: id = DISPID_HTMLELEMENTEVENTS_ONCLICK; break;
    case ElementEvent::Focus: id = DISPID_HTMLELEMENTEVENTS_ONFOCUS; break;
    case ElementEvent::Blur: id = DISPID_HTMLELEMENTEVENTS_ONBLUR; break;
    case ElementEvent::Change: id = DISPID_HTMLINPUTTEXTELEMENTEVENTS_ONCHANGE; break;
    case ElementEvent::KeyUp: id = DISPID_HTMLELEMENTEVENTS_ONKEYUP; break;
    }
    // The object lives through its sinks' calls.
    ComPtr<IHTMLElement> hold(static_cast<IHTMLElement*>(found->second));
    found->second->events()->fire(id);
}

HRESULT ObjectModel::print(const std::shared_ptr<Document>& document, const std::string& header,
                           const std::string& footer)
{
    Frame* frame = frameOf(*document);
    if (!frame)
        return E_FAIL;
    // Keeps the window object alive while its sinks run, as a handler may release the last outside
    // reference and window is used again after printing.
    ComPtr<IHTMLWindow2> hold;
    WindowObject* window = nullptr;
    // Looks for an existing window object instead of making one, since a new one would have no
    // sinks to tell.
    if (auto found = windows_.find(document.get()); found != windows_.end()) {
        window = found->second;
        hold = ComPtr<IHTMLWindow2>(static_cast<IHTMLWindow2*>(window));
        window->events().fire(DISPID_HTMLWINDOWEVENTS_ONBEFOREPRINT);
    }
    // The handlers have run in between and may have navigated or removed frames, so the pointer
    // from before is not reused. If the document has lost its frame, nothing is printed.
    frame = frameOf(*document);
    PrintResult result;
    if (frame)
        result = printDocument(*frame, PrintHeaders{header, footer});
    // Sent whether or not printing worked, so a page that changed itself in the first event can
    // change back.
    if (window)
        window->events().fire(DISPID_HTMLWINDOWEVENTS_ONAFTERPRINT);
    if (window_)
        window_->refresh();
    return result.ok ? S_OK : E_FAIL;
}

}  // namespace platform::browser::com
