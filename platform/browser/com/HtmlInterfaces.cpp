/*
 * Builds the tables through which the browser control and HTML interfaces are called by DISPID or
 * name. Each description() keeps one function-local static InterfaceDesc with the interface's
 * name, its IID, a link to dispatchDescription() and a list of entries. An entry ties a member
 * function, given as a template argument, to a DISPID, a name and its parameter names. The
 * compiler checks the member pointer but not that the number and strings suit it, so those must be
 * kept in step with the interface by hand.
 */
#include "platform/browser/com/HtmlInterfaces.h"

// Late binding of the HTML interfaces. The control's own DISPIDs are the standard's; those of
// the object model count from 1 in each interface.

using namespace platform::com;

// The table is constructed on the first call, and C++ guarantees a single construction even when
// threads race for it. Later calls return the same object, so its address may be held until the
// program's statics are destroyed.
const InterfaceDesc& IWebBrowser2::description()
{
    // The ids have gaps and follow no order of their own, because clients may call Invoke with the
    // control's published numbers compiled in. A new member therefore takes its published id, not
    // the next free one. Refresh is negative because Automation sets the negative range aside for
    // standard members.
    static const InterfaceDesc d("IWebBrowser2", IWebBrowser2::iid, &dispatchDescription(),
                                 {
                                     method<&IWebBrowser2::GoBack>(100, "GoBack"),
                                     method<&IWebBrowser2::GoForward>(101, "GoForward"),
                                     method<&IWebBrowser2::Refresh>(-550, "Refresh"),
                                     method<&IWebBrowser2::Stop>(106, "Stop"),
                                     propget<&IWebBrowser2::get_Document>(203, "Document", {"ppDisp"}),
                                     propget<&IWebBrowser2::get_LocationName>(210, "LocationName", {"LocationName"}),
                                     propget<&IWebBrowser2::get_LocationURL>(211, "LocationURL", {"LocationURL"}),
                                     propget<&IWebBrowser2::get_Busy>(212, "Busy", {"pBool"}),
                                 });
    return d;
}

// There is a propget but no propput, so late-bound code can read href and has no entry here
// through which to assign it.
const InterfaceDesc& IHTMLLocation::description()
{
    static const InterfaceDesc d("IHTMLLocation", IHTMLLocation::iid, &dispatchDescription(),
                                 {propget<&IHTMLLocation::get_href>(1, "href", {"p"})});
    return d;
}

// print has no list of parameter names because it takes no argument and hands back no result. The
// getters name one parameter, the pointer that receives the value.
const InterfaceDesc& IHTMLWindow2::description()
{
    static const InterfaceDesc d("IHTMLWindow2", IHTMLWindow2::iid, &dispatchDescription(),
                                 {
                                     propget<&IHTMLWindow2::get_document>(1, "document", {"p"}),
                                     propget<&IHTMLWindow2::get_location>(2, "location", {"p"}),
                                     propget<&IHTMLWindow2::get_name>(3, "name", {"p"}),
                                     method<&IHTMLWindow2::print>(4, "print"),
                                 });
    return d;
}

// title has two entries under one id. Automation resolves a name to a single DISPID and tells
// reading from writing by the invoke flag, so giving the put an id of its own would split the
// property.
const InterfaceDesc& IHTMLDocument2::description()
{
    // createElement names both its parameters in the order of the signature: eTag comes from the
    // caller, and newElem is the pointer that receives the element.
    static const InterfaceDesc d(
        "IHTMLDocument2", IHTMLDocument2::iid, &dispatchDescription(),
        {
            propget<&IHTMLDocument2::get_all>(1, "all", {"p"}),
            propget<&IHTMLDocument2::get_body>(2, "body", {"p"}),
            propget<&IHTMLDocument2::get_activeElement>(3, "activeElement", {"p"}),
            propget<&IHTMLDocument2::get_title>(4, "title", {"p"}),
            propput<&IHTMLDocument2::put_title>(4, "title", {"v"}),
            propget<&IHTMLDocument2::get_readyState>(5, "readyState", {"p"}),
            propget<&IHTMLDocument2::get_location>(6, "location", {"p"}),
            propget<&IHTMLDocument2::get_URL>(7, "URL", {"p"}),
            propget<&IHTMLDocument2::get_parentWindow>(8, "parentWindow", {"p"}),
            method<&IHTMLDocument2::createElement>(9, "createElement", {"eTag", "newElem"}),
        });
    return d;
}

