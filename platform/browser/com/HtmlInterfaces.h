/*
 * Fixes the binary contract between the HTML object model and its callers. The interfaces are pure
 * virtual, so the order of their methods is the layout of the table a compiled caller calls
 * through, and a method moved or inserted in the middle breaks such callers. Those that derive
 * from IDispatch also declare a description(). Control usually runs from the browser control to
 * its document, from there to collections and elements, and by QueryInterface to what a kind of
 * element adds. Event interfaces appear as an identity and DISPIDs without methods, because events
 * arrive through IDispatch::Invoke.
 */
#pragma once
// The COM interfaces of the browser control and its documents, with their documented
// identities: the control (IWebBrowser2 and its event interface), the host's document-host
// callbacks (IDocHostUIHandler; the rest of hosting is in platform/com), the document (load and
// save through IPersistStreamInit, commands through IOleCommandTarget) and the HTML object model
// the system reads and changes (documents, windows, elements, collections, styles, tables,
// inputs, anchors). Each interface declares the members the system calls, in the order the
// standard gives them; the descriptions drive late binding.

#include "platform/com/Dispatch.h"
#include "platform/com/OleHosting.h"

// The interfaces refer to one another in circles, as a document gives its window and the window
// its document. Pointers need no more than the names, so these declarations let the structs below
// stand in any order.
struct IHTMLDocument2;
struct IHTMLElement;
struct IHTMLElementCollection;
struct IHTMLStyle;
struct IHTMLWindow2;
struct IHTMLLocation;
struct IHTMLTableSection;
struct IHTMLTableRow;

// ---- The control -----------------------------------------------------------------------

inline constexpr CLSID CLSID_WebBrowser = guid("8856F961-340A-11D0-A96B-00C04FD705A2");

// Refresh2 levels, Navigate flags, ReadyState values.
inline constexpr LONG REFRESH_NORMAL = 0;
// The levels are not a dense range, as 2 is absent between this one and the next; compare a level
// by value.
inline constexpr LONG REFRESH_IFEXPIRED = 1;
inline constexpr LONG REFRESH_COMPLETELY = 3;
// A bit, not a number in a sequence: it is combined with other flags and tested with &.
inline constexpr LONG navNoHistory = 0x2;
// The LONG base fixes the width of the value get_ReadyState writes through its pointer. The
// numbers rise as loading goes on, so a state can be compared by order as well as by equality.
enum READYSTATE : LONG {
    READYSTATE_UNINITIALIZED = 0,
    READYSTATE_LOADING = 1,
    READYSTATE_LOADED = 2,
    READYSTATE_INTERACTIVE = 3,
    READYSTATE_COMPLETE = 4,
};

// By the COM rules the caller keeps ownership of what it passes in, such as the VARIANTs of
// Navigate, and owns what it gets back: a BSTR needs SysFreeString, an interface pointer needs
// Release.
struct IWebBrowser2 : IDispatch {
    using Base = IDispatch;
    static constexpr IID iid = guid("D30C1661-CDAF-11D0-8A3E-00C04FC9E26E");
    static const platform::com::InterfaceDesc& description();

    virtual HRESULT GoBack() = 0;
    virtual HRESULT GoForward() = 0;
    // url, flags (VT_I4), target frame (VT_BSTR), post data (VT_ARRAY | VT_UI1), headers
    // (VT_BSTR); every one but the URL may be empty or missing.
    virtual HRESULT Navigate(BSTR url, VARIANT* flags, VARIANT* targetFrame, VARIANT* postData,
                             VARIANT* headers) = 0;
    virtual HRESULT Refresh() = 0;
    // The level is one of the REFRESH_ constants above, carried in a VARIANT; Refresh has no way
    // to give one.
    virtual HRESULT Refresh2(VARIANT* level) = 0;
    virtual HRESULT Stop() = 0;
    // The HTML document (IHTMLDocument2 answers); null (S_FALSE) before the first one.
    virtual HRESULT get_Document(IDispatch** document) = 0;
    virtual HRESULT get_LocationName(BSTR* name) = 0;
    virtual HRESULT get_LocationURL(BSTR* url) = 0;
    // VARIANT_BOOL holds true as -1, so test the result against VARIANT_FALSE. Comparing it with
    // TRUE, which is 1, gives the wrong answer for a busy control.
    virtual HRESULT get_Busy(VARIANT_BOOL* busy) = 0;
    // The window handle travels as an integer as wide as a pointer, because automation has no
    // handle type. Storing it in a LONG would cut it on a 64-bit build.
    virtual HRESULT get_HWND(LONG_PTR* hwnd) = 0;
    virtual HRESULT get_ReadyState(READYSTATE* state) = 0;
};

