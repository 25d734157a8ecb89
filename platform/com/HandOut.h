#pragma once
// Handing a result to a COM caller through an out-argument: E_POINTER for a null one; a value
// copied; a text as a new BSTR the caller frees (E_OUTOFMEMORY when none can be made); an object,
// or a new one, with a reference added for the caller.

#include <string_view>
#include <utility>

#include "platform/com/Bstr.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"

namespace platform::com {

template <class T>
HRESULT handOutValue(T value, T* out)
{
    if (!out)
        return E_POINTER;
    *out = value;
    return S_OK;
}

// A copy of a kept text; a text never set (null) stays null.
HRESULT handOutText(const Bstr& text, BSTR* out);
// A text of the ANSI code page; an empty text is an empty BSTR.
HRESULT handOutAnsi(std::string_view text, BSTR* out);
HRESULT handOutWide(std::u16string_view text, BSTR* out);
HRESULT handOutUtf8(std::string_view text, BSTR* out);

// The object (null with S_OK when there is none).
template <class I>
HRESULT handOutObject(I* object, I** out)
{
    if (!out)
        return E_POINTER;
    *out = object;
    if (object)
        object->AddRef();
    return S_OK;
}
template <class I>
HRESULT handOutObject(const ComPtr<I>& object, I** out)
{
    return handOutObject(object.get(), out);
}

// A new object of class T, made with the arguments, through its interface I
// (E_OUTOFMEMORY when it cannot be made).
template <class T, class I, class... A>
HRESULT handOutNew(I** out, A&&... args)
{
    if (!out)
        return E_POINTER;
    ComObject<T>* object = createObject<T>(std::forward<A>(args)...);
    if (!object)
        return E_OUTOFMEMORY;
    *out = object;
    object->AddRef();
    return S_OK;
}

}  // namespace platform::com
