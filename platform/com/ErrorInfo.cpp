#include "platform/com/ErrorInfo.h"

#include "platform/com/Bstr.h"
#include "platform/com/ComObject.h"

namespace platform::com {

namespace {

// The error object: what ICreateErrorInfo sets, IErrorInfo reads.
class ErrorObject : public IErrorInfo, public ICreateErrorInfo {
public:
    using Interfaces = InterfaceList<IErrorInfo, ICreateErrorInfo>;

    HRESULT GetGUID(GUID* guid) override
    {
        if (!guid)
            return E_INVALIDARG;
        *guid = guid_;
        return S_OK;
    }
    HRESULT GetSource(BSTR* source) override { return copyOut(source_, source); }
    HRESULT GetDescription(BSTR* description) override
    {
        return copyOut(description_, description);
    }
    HRESULT GetHelpFile(BSTR* helpFile) override { return copyOut(helpFile_, helpFile); }
    HRESULT GetHelpContext(DWORD* helpContext) override
    {
        if (!helpContext)
            return E_INVALIDARG;
        *helpContext = helpContext_;
        return S_OK;
    }

    HRESULT SetGUID(REFGUID guid) override
    {
        guid_ = guid;
        return S_OK;
    }
    HRESULT SetSource(LPOLESTR source) override { return copyIn(source_, source); }
    HRESULT SetDescription(LPOLESTR description) override
    {
        return copyIn(description_, description);
    }
    HRESULT SetHelpFile(LPOLESTR helpFile) override { return copyIn(helpFile_, helpFile); }
    HRESULT SetHelpContext(DWORD helpContext) override
    {
        helpContext_ = helpContext;
        return S_OK;
    }

private:
    static HRESULT copyOut(const Bstr& from, BSTR* to)
    {
        if (!to)
            return E_INVALIDARG;
        *to = from.copy();
        return S_OK;
    }
    static HRESULT copyIn(Bstr& to, LPOLESTR from)
    {
        to = Bstr(from);
        return S_OK;
    }

    GUID guid_{};
    Bstr source_;
    Bstr description_;
    Bstr helpFile_;
    DWORD helpContext_ = 0;
};

thread_local ComPtr<IErrorInfo> threadErrorInfo;

}  // namespace

HRESULT setErrorInfo(HRESULT hr, std::string_view description, std::string_view source,
                     REFIID iid)
{
    ComPtr<ICreateErrorInfo> create;
    if (FAILED(CreateErrorInfo(create.out())))
        return hr;
    create->SetGUID(iid);
    create->SetSource(Bstr::fromAnsi(source));
    create->SetDescription(Bstr::fromAnsi(description));
    SetErrorInfo(0, create.as<IErrorInfo>().get());
    return hr;
}

HRESULT setErrorInfo(HRESULT hr, std::string_view description, REFCLSID source, REFIID iid)
{
    return setErrorInfo(hr, description, guidText(source), iid);
}

ComPtr<IErrorInfo> takeErrorInfo(IUnknown* object, REFIID iid)
{
    ComPtr<IErrorInfo> info;
    if (GetErrorInfo(0, info.out()) != S_OK)
        return {};
    if (!object)
        return info;
    ComPtr<ISupportErrorInfo> support;
    if (FAILED(object->QueryInterface(ISupportErrorInfo::iid, support.outVoid())) ||
        support->InterfaceSupportsErrorInfo(iid) != S_OK)
        return {};
    return info;
}

void fillExceptionInfo(EXCEPINFO* exception, HRESULT hr)
{
    if (!exception)
        return;
    *exception = EXCEPINFO{};
    exception->scode = hr;
    ComPtr<IErrorInfo> info;
    if (GetErrorInfo(0, info.out()) != S_OK)
        return;
    info->GetSource(&exception->bstrSource);
    info->GetDescription(&exception->bstrDescription);
    info->GetHelpFile(&exception->bstrHelpFile);
    info->GetHelpContext(&exception->dwHelpContext);
}

void clearExceptionInfo(EXCEPINFO* exception)
{
    if (!exception)
        return;
    SysFreeString(exception->bstrSource);
    SysFreeString(exception->bstrDescription);
    SysFreeString(exception->bstrHelpFile);
    *exception = EXCEPINFO{};
}

}  // namespace platform::com

using namespace platform::com;

HRESULT CreateErrorInfo(ICreateErrorInfo** info)
{
    if (!info)
        return E_INVALIDARG;
    auto* object = new (std::nothrow) ComObject<ErrorObject, false>();
    if (!object) {
        *info = nullptr;
        return E_OUTOFMEMORY;
    }
    return object->QueryInterface(ICreateErrorInfo::iid, reinterpret_cast<void**>(info));
}

HRESULT SetErrorInfo(ULONG reserved, IErrorInfo* info)
{
    if (reserved != 0)
        return E_INVALIDARG;
    threadErrorInfo = info;
    return S_OK;
}

HRESULT GetErrorInfo(ULONG reserved, IErrorInfo** info)
{
    if (reserved != 0 || !info)
        return E_INVALIDARG;
    *info = threadErrorInfo.detach();
    return *info ? S_OK : S_FALSE;
}