// The control's events: a dispatch interface. DISPIDs as the standard gives them.
inline constexpr IID DIID_DWebBrowserEvents2 = guid("34A715A0-6587-11D0-924A-0020AFC7AC4D");
// A sink gets one of these numbers as the first argument of its Invoke and chooses its handler by
// it, so the values are part of the contract and can't be renumbered.
inline constexpr DISPID DISPID_DOWNLOADCOMPLETE = 104;
inline constexpr DISPID DISPID_COMMANDSTATECHANGE = 105;
inline constexpr DISPID DISPID_DOWNLOADBEGIN = 106;
inline constexpr DISPID DISPID_PROGRESSCHANGE = 108;
inline constexpr DISPID DISPID_TITLECHANGE = 113;
inline constexpr DISPID DISPID_BEFORENAVIGATE2 = 250;
inline constexpr DISPID DISPID_NAVIGATECOMPLETE2 = 252;
inline constexpr DISPID DISPID_DOCUMENTCOMPLETE = 259;
inline constexpr DISPID DISPID_NAVIGATEERROR = 271;
// These two are the command argument of the DISPID_COMMANDSTATECHANGE event and tell whether
// forward or back was enabled or disabled.
inline constexpr LONG CSC_NAVIGATEFORWARD = 1;
inline constexpr LONG CSC_NAVIGATEBACK = 2;

// The document host's callbacks (the host's site answers this interface).
inline constexpr DWORD DOCHOSTUIFLAG_NO3DOUTERBORDER = 0x200000;

// The field order and sizes are shared with the other side of GetHostInfo. With 4-byte ULONG and
// DWORD and 8-byte pointers the size is 32: 12 bytes of numbers, 4 of padding and two pointers of
// 8. cbSize carries that size, so that a reader can tell which layout it was given.
struct DOCHOSTUIINFO {
    ULONG cbSize;
    DWORD dwFlags;
    DWORD dwDoubleClick;
    OLECHAR* pchHostCss;
    OLECHAR* pchHostNS;
};

// These types are passed on as pointers here, so their names are enough; IOleCommandTarget gets
// its full declaration further down.
struct IOleInPlaceFrame;
struct IOleInPlaceUIWindow;
struct IOleCommandTarget;
struct IDropTarget;
struct IDataObject;

// The calls go the other way from the rest of the model: the host implements these methods and the
// document calls them. Several answers lie in the choice of S_OK or S_FALSE, which both pass
// SUCCEEDED, so a caller has to compare with S_OK.
struct IDocHostUIHandler : IUnknown {
    using Base = IUnknown;
    static constexpr IID iid = guid("BD3F23C0-D43E-11CF-893B-00AA00BDCE1A");
    // S_OK says that the host dealt with the menu itself; S_FALSE leaves the document to show its
    // own.
    virtual HRESULT ShowContextMenu(DWORD id, POINT* point, IUnknown* commandTarget,
                                    IDispatch* object) = 0;
    virtual HRESULT GetHostInfo(DOCHOSTUIINFO* info) = 0;
    virtual HRESULT ShowUI(DWORD id, IUnknown* activeObject, IOleCommandTarget* commandTarget,
                           IOleInPlaceFrame* frame, IOleInPlaceUIWindow* document) = 0;
    virtual HRESULT HideUI() = 0;
    virtual HRESULT UpdateUI() = 0;
    virtual HRESULT EnableModeless(BOOL enable) = 0;
    virtual HRESULT OnDocWindowActivate(BOOL activate) = 0;
    virtual HRESULT OnFrameWindowActivate(BOOL activate) = 0;
    virtual HRESULT ResizeBorder(const RECT* border, IOleInPlaceUIWindow* window,
                                 BOOL frameWindow) = 0;
    // S_OK means the host used up the key, and the document then doesn't act on it; S_FALSE lets
    // it go on.
    virtual HRESULT TranslateAccelerator(const MSG* message, const GUID* group, DWORD command) = 0;
    virtual HRESULT GetOptionKeyPath(LPOLESTR* key, DWORD reserved) = 0;
    virtual HRESULT GetDropTarget(IDropTarget* dropTarget, IDropTarget** replacement) = 0;
    virtual HRESULT GetExternal(IDispatch** external) = 0;
    // With S_FALSE the address stays as it was and translated is not used. FilterDataObject
    // follows the same pattern for its replacement object.
    virtual HRESULT TranslateUrl(DWORD translate, OLECHAR* url, OLECHAR** translated) = 0;
    virtual HRESULT FilterDataObject(IDataObject* object, IDataObject** filtered) = 0;
};

