#pragma once
// CWebBrowser2: the framework's object for a browser control, in a window (Create) or in a
// dialog template (a CONTROL item whose class is the control's class id, bound with
// DDX_Control). Its members call the control's IWebBrowser2; without a control they do nothing
// and answer empty values.

#include "platform/browser/com/HtmlInterfaces.h"
#include "platform/com/Bstr.h"
#include "platform/framework/OleControl.h"

class CWebBrowser2 : public CWnd {
public:
    BOOL Create(const char* windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id)
    {
        return CreateControl(CLSID_WebBrowser, windowName, style, rect,
                             parent, id);
    }

    void Navigate(const char* url, VARIANT* flags = nullptr, VARIANT* targetFrame = nullptr,
                  VARIANT* postData = nullptr, VARIANT* headers = nullptr)
    {
        if (auto browser = webBrowser())
            browser->Navigate(platform::com::Bstr::fromAnsi(url ? url : "").get(), flags,
                              targetFrame, postData, headers);
    }
    void GoBack()
    {
        if (auto browser = webBrowser())
            browser->GoBack();
    }
    void GoForward()
    {
        if (auto browser = webBrowser())
            browser->GoForward();
    }
    void Refresh()
    {
        if (auto browser = webBrowser())
            browser->Refresh();
    }
    void Refresh2(VARIANT* level)
    {
        if (auto browser = webBrowser())
            browser->Refresh2(level);
    }
    void Stop()
    {
        if (auto browser = webBrowser())
            browser->Stop();
    }
    // The document (a counted reference), or null.
    IDispatch* GetDocument()
    {
        IDispatch* document = nullptr;
        if (auto browser = webBrowser())
            browser->get_Document(&document);
        return document;
    }
    CString GetLocationURL()
    {
        BSTR url = nullptr;
        if (auto browser = webBrowser(); !browser || FAILED(browser->get_LocationURL(&url)))
            return CString();
        CString text(platform::com::bstrToAnsi(url).c_str());
        SysFreeString(url);
        return text;
    }
    BOOL GetBusy()
    {
        VARIANT_BOOL busy = VARIANT_FALSE;
        if (auto browser = webBrowser())
            browser->get_Busy(&busy);
        return busy != VARIANT_FALSE;
    }

private:
    platform::com::ComPtr<IWebBrowser2> webBrowser() const
    {
        IUnknown* control = GetControlUnknown();
        platform::com::ComPtr<IWebBrowser2> browser;
        if (control)
            control->QueryInterface(IWebBrowser2::iid, browser.outVoid());
        return browser;
    }
};
