#pragma once
// The base of the program's sinks for HTML document events: an automation object connected to
// one dispatch event interface of a source (a document, its window). The connection does not
// keep the sink alive and the last COM reference going does not delete it: its owner deletes
// it, which disconnects it first. Subclasses add a dispatch map naming the events they handle.

#include "platform/com/ComPtr.h"
#include "platform/framework/Automation.h"

namespace kez {

class HtmlEventSink : public CCmdTarget {
public:
    explicit HtmlEventSink(const IID& events);
    ~HtmlEventSink() override;

    // Connects to the source's connection point for the event interface, keeping the source;
    // false (and nothing kept) when the source has none.
    virtual bool advise(IUnknown* source);
    virtual void unadvise();
    virtual void onAdvised() {}
    virtual void onUnadvising() {}

    // The source with a new reference; null when not connected.
    IUnknown* source() const;
    bool connected() const { return cookie_ != 0; }

    BOOL GetDispatchIID(GUID* iid) override;
    void OnFinalRelease() override {}

private:
    DWORD cookie_ = 0;
    IID events_;
    platform::com::ComPtr<IUnknown> source_;
};

}  // namespace kez