// The document's context menu kind passed to ShowContextMenu.
inline constexpr DWORD CONTEXT_MENU_DEFAULT = 0;

// ---- Documents: loading, saving and commands -----------------------------------------------

struct IPersistStreamInit : IUnknown {
    using Base = IUnknown;
    static constexpr IID iid = guid("7FD52380-4E07-101B-AE2D-08002B2EC713");
    virtual HRESULT GetClassID(CLSID* clsid) = 0;
    // The answer is the HRESULT itself: S_OK for changed, S_FALSE for unchanged. Testing it with
    // SUCCEEDED would take both for changed.
    virtual HRESULT IsDirty() = 0;
    virtual HRESULT Load(IStream* stream) = 0;
    virtual HRESULT Save(IStream* stream, BOOL clearDirty) = 0;
    virtual HRESULT GetSizeMax(ULARGE_INTEGER* size) = 0;
    // The alternative to Load: an object starts either from a stream or, through this call, empty.
    virtual HRESULT InitNew() = 0;
};

// One entry of the array given to QueryStatus. The caller fills in cmdID, and the answer comes
// back in cmdf of the same entry.
struct OLECMD {
    ULONG cmdID;
    DWORD cmdf;
};
struct OLECMDTEXT;

// Command numbers have a meaning only within their group. These belong to the standard group,
// given as a null group pointer, while IDM_CLEARSELECTION below belongs to CGID_MSHTML.
inline constexpr ULONG OLECMDID_PRINT = 6;
inline constexpr ULONG OLECMDID_REFRESH = 22;
inline constexpr ULONG OLECMDID_STOP = 23;
inline constexpr DWORD OLECMDEXECOPT_DODEFAULT = 0;
inline constexpr DWORD OLECMDEXECOPT_PROMPTUSER = 1;
inline constexpr DWORD OLECMDEXECOPT_DONTPROMPTUSER = 2;
// These are bits: a command that can be run now reports 0x1 | 0x2 = 0x3, and one the target
// doesn't know reports 0.
inline constexpr DWORD OLECMDF_SUPPORTED = 0x1;
inline constexpr DWORD OLECMDF_ENABLED = 0x2;
// The top bit of both codes is set, so FAILED sees them as errors. They tell apart an unknown
// command in a known group from a group that is unknown altogether.
inline constexpr HRESULT OLECMDERR_E_NOTSUPPORTED = hresult(0x80040100);
inline constexpr HRESULT OLECMDERR_E_UNKNOWNGROUP = hresult(0x80040104);
inline constexpr GUID CGID_MSHTML = guid("DE4BA900-59CA-11CF-9592-444553540000");
inline constexpr ULONG IDM_CLEARSELECTION = 2007;

struct IOleCommandTarget : IUnknown {
    using Base = IUnknown;
    static constexpr IID iid = guid("B722BCCB-4E68-101B-A2BC-00AA00404770");
    // An unknown command is no failure of the call: its entry gets 0 in cmdf, and the other
    // entries are still answered.
    virtual HRESULT QueryStatus(const GUID* group, ULONG count, OLECMD* commands,
                                OLECMDTEXT* text) = 0;
    // in carries the command's own argument. For OLECMDID_PRINT that is an array of two texts, the
    // header and the footer, which DocumentObject::Exec reads.
    virtual HRESULT Exec(const GUID* group, DWORD command, DWORD options, VARIANT* in,
                         VARIANT* out) = 0;
};

// ---- The HTML object model -----------------------------------------------------------------

