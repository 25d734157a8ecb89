/*
 * Keeps one connection at a time: the source and cookie_ are set by advise and cleared by
 * unadvise, which advise runs first so that a second source replaces the earlier one.
 */
#include "shell/urlpage/HtmlEventSink.h"

namespace kez {

HtmlEventSink::HtmlEventSink(const IID& events) : events_(events) { EnableAutomation(); }

// Virtual calls made here stop at this class, so a subclass that needs its own onUnadvising has to
// disconnect in its own destructor.
HtmlEventSink::~HtmlEventSink() { unadvise(); }

bool HtmlEventSink::advise(IUnknown* source)
{
    unadvise();
    source_ = source;
    if (source_ && AfxConnectionAdvise(source_.get(), events_, GetIDispatch(FALSE), FALSE,
                                       &cookie_)) {
        onAdvised();
        return true;
    }
    source_.reset();
    cookie_ = 0;
    return false;
}

void HtmlEventSink::unadvise()
{
    if (cookie_ != 0 && source_) {
        // Called while the source is still held, so source() still answers in it.
        onUnadvising();
        AfxConnectionUnadvise(source_.get(), events_, GetIDispatch(FALSE), FALSE, cookie_);
    }
    source_.reset();
    cookie_ = 0;
}

IUnknown* HtmlEventSink::source() const
{
    // The caller owns this reference and has to release it.
    if (source_)
        source_->AddRef();
    return source_.get();
}

BOOL HtmlEventSink::GetDispatchIID(GUID* iid)
{
    *iid = events_;
    return TRUE;
}

}  // namespace kez
