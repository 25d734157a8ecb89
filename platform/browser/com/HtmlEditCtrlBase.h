#pragma once
// The document operations of a window that holds the browser control: SetDocumentHTML loads a
// text into the current document, GetDocumentHTML saves the document into a text, both through
// the document's IPersistStreamInit over a memory stream. The text is taken and given as the
// document's bytes (the page's own code page). T supplies the document:
//
//     class Page : public CWnd, public CHtmlEditCtrlBase<Page> {
//     public:
//         BOOL GetDHtmlDocument(IHTMLDocument2** document) const;  // a counted reference
//     };
//
// Both answer E_NOINTERFACE when there is no document or it cannot be loaded or saved.

#include <string>

#include "platform/browser/com/HtmlInterfaces.h"
#include "platform/com/MemoryStream.h"

template <class T>
class CHtmlEditCtrlBase {
public:
    HRESULT SetDocumentHTML(const char* html) const
    {
        auto persist = persistence();
        if (!persist)
            return E_NOINTERFACE;
        auto stream = platform::com::createMemoryStream(html ? html : "");
        if (!stream)
            return E_OUTOFMEMORY;
        return persist->Load(stream.get());
    }

    // `html` is any string that takes a const char* (CString, std::string).
    template <class Text>
    HRESULT GetDocumentHTML(Text& html) const
    {
        auto persist = persistence();
        if (!persist)
            return E_NOINTERFACE;
        auto stream = platform::com::createMemoryStream();
        if (!stream)
            return E_OUTOFMEMORY;
        HRESULT hr = persist->Save(stream.get(), FALSE);
        if (FAILED(hr))
            return hr;
        std::string bytes;
        hr = platform::com::readWholeStream(stream.get(), bytes);
        if (FAILED(hr))
            return hr;
        html = bytes.c_str();
        return S_OK;
    }

private:
    platform::com::ComPtr<IPersistStreamInit> persistence() const
    {
        IHTMLDocument2* raw = nullptr;
        if (!static_cast<const T*>(this)->GetDHtmlDocument(&raw) || !raw)
            return nullptr;
        auto document = platform::com::ComPtr<IHTMLDocument2>::attach(raw);
        return document.template as<IPersistStreamInit>();
    }
};
