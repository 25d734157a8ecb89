#include "platform/framework/Automation.h"

#include "platform/com/ComPtr.h"

using platform::com::ComPtr;

namespace fw {

// A command target's IDispatch. The target owns it and holds its first reference; when the
// target goes while other references remain, the object stays until the last of them and
// answers nothing meanwhile.
class Automation final : public DispatchByIdOnly {
public:
    explicit Automation(CCmdTarget* owner) : owner_(owner) {}

    // The owner is going: gives back its reference (unless a final release took it already);
    // the object goes with the last reference.
    void forget()
    {
        owner_ = nullptr;
        if (count_ == 0 || --count_ == 0)
            delete this;
    }

    HRESULT QueryInterface(REFIID riid, void** object) override
    {
        if (!object)
            return E_POINTER;
        *object = nullptr;
        GUID own{};
        if (riid == IID_IUnknown || riid == IDispatch::iid ||
            (owner_ && owner_->GetDispatchIID(&own) && riid == own)) {
            *object = static_cast<IDispatch*>(this);
            AddRef();
            return S_OK;
        }
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++count_; }
    ULONG Release() override
    {
        ULONG left = --count_;
        if (left == 0) {
            if (owner_)
                owner_->OnFinalRelease();  // may delete the owner, and with it this object
            else
                delete this;
        }
        return left;
    }

    HRESULT Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT* result,
                   EXCEPINFO*, UINT*) override
    {
        if (result)
            VariantInit(result);
        if (!owner_)
            return E_UNEXPECTED;
        const MessageMapEntry* e =
            findCommandEntry(owner_->GetDispatchMap(), kDispatchEntry, static_cast<int>(id), 0);
        if (!e)
            return DISP_E_MEMBERNOTFOUND;
        AutomationCall call{params, S_OK};
        MessageCall message;
        message.extra = &call;
        // The handler may drop the last reference to its target.
        ComPtr<IDispatch> hold(this);
        e->thunk(owner_, message);
        return FAILED(call.result) ? call.result : S_OK;
    }

private:
    CCmdTarget* owner_;
    ULONG count_ = 1;  // the owner's
};

}  // namespace fw

void CCmdTarget::EnableAutomation()
{
    if (!m_pAutomation)
        m_pAutomation = new fw::Automation(this);
}

IDispatch* CCmdTarget::GetIDispatch(BOOL addRef)
{
    if (!m_pAutomation)
        return nullptr;
    if (addRef)
        m_pAutomation->AddRef();
    return m_pAutomation;
}

CCmdTarget::~CCmdTarget()
{
    if (m_pAutomation)
        m_pAutomation->forget();
}

BOOL CCmdTarget::GetDispatchIID(GUID*)
{
    return FALSE;
}

void CCmdTarget::OnFinalRelease()
{
    delete this;
}

BOOL AfxConnectionAdvise(IUnknown* source, REFIID iid, IUnknown* sink, BOOL refCount,
                         DWORD* cookie)
{
    if (!source || !sink || !cookie)
        return FALSE;
    ComPtr<IConnectionPointContainer> points;
    ComPtr<IConnectionPoint> point;
    if (FAILED(source->QueryInterface(IConnectionPointContainer::iid, points.outVoid())) ||
        FAILED(points->FindConnectionPoint(iid, point.out())) ||
        FAILED(point->Advise(sink, cookie)))
        return FALSE;
    // The connection holds the sink with a reference; a sink that its owner deletes gives
    // that reference back at once.
    if (!refCount)
        sink->Release();
    return TRUE;
}

BOOL AfxConnectionUnadvise(IUnknown* source, REFIID iid, IUnknown* sink, BOOL refCount,
                           DWORD cookie)
{
    if (!source || !sink)
        return FALSE;
    ComPtr<IConnectionPointContainer> points;
    ComPtr<IConnectionPoint> point;
    if (FAILED(source->QueryInterface(IConnectionPointContainer::iid, points.outVoid())) ||
        FAILED(points->FindConnectionPoint(iid, point.out())))
        return FALSE;
    // The reference the connection gives back on unadvising is the one returned on advising.
    if (!refCount)
        sink->AddRef();
    if (FAILED(point->Unadvise(cookie))) {
        if (!refCount)
            sink->Release();
        return FALSE;
    }
    return TRUE;
}
