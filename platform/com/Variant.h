#pragma once
// VARIANT operations with the documented semantics: clearing frees what the variant owns
// (strings, interface references, arrays), copying duplicates it, and VariantChangeType converts
// between the tags with range checks (DISP_E_OVERFLOW), refusing what does not convert
// (DISP_E_TYPEMISMATCH) and tags it does not know (DISP_E_BADVARTYPE).
//
// Conversions follow the English (United States) conventions whatever the locale asked for:
// "." as decimal point, "," as thousands separator, dates as month/day/year.

#include <string_view>

#include "platform/com/Bstr.h"
#include "platform/com/ComTypes.h"

void VariantInit(VARIANT* v);
HRESULT VariantClear(VARIANT* v);
HRESULT VariantCopy(VARIANT* target, const VARIANT* source);
// As VariantCopy, with a by-reference source copied as the value it points to.
HRESULT VariantCopyInd(VARIANT* target, const VARIANT* source);
// target may be source. A by-reference source converts the value it points to; an object source
// (VT_DISPATCH) converts its default member's value unless VARIANT_NOVALUEPROP is given.
HRESULT VariantChangeType(VARIANT* target, const VARIANT* source, USHORT flags, VARTYPE vt);
HRESULT VariantChangeTypeEx(VARIANT* target, const VARIANT* source, LCID lcid, USHORT flags,
                            VARTYPE vt);

namespace platform::com {

// Whether a VARIANT may carry the tag (by reference and as array included).
bool isValidVariantType(VARTYPE vt);

// An owned VARIANT: cleared when dropped, deep-copied by value. It has VARIANT's layout, so an
// array of them passes as an array of VARIANTs.
class Variant : public VARIANT {
public:
    Variant() { VariantInit(this); }
    Variant(const VARIANT& other);
    Variant(const Variant& other) : Variant(static_cast<const VARIANT&>(other)) {}
    Variant(Variant&& other) noexcept;
    ~Variant() { VariantClear(this); }
    Variant& operator=(const VARIANT& other);
    Variant& operator=(const Variant& other) { return *this = static_cast<const VARIANT&>(other); }
    Variant& operator=(Variant&& other) noexcept;

    Variant(LONG value) : Variant() { set(VT_I4, &VARIANT::lVal, value); }
    Variant(double value) : Variant() { set(VT_R8, &VARIANT::dblVal, value); }
    Variant(float value) : Variant() { set(VT_R4, &VARIANT::fltVal, value); }
    Variant(bool value) : Variant()
    {
        set(VT_BOOL, &VARIANT::boolVal, value ? VARIANT_TRUE : VARIANT_FALSE);
    }
    Variant(CY value) : Variant() { set(VT_CY, &VARIANT::cyVal, value); }
    Variant(const Bstr& value) : Variant() { set(VT_BSTR, &VARIANT::bstrVal, value.copy()); }
    Variant(const char16_t* text) : Variant(Bstr(text)) {}
    // Adds a reference.
    Variant(IDispatch* object);
    Variant(IUnknown* object);

    static Variant fromAnsi(std::string_view text) { return Variant(Bstr::fromAnsi(text)); }
    static Variant fromUtf8(std::string_view text) { return Variant(Bstr::fromUtf8(text)); }
    static Variant fromDate(DATE value);
    static Variant ofType(VARTYPE vt, LONGLONG bits);  // a scalar tag with raw value bits
    // A by-reference variant pointing at the caller's storage (nothing is owned).
    static Variant byRef(VARTYPE vt, void* target);
    // Takes over the array.
    static Variant array(VARTYPE elementType, SAFEARRAY* array);
    // Takes over what the VARIANT owns and leaves it empty.
    static Variant attach(VARIANT& source);

    VARTYPE type() const { return vt; }
    void clear() { VariantClear(this); }
    // Converts in place.
    HRESULT changeType(VARTYPE to, USHORT flags = 0) { return VariantChangeType(this, this, flags, to); }
    // Hands the contents to the caller's VARIANT (which must be free) and empties this one.
    void detach(VARIANT* target);
    HRESULT copyTo(VARIANT* target) const { return VariantCopy(target, this); }

private:
    template <class M, class V>
    void set(VARTYPE tag, M VARIANT::*member, V value)
    {
        vt = tag;
        this->*member = value;
    }
};

}  // namespace platform::com