// Numbering restarts here, so 1 means documentElement in this table but all in IHTMLDocument2. An
// id looked up through one of the two must not be used with the other.
const InterfaceDesc& IHTMLDocument3::description()
{
    static const InterfaceDesc d(
        "IHTMLDocument3", IHTMLDocument3::iid, &dispatchDescription(),
        {
            propget<&IHTMLDocument3::get_documentElement>(1, "documentElement", {"p"}),
            method<&IHTMLDocument3::getElementById>(2, "getElementById", {"v", "pel"}),
            method<&IHTMLDocument3::getElementsByTagName>(3, "getElementsByTagName", {"v", "pelColl"}),
        });
    return d;
}

// The numbers given to optional() are zero-based positions in the name list. lFlags is at 2 in
// setAttribute, after the value, but at 1 in getAttribute and removeAttribute, where the result
// comes last. Adding or moving a parameter means counting again.
const InterfaceDesc& IHTMLElement::description()
{
    // id, innerHTML and innerText can be written as well as read, while outerHTML has only a
    // getter. Some pairs list the put first and some the get; the shared id and name make them one
    // property, not their order.
    static const InterfaceDesc d(
        "IHTMLElement", IHTMLElement::iid, &dispatchDescription(),
        {
            method<&IHTMLElement::setAttribute>(1, "setAttribute", {"strAttributeName", "AttributeValue", "lFlags"}).optional(2),
            method<&IHTMLElement::getAttribute>(2, "getAttribute", {"strAttributeName", "lFlags", "AttributeValue"}).optional(1),
            method<&IHTMLElement::removeAttribute>(3, "removeAttribute", {"strAttributeName", "lFlags", "pfSuccess"}).optional(1),
            propget<&IHTMLElement::get_id>(4, "id", {"p"}),
            propput<&IHTMLElement::put_id>(4, "id", {"v"}),
            propget<&IHTMLElement::get_tagName>(5, "tagName", {"p"}),
            propget<&IHTMLElement::get_parentElement>(6, "parentElement", {"p"}),
            propget<&IHTMLElement::get_style>(7, "style", {"p"}),
            method<&IHTMLElement::click>(8, "click"),
            propget<&IHTMLElement::get_offsetLeft>(9, "offsetLeft", {"p"}),
            propget<&IHTMLElement::get_offsetTop>(10, "offsetTop", {"p"}),
            propget<&IHTMLElement::get_offsetWidth>(11, "offsetWidth", {"p"}),
            propget<&IHTMLElement::get_offsetHeight>(12, "offsetHeight", {"p"}),
            propget<&IHTMLElement::get_offsetParent>(13, "offsetParent", {"p"}),
            propput<&IHTMLElement::put_innerHTML>(14, "innerHTML", {"v"}),
            propget<&IHTMLElement::get_innerHTML>(14, "innerHTML", {"p"}),
            propput<&IHTMLElement::put_innerText>(15, "innerText", {"v"}),
            propget<&IHTMLElement::get_innerText>(15, "innerText", {"p"}),
            propget<&IHTMLElement::get_outerHTML>(16, "outerHTML", {"p"}),
            propget<&IHTMLElement::get_all>(17, "all", {"p"}),
            propget<&IHTMLElement::get_children>(18, "children", {"p"}),
        });
    return d;
}