struct IHTMLLocation : IDispatch {
    using Base = IDispatch;
    static constexpr IID iid = guid("163BB1E0-6E00-11CF-837A-48DC04C10000");
    static const platform::com::InterfaceDesc& description();
    virtual HRESULT get_href(BSTR* href) = 0;
};

struct IHTMLWindow2 : IDispatch {
    using Base = IDispatch;
    static constexpr IID iid = guid("332C4427-26CB-11D0-B483-00C04FD90119");
    static const platform::com::InterfaceDesc& description();
    virtual HRESULT get_document(IHTMLDocument2** document) = 0;
    virtual HRESULT get_location(IHTMLLocation** location) = 0;
    virtual HRESULT get_name(BSTR* name) = 0;
    virtual HRESULT print() = 0;
};

// The window's events (a dispatch interface).
inline constexpr IID DIID_HTMLWindowEvents = guid("96A0A4E0-D062-11CF-94B6-00AA0060275C");
// ObjectModel::print fires this one before it prints and the next one afterwards, on the window
// object of the printed document.
inline constexpr DISPID DISPID_HTMLWINDOWEVENTS_ONBEFOREPRINT = 1024;
inline constexpr DISPID DISPID_HTMLWINDOWEVENTS_ONAFTERPRINT = 1025;

struct IHTMLDocument2 : IDispatch {
    using Base = IDispatch;
    static constexpr IID iid = guid("332C4425-26CB-11D0-B483-00C04FD90119");
    static const platform::com::InterfaceDesc& description();
    virtual HRESULT get_all(IHTMLElementCollection** all) = 0;
    virtual HRESULT get_body(IHTMLElement** body) = 0;
    virtual HRESULT get_activeElement(IHTMLElement** element) = 0;
    virtual HRESULT get_title(BSTR* title) = 0;
    virtual HRESULT put_title(BSTR title) = 0;
    // The state comes as text, not as a READYSTATE number; DocumentObject answers "loading" or
    // "complete".
    virtual HRESULT get_readyState(BSTR* state) = 0;
    virtual HRESULT get_location(IHTMLLocation** location) = 0;
    virtual HRESULT get_URL(BSTR* url) = 0;
    virtual HRESULT get_parentWindow(IHTMLWindow2** window) = 0;
    virtual HRESULT createElement(BSTR tag, IHTMLElement** element) = 0;
};

// A second interface of the same object, reached with QueryInterface from IHTMLDocument2, and not
// a document of its own.
struct IHTMLDocument3 : IDispatch {
    using Base = IDispatch;
    static constexpr IID iid = guid("3050F485-98B5-11CF-BB82-00AA00BDCE0B");
    static const platform::com::InterfaceDesc& description();
    virtual HRESULT get_documentElement(IHTMLElement** element) = 0;
    virtual HRESULT getElementById(BSTR id, IHTMLElement** element) = 0;
    virtual HRESULT getElementsByTagName(BSTR tag, IHTMLElementCollection** elements) = 0;
};

// getAttribute and setAttribute flags: 1 matches the name with regard to case.
inline constexpr LONG HTML_ATTRIBUTE_MATCH_CASE = 1;

