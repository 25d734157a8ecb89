#include "platform/com/ComError.h"

#include <cstdio>

#include "platform/com/Bstr.h"
#include "platform/com/ErrorInfo.h"
#include "platform/os/System.h"

namespace platform::com {

namespace {

constexpr DWORD kFirstDispatchError = 0x80040200u;
constexpr DWORD kLastDispatchError = 0x8004FFFFu;

std::string infoText(IErrorInfo* info, HRESULT (IErrorInfo::*getter)(BSTR*))
{
    if (!info)
        return {};
    Bstr text;
    (info->*getter)(text.out());
    return text.ansi();
}

}  // namespace

std::string systemMessageText(HRESULT hr) { return systemErrorText(static_cast<DWORD>(hr)); }

ComError::ComError(HRESULT hr, ComPtr<IErrorInfo> info)
    : hr_(hr), info_(std::move(info)), message_(errorMessage())
{
}

WORD ComError::wCode() const
{
    auto code = static_cast<DWORD>(hr_);
    return code >= kFirstDispatchError && code <= kLastDispatchError
               ? static_cast<WORD>(code - kFirstDispatchError)
               : 0;
}

std::string ComError::errorMessage() const
{
    std::string text = systemMessageText(hr_);
    if (!text.empty())
        return text;
    char buffer[48];
    if (WORD code = wCode())
        std::snprintf(buffer, sizeof buffer, "IDispatch error #%d", code);
    else
        std::snprintf(buffer, sizeof buffer, "Unknown error 0x%0lX",
                      static_cast<unsigned long>(static_cast<DWORD>(hr_)));
    return buffer;
}

std::string ComError::description() const
{
    return infoText(info_.get(), &IErrorInfo::GetDescription);
}

std::string ComError::source() const { return infoText(info_.get(), &IErrorInfo::GetSource); }

GUID ComError::guid() const
{
    GUID g{};
    if (info_)
        info_->GetGUID(&g);
    return g;
}

HRESULT checkResult(HRESULT hr, IUnknown* object, REFIID iid)
{
    if (FAILED(hr))
        throw ComError(hr, takeErrorInfo(object, iid));
    return hr;
}

}  // namespace platform::com