// Its ids overlap those of IHTMLElement: 1 is focus here and setAttribute there. The interface has
// to be settled before a number means anything.
const InterfaceDesc& IHTMLElement2::description()
{
    // Twelve entries use ten ids, since scrollTop and scrollLeft each have a put and a get. The
    // client sizes and the scroll extents are read-only.
    static const InterfaceDesc d(
        "IHTMLElement2", IHTMLElement2::iid, &dispatchDescription(),
        {
            method<&IHTMLElement2::focus>(1, "focus"),
            method<&IHTMLElement2::blur>(2, "blur"),
            propget<&IHTMLElement2::get_clientHeight>(3, "clientHeight", {"p"}),
            propget<&IHTMLElement2::get_clientWidth>(4, "clientWidth", {"p"}),
            propget<&IHTMLElement2::get_clientTop>(5, "clientTop", {"p"}),
            propget<&IHTMLElement2::get_clientLeft>(6, "clientLeft", {"p"}),
            propput<&IHTMLElement2::put_scrollTop>(7, "scrollTop", {"v"}),
            propget<&IHTMLElement2::get_scrollTop>(7, "scrollTop", {"p"}),
            propput<&IHTMLElement2::put_scrollLeft>(8, "scrollLeft", {"v"}),
            propget<&IHTMLElement2::get_scrollLeft>(8, "scrollLeft", {"p"}),
            propget<&IHTMLElement2::get_scrollHeight>(9, "scrollHeight", {"p"}),
            propget<&IHTMLElement2::get_scrollWidth>(10, "scrollWidth", {"p"}),
        });
    return d;
}

// item and _newEnum carry ids fixed by Automation instead of counted ones. DISPID_VALUE marks the
// default member, so a script's coll(0) reaches item without naming it, and DISPID_NEWENUM is the
// id a For Each loop asks for. Ordinary numbers here would break both uses.
const InterfaceDesc& IHTMLElementCollection::description()
{
    // Both name (position 0) and index (position 1) are marked optional, so a caller may give just
    // the first, as in item("x"). pdisp, at position 2, receives the result and is not marked.
    static const InterfaceDesc d(
        "IHTMLElementCollection", IHTMLElementCollection::iid, &dispatchDescription(),
        {
            propget<&IHTMLElementCollection::get_length>(1, "length", {"p"}),
            propget<&IHTMLElementCollection::get__newEnum>(DISPID_NEWENUM, "_newEnum", {"p"}),
            method<&IHTMLElementCollection::item>(DISPID_VALUE, "item", {"name", "index", "pdisp"}).optional(0).optional(1),
            method<&IHTMLElementCollection::tags>(2, "tags", {"tagName", "pdisp"}),
        });
    return d;
}

// Each style property takes one number for its put and get together, so a further one would use 3
// for both of its entries.
const InterfaceDesc& IHTMLStyle::description()
{
    static const InterfaceDesc d("IHTMLStyle", IHTMLStyle::iid, &dispatchDescription(),
                                 {
                                     propput<&IHTMLStyle::put_visibility>(1, "visibility", {"v"}),
                                     propget<&IHTMLStyle::get_visibility>(1, "visibility", {"p"}),
                                     propput<&IHTMLStyle::put_display>(2, "display", {"v"}),
                                     propget<&IHTMLStyle::get_display>(2, "display", {"p"}),
                                 });
    return d;
}

// createTHead and createTFoot list a single name, the pointer for the new section, so the caller
// passes nothing. insertRow and deleteRow take an index, which is not marked optional the way
// lFlags is in IHTMLElement.
const InterfaceDesc& IHTMLTable::description()
{
    static const InterfaceDesc d("IHTMLTable", IHTMLTable::iid, &dispatchDescription(),
                                 {
                                     propget<&IHTMLTable::get_rows>(1, "rows", {"p"}),
                                     propget<&IHTMLTable::get_tHead>(2, "tHead", {"p"}),
                                     propget<&IHTMLTable::get_tFoot>(3, "tFoot", {"p"}),
                                     propget<&IHTMLTable::get_tBodies>(4, "tBodies", {"p"}),
                                     method<&IHTMLTable::createTHead>(5, "createTHead", {"head"}),
                                     method<&IHTMLTable::deleteTHead>(6, "deleteTHead"),
                                     method<&IHTMLTable::createTFoot>(7, "createTFoot", {"foot"}),
                                     method<&IHTMLTable::deleteTFoot>(8, "deleteTFoot"),
                                     method<&IHTMLTable::insertRow>(9, "insertRow", {"index", "row"}),
                                     method<&IHTMLTable::deleteRow>(10, "deleteRow", {"index"}),
                                 });
    return d;
}

