/*
 * Maps five events of a field by dispatch id to handlers that fetch the connected field anew and
 * pass it to the target. The ids belong to the event interface the constructor gives the base, so
 * an event added here needs an id from that interface. The target is a plain pointer that the sink
 * does not own, so it has to outlive the connection.
 */
#include "shell/urlpage/HtmlInputTextElementEventsSink.h"

namespace kez {

BEGIN_DISPATCH_MAP(HtmlInputTextElementEventsSink, HtmlEventSink)
    DISP_FUNCTION_ID(HtmlInputTextElementEventsSink, "OnChange",
                     DISPID_HTMLINPUTTEXTELEMENTEVENTS_ONCHANGE, OnChange)
    DISP_FUNCTION_ID(HtmlInputTextElementEventsSink, "OnBlur", DISPID_HTMLELEMENTEVENTS_ONBLUR,
                     OnBlur)
    DISP_FUNCTION_ID(HtmlInputTextElementEventsSink, "OnClick", DISPID_HTMLELEMENTEVENTS_ONCLICK,
                     OnClick)
    DISP_FUNCTION_ID(HtmlInputTextElementEventsSink, "OnFocus", DISPID_HTMLELEMENTEVENTS_ONFOCUS,
                     OnFocus)
    DISP_FUNCTION_ID(HtmlInputTextElementEventsSink, "OnKeyUp", DISPID_HTMLELEMENTEVENTS_ONKEYUP,
                     OnKeyUp)
END_DISPATCH_MAP()

HtmlInputTextElementEventsSink::HtmlInputTextElementEventsSink(IHtmlURLWnd* target)
    : HtmlEventSink(DIID_HTMLInputTextElementEvents), target_(target)
{
}

platform::com::ComPtr<IHTMLElement> HtmlInputTextElementEventsSink::input() const
{
    // source() has already added a reference; attach takes that one over, where a counting
    // assignment would leave one too many and keep the field alive.
    auto held = platform::com::ComPtr<IUnknown>::attach(source());
    return held ? held.as<IHTMLElement>() : nullptr;
}

void HtmlInputTextElementEventsSink::OnChange() { target_->onInputChange(input()); }
void HtmlInputTextElementEventsSink::OnBlur() { target_->onInputBlur(input()); }
void HtmlInputTextElementEventsSink::OnClick() { target_->onInputClick(input()); }
void HtmlInputTextElementEventsSink::OnFocus() { target_->onInputFocus(input()); }
void HtmlInputTextElementEventsSink::OnKeyUp() { target_->onInputKeyUp(input()); }

}  // namespace kez
