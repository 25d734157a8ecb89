#pragma once
// Reading a property of a COM object through one of its getters: the value, or the failed call
// raised as a ComError that carries the object's error information for the getter's interface.

#include "platform/com/Bstr.h"
#include "platform/com/ComError.h"

namespace platform::com {

template <class I, class O>
Bstr textProperty(O* object, HRESULT (I::*get)(BSTR*))
{
    I* owner = object;
    Bstr text;
    checkResult((owner->*get)(text.out()), owner, I::iid);
    return text;
}

template <class I, class O, class T>
T valueProperty(O* object, HRESULT (I::*get)(T*))
{
    I* owner = object;
    T value{};
    checkResult((owner->*get)(&value), owner, I::iid);
    return value;
}

}  // namespace platform::com