// rows, insertRow and deleteRow also exist in IHTMLTable, but there the last two are 9 and 10
// instead of 2 and 3. Code that handles both kinds of object must look the id up for each.
const InterfaceDesc& IHTMLTableSection::description()
{
    static const InterfaceDesc d("IHTMLTableSection", IHTMLTableSection::iid, &dispatchDescription(),
                                 {
                                     propget<&IHTMLTableSection::get_rows>(1, "rows", {"p"}),
                                     method<&IHTMLTableSection::insertRow>(2, "insertRow", {"index", "row"}),
                                     method<&IHTMLTableSection::deleteRow>(3, "deleteRow", {"index"}),
                                 });
    return d;
}

// insertCell follows the pattern of insertRow: index is the caller's argument, and the second name
// belongs to the pointer that receives the result.
const InterfaceDesc& IHTMLTableRow::description()
{
    static const InterfaceDesc d("IHTMLTableRow", IHTMLTableRow::iid, &dispatchDescription(),
                                 {
                                     propget<&IHTMLTableRow::get_rowIndex>(1, "rowIndex", {"p"}),
                                     propget<&IHTMLTableRow::get_cells>(2, "cells", {"p"}),
                                     method<&IHTMLTableRow::insertCell>(3, "insertCell", {"index", "row"}),
                                     method<&IHTMLTableRow::deleteCell>(4, "deleteCell", {"index"}),
                                 });
    return d;
}

// value and checked have both a put and a get, while type and name can only be read through this
// table.
const InterfaceDesc& IHTMLInputElement::description()
{
    static const InterfaceDesc d("IHTMLInputElement", IHTMLInputElement::iid, &dispatchDescription(),
                                 {
                                     propget<&IHTMLInputElement::get_type>(1, "type", {"p"}),
                                     propput<&IHTMLInputElement::put_value>(2, "value", {"v"}),
                                     propget<&IHTMLInputElement::get_value>(2, "value", {"p"}),
                                     propget<&IHTMLInputElement::get_name>(3, "name", {"p"}),
                                     method<&IHTMLInputElement::select>(4, "select"),
                                     propput<&IHTMLInputElement::put_checked>(5, "checked", {"v"}),
                                     propget<&IHTMLInputElement::get_checked>(5, "checked", {"p"}),
                                 });
    return d;
}

// Id 3 is left out on purpose of agreement: type, value and select have the same ids 1, 2 and 4 as
// in IHTMLInputElement, where 3 is name. Closing the gap would end that match.
const InterfaceDesc& IHTMLInputTextElement::description()
{
    static const InterfaceDesc d("IHTMLInputTextElement", IHTMLInputTextElement::iid,
                                 &dispatchDescription(),
                                 {
                                     propget<&IHTMLInputTextElement::get_type>(1, "type", {"p"}),
                                     propput<&IHTMLInputTextElement::put_value>(2, "value", {"v"}),
                                     propget<&IHTMLInputTextElement::get_value>(2, "value", {"p"}),
                                     method<&IHTMLInputTextElement::select>(4, "select"),
                                 });
    return d;
}

// href has the same id and name as in IHTMLLocation, but here it has a put as well, so late-bound
// code can change a link's target.
const InterfaceDesc& IHTMLAnchorElement::description()
{
    static const InterfaceDesc d("IHTMLAnchorElement", IHTMLAnchorElement::iid, &dispatchDescription(),
                                 {
                                     propput<&IHTMLAnchorElement::put_href>(1, "href", {"v"}),
                                     propget<&IHTMLAnchorElement::get_href>(1, "href", {"p"}),
                                 });
    return d;
}