struct IHTMLElement : IDispatch {
    using Base = IDispatch;
    static constexpr IID iid = guid("3050F1FF-98B5-11CF-BB82-00AA00BDCE0B");
    static const platform::com::InterfaceDesc& description();
    // The type of value matters as well as its text: a VT_BOOL is remembered as a boolean, so it
    // reads back as VT_BOOL, while the text "true" reads back as VT_BSTR.
    virtual HRESULT setAttribute(BSTR name, VARIANT value, LONG flags) = 0;
    // VT_NULL when the element has no such attribute; VT_BOOL for a boolean set by a program.
    virtual HRESULT getAttribute(BSTR name, LONG flags, VARIANT* value) = 0;
    virtual HRESULT removeAttribute(BSTR name, LONG flags, VARIANT_BOOL* removed) = 0;
    virtual HRESULT get_id(BSTR* id) = 0;
    virtual HRESULT put_id(BSTR id) = 0;
    // Upper case, as the classic object model gives it.
    virtual HRESULT get_tagName(BSTR* tag) = 0;
    virtual HRESULT get_parentElement(IHTMLElement** parent) = 0;
    virtual HRESULT get_style(IHTMLStyle** style) = 0;
    virtual HRESULT click() = 0;
    // Left and top count from the offset parent's border box, so they can be negative; width and
    // height are those of the element's own border box.
    virtual HRESULT get_offsetLeft(LONG* value) = 0;
    virtual HRESULT get_offsetTop(LONG* value) = 0;
    virtual HRESULT get_offsetWidth(LONG* value) = 0;
    virtual HRESULT get_offsetHeight(LONG* value) = 0;
    virtual HRESULT get_offsetParent(IHTMLElement** parent) = 0;
    // This text is parsed as markup, while put_innerText makes one text node of it. Given "<b>",
    // the first starts an element and the second shows three characters.
    virtual HRESULT put_innerHTML(BSTR html) = 0;
    virtual HRESULT get_innerHTML(BSTR* html) = 0;
    virtual HRESULT put_innerText(BSTR text) = 0;
    virtual HRESULT get_innerText(BSTR* text) = 0;
    virtual HRESULT get_outerHTML(BSTR* html) = 0;
    virtual HRESULT get_all(IDispatch** all) = 0;
    // Gives the direct child elements, while get_all walks the whole subtree. Both come back as
    // IDispatch, so query for IHTMLElementCollection before calling by table.
    virtual HRESULT get_children(IDispatch** children) = 0;
};

struct IHTMLElement2 : IDispatch {
    using Base = IDispatch;
    static constexpr IID iid = guid("3050F434-98B5-11CF-BB82-00AA00BDCE0B");
    static const platform::com::InterfaceDesc& description();
    virtual HRESULT focus() = 0;
    virtual HRESULT blur() = 0;
    virtual HRESULT get_clientHeight(LONG* value) = 0;
    virtual HRESULT get_clientWidth(LONG* value) = 0;
    virtual HRESULT get_clientTop(LONG* value) = 0;
    virtual HRESULT get_clientLeft(LONG* value) = 0;
    // ElementObject scrolls the page through its body or document element. For other elements it
    // ignores a new position and reports 0.
    virtual HRESULT put_scrollTop(LONG value) = 0;
    virtual HRESULT get_scrollTop(LONG* value) = 0;
    virtual HRESULT put_scrollLeft(LONG value) = 0;
    virtual HRESULT get_scrollLeft(LONG* value) = 0;
    virtual HRESULT get_scrollHeight(LONG* value) = 0;
    virtual HRESULT get_scrollWidth(LONG* value) = 0;
};

struct IHTMLElementCollection : IDispatch {
    using Base = IDispatch;
    static constexpr IID iid = guid("3050F21F-98B5-11CF-BB82-00AA00BDCE0B");
    static const platform::com::InterfaceDesc& description();
    virtual HRESULT get_length(LONG* length) = 0;
    virtual HRESULT get__newEnum(IUnknown** enumerator) = 0;
    // name: an index (VT_I4) or an element's id or name (VT_BSTR); index: the n-th of several
    // with that id. Null (S_OK with no element) when nothing matches.
    virtual HRESULT item(VARIANT name, VARIANT index, IDispatch** element) = 0;
    virtual HRESULT tags(VARIANT tag, IDispatch** elements) = 0;
};

struct IHTMLStyle : IDispatch {
    using Base = IDispatch;
    static constexpr IID iid = guid("3050F25E-98B5-11CF-BB82-00AA00BDCE0B");
    static const platform::com::InterfaceDesc& description();
    virtual HRESULT put_visibility(BSTR value) = 0;
    virtual HRESULT get_visibility(BSTR* value) = 0;
    virtual HRESULT put_display(BSTR value) = 0;
    virtual HRESULT get_display(BSTR* value) = 0;
};

struct IHTMLTable : IDispatch {
    using Base = IDispatch;
    static constexpr IID iid = guid("3050F21E-98B5-11CF-BB82-00AA00BDCE0B");
    static const platform::com::InterfaceDesc& description();
    virtual HRESULT get_rows(IHTMLElementCollection** rows) = 0;
    virtual HRESULT get_tHead(IHTMLTableSection** head) = 0;
    virtual HRESULT get_tFoot(IHTMLTableSection** foot) = 0;
    virtual HRESULT get_tBodies(IHTMLElementCollection** bodies) = 0;
    // The creating calls answer IDispatch although get_tHead and get_tFoot give IHTMLTableSection,
    // so a caller has to query for the section interface after creating one.
    virtual HRESULT createTHead(IDispatch** head) = 0;
    virtual HRESULT deleteTHead() = 0;
    virtual HRESULT createTFoot(IDispatch** foot) = 0;
    virtual HRESULT deleteTFoot() = 0;
    virtual HRESULT insertRow(LONG index, IDispatch** row) = 0;
    virtual HRESULT deleteRow(LONG index) = 0;
};

