#include "platform/com/HandOut.h"

namespace platform::com {

HRESULT handOutText(const Bstr& text, BSTR* out)
{
    if (!out)
        return E_POINTER;
    *out = nullptr;
    if (text.isNull())
        return S_OK;
    *out = SysAllocStringLen(text.get(), text.length());
    return *out ? S_OK : E_OUTOFMEMORY;
}

HRESULT handOutAnsi(std::string_view text, BSTR* out)
{
    if (!out)
        return E_POINTER;
    *out = bstrFromAnsi(text);
    return *out ? S_OK : E_OUTOFMEMORY;
}

HRESULT handOutWide(std::u16string_view text, BSTR* out)
{
    if (!out)
        return E_POINTER;
    *out = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    return *out ? S_OK : E_OUTOFMEMORY;
}

HRESULT handOutUtf8(std::string_view text, BSTR* out)
{
    if (!out)
        return E_POINTER;
    *out = bstrFromUtf8(text);
    return *out ? S_OK : E_OUTOFMEMORY;
}

}  // namespace platform::com
