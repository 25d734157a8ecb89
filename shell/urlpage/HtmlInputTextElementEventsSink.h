#pragma once
// The events of one input field of a page, passed on to the URL window that watches the page's
// fields: each handler hands the window the field the sink is connected to.

#include "platform/browser/com/HtmlInterfaces.h"
#include "platform/com/ComPtr.h"
#include "shell/urlpage/HtmlEventSink.h"

namespace kez {

// What a URL window does with the events of its page's input fields; `input` is the field.
class IHtmlURLWnd {
public:
    virtual ~IHtmlURLWnd() = default;
    virtual void onInputChange(platform::com::ComPtr<IHTMLElement> input) = 0;
    virtual void onInputBlur(platform::com::ComPtr<IHTMLElement> input) = 0;
    virtual void onInputClick(platform::com::ComPtr<IHTMLElement> input) = 0;
    virtual void onInputFocus(platform::com::ComPtr<IHTMLElement> input) = 0;
    virtual void onInputKeyUp(platform::com::ComPtr<IHTMLElement> input) = 0;
};

class HtmlInputTextElementEventsSink : public HtmlEventSink {
public:
    explicit HtmlInputTextElementEventsSink(IHtmlURLWnd* target);

    void OnChange();
    void OnBlur();
    void OnClick();
    void OnFocus();
    void OnKeyUp();

private:
    // The field with a reference of its own; null when the sink is not connected.
    platform::com::ComPtr<IHTMLElement> input() const;

    IHtmlURLWnd* target_;

    DECLARE_DISPATCH_MAP()
};

}  // namespace kez
