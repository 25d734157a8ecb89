#include "platform/com/HandOut.h"

namespace platform::com {

namespace {

// Hands out the BSTR `make` makes; it is not asked when there is nowhere to put the text.
template <class Make>
HRESULT handOutMade(BSTR* out, Make make)
{
    if (!out)
        return E_POINTER;
    *out = make();
    return *out ? S_OK : E_OUTOFMEMORY;
}

}  // namespace

HRESULT handOutText(const Bstr& text, BSTR* out)
{
    if (out && text.isNull()) {
        *out = nullptr;
        return S_OK;
    }
    return handOutWide(text.view(), out);
}

HRESULT handOutAnsi(std::string_view text, BSTR* out)
{
    return handOutMade(out, [text] { return bstrFromAnsi(text); });
}

HRESULT handOutWide(std::u16string_view text, BSTR* out)
{
    return handOutMade(out, [text] { return bstrFromUtf16(text); });
}

HRESULT handOutUtf8(std::string_view text, BSTR* out)
{
    return handOutMade(out, [text] { return bstrFromUtf8(text); });
}

}  // namespace platform::com