struct IHTMLTableSection : IDispatch {
    using Base = IDispatch;
    static constexpr IID iid = guid("3050F23B-98B5-11CF-BB82-00AA00BDCE0B");
    static const platform::com::InterfaceDesc& description();
    // These three methods have the same signatures as in IHTMLTable, so in a class that implements
    // both interfaces one override serves both.
    virtual HRESULT get_rows(IHTMLElementCollection** rows) = 0;
    virtual HRESULT insertRow(LONG index, IDispatch** row) = 0;
    virtual HRESULT deleteRow(LONG index) = 0;
};

struct IHTMLTableRow : IDispatch {
    using Base = IDispatch;
    static constexpr IID iid = guid("3050F23C-98B5-11CF-BB82-00AA00BDCE0B");
    static const platform::com::InterfaceDesc& description();
    virtual HRESULT get_rowIndex(LONG* index) = 0;
    virtual HRESULT get_cells(IHTMLElementCollection** cells) = 0;
    virtual HRESULT insertCell(LONG index, IDispatch** cell) = 0;
    virtual HRESULT deleteCell(LONG index) = 0;
};

struct IHTMLInputElement : IDispatch {
    using Base = IDispatch;
    static constexpr IID iid = guid("3050F5D2-98B5-11CF-BB82-00AA00BDCE0B");
    static const platform::com::InterfaceDesc& description();
    virtual HRESULT get_type(BSTR* type) = 0;
    virtual HRESULT put_value(BSTR value) = 0;
    virtual HRESULT get_value(BSTR* value) = 0;
    virtual HRESULT get_name(BSTR* name) = 0;
    virtual HRESULT select() = 0;
    virtual HRESULT put_checked(VARIANT_BOOL checked) = 0;
    virtual HRESULT get_checked(VARIANT_BOOL* checked) = 0;
};

// Answered by text and password inputs only.
struct IHTMLInputTextElement : IDispatch {
    using Base = IDispatch;
    static constexpr IID iid = guid("3050F2A6-98B5-11CF-BB82-00AA00BDCE0B");
    static const platform::com::InterfaceDesc& description();
    virtual HRESULT get_type(BSTR* type) = 0;
    virtual HRESULT put_value(BSTR value) = 0;
    virtual HRESULT get_value(BSTR* value) = 0;
    virtual HRESULT select() = 0;
};

// Events of text inputs (a dispatch interface).
inline constexpr IID DIID_HTMLInputTextElementEvents = guid("3050F2A7-98B5-11CF-BB82-00AA00BDCE0B");
inline constexpr DISPID DISPID_HTMLELEMENTEVENTS_ONCLICK = -600;
inline constexpr DISPID DISPID_HTMLELEMENTEVENTS_ONKEYUP = -604;
inline constexpr DISPID DISPID_HTMLINPUTTEXTELEMENTEVENTS_ONCHANGE = 1001;
// DISPID is a signed 32-bit number and 0x80010000 doesn't fit it as a positive value, hence the
// cast. The result is -2147418112, and ONFOCUS is one higher.
inline constexpr DISPID DISPID_HTMLELEMENTEVENTS_ONBLUR = static_cast<DISPID>(0x80010000);
inline constexpr DISPID DISPID_HTMLELEMENTEVENTS_ONFOCUS = static_cast<DISPID>(0x80010001);

struct IHTMLAnchorElement : IDispatch {
    using Base = IDispatch;
    static constexpr IID iid = guid("3050F1DA-98B5-11CF-BB82-00AA00BDCE0B");
    static const platform::com::InterfaceDesc& description();
    // The address is stored as written, but get_href resolves it against the page's address, so
    // what is read can differ from what was put.
    virtual HRESULT put_href(BSTR href) = 0;
    virtual HRESULT get_href(BSTR* href) = 0;
};
