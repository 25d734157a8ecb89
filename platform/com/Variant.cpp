#include "platform/com/Variant.h"

#include <cctype>
#include <cfloat>
#include <cmath>
#include <limits>

#include "platform/com/Interfaces.h"
#include "platform/com/OleConversions.h"
#include "platform/com/SafeArray.h"

using namespace platform::com;

namespace {

bool isScalarType(VARTYPE vt)
{
    switch (vt) {
    case VT_I2: case VT_I4: case VT_R4: case VT_R8: case VT_CY: case VT_DATE: case VT_BSTR:
    case VT_DISPATCH: case VT_ERROR: case VT_BOOL: case VT_UNKNOWN: case VT_I1: case VT_UI1:
    case VT_UI2: case VT_UI4: case VT_I8: case VT_UI8: case VT_INT: case VT_UINT:
        return true;
    default:
        return false;
    }
}

// A scalar on its way between two tags.
struct Scalar {
    enum class Kind { Empty, Signed, Unsigned, Real, Single, Date, Currency, Bool, Text } kind;
    long long i = 0;
    unsigned long long u = 0;
    double r = 0;
    bool b = false;
    std::u16string_view text;
};

HRESULT readScalar(const VARIANT& v, Scalar& s)
{
    using K = Scalar::Kind;
    switch (v.vt) {
    case VT_EMPTY: s.kind = K::Empty; return S_OK;
    case VT_I1: s.kind = K::Signed; s.i = static_cast<signed char>(v.cVal); return S_OK;
    case VT_I2: s.kind = K::Signed; s.i = v.iVal; return S_OK;
    case VT_I4: s.kind = K::Signed; s.i = v.lVal; return S_OK;
    case VT_INT: s.kind = K::Signed; s.i = v.intVal; return S_OK;
    case VT_I8: s.kind = K::Signed; s.i = v.llVal; return S_OK;
    case VT_UI1: s.kind = K::Unsigned; s.u = v.bVal; return S_OK;
    case VT_UI2: s.kind = K::Unsigned; s.u = v.uiVal; return S_OK;
    case VT_UI4: s.kind = K::Unsigned; s.u = v.ulVal; return S_OK;
    case VT_UINT: s.kind = K::Unsigned; s.u = v.uintVal; return S_OK;
    case VT_UI8: s.kind = K::Unsigned; s.u = v.ullVal; return S_OK;
    case VT_R4: s.kind = K::Single; s.r = v.fltVal; return S_OK;
    case VT_R8: s.kind = K::Real; s.r = v.dblVal; return S_OK;
    case VT_DATE: s.kind = K::Date; s.r = v.date; return S_OK;
    case VT_CY: s.kind = K::Currency; s.i = v.cyVal.int64; return S_OK;
    case VT_BOOL: s.kind = K::Bool; s.b = v.boolVal != VARIANT_FALSE; return S_OK;
    case VT_BSTR: s.kind = K::Text; s.text = bstrView(v.bstrVal); return S_OK;
    default: return DISP_E_TYPEMISMATCH;
    }
}

// The scalar as a whole number (rounded half to even), for the integer tags.
HRESULT wholeNumber(const Scalar& s, __int128& out)
{
    using K = Scalar::Kind;
    switch (s.kind) {
    case K::Empty: out = 0; return S_OK;
    case K::Signed: out = s.i; return S_OK;
    case K::Unsigned: out = s.u; return S_OK;
    case K::Bool: out = s.b ? -1 : 0; return S_OK;
    case K::Currency: {
        long long whole = s.i / 10000, rest = s.i % 10000;
        if (rest > 5000 || (rest == 5000 && (whole & 1)))
            ++whole;
        else if (rest < -5000 || (rest == -5000 && (whole & 1)))
            --whole;
        out = whole;
        return S_OK;
    }
    case K::Real:
    case K::Single:
    case K::Date: {
        if (!std::isfinite(s.r) || std::fabs(s.r) > 1.8e19)
            return DISP_E_OVERFLOW;
        out = static_cast<__int128>(roundHalfEven(s.r));
        return S_OK;
    }
    case K::Text: {
        auto n = parseNumber(s.text);
        if (!n)
            return DISP_E_TYPEMISMATCH;
        if (auto* i = std::get_if<long long>(&*n)) {
            out = *i;
            return S_OK;
        }
        if (auto* u = std::get_if<unsigned long long>(&*n)) {
            out = *u;
            return S_OK;
        }
        Scalar real{};
        real.kind = Scalar::Kind::Real;
        real.r = std::get<double>(*n);
        return wholeNumber(real, out);
    }
    }
    return DISP_E_TYPEMISMATCH;
}

HRESULT realNumber(const Scalar& s, double& out)
{
    using K = Scalar::Kind;
    switch (s.kind) {
    case K::Empty: out = 0; return S_OK;
    case K::Signed: out = static_cast<double>(s.i); return S_OK;
    case K::Unsigned: out = static_cast<double>(s.u); return S_OK;
    case K::Bool: out = s.b ? -1.0 : 0.0; return S_OK;
    case K::Currency: out = static_cast<double>(s.i) / 10000.0; return S_OK;
    case K::Real: case K::Single: case K::Date: out = s.r; return S_OK;
    case K::Text: {
        auto n = parseNumber(s.text);
        if (!n)
            return DISP_E_TYPEMISMATCH;
        out = std::visit([](auto v) { return static_cast<double>(v); }, *n);
        return S_OK;
    }
    }
    return DISP_E_TYPEMISMATCH;
}

template <class T>
HRESULT storeWhole(const Scalar& s, T& target, bool wrapBool)
{
    __int128 value;
    if (HRESULT hr = wholeNumber(s, value); FAILED(hr))
        return hr;
    if (wrapBool && s.kind == Scalar::Kind::Bool) {
        target = static_cast<T>(static_cast<long long>(value));  // TRUE is all bits set
        return S_OK;
    }
    if (value < std::numeric_limits<T>::min() || value > std::numeric_limits<T>::max())
        return DISP_E_OVERFLOW;
    target = static_cast<T>(value);
    return S_OK;
}

HRESULT writeScalar(const Scalar& s, VARTYPE to, USHORT flags, VARIANT& out)
{
    using K = Scalar::Kind;
    VariantInit(&out);
    HRESULT hr = S_OK;
    switch (to) {
    case VT_I1: hr = storeWhole(s, out.cVal, false); break;
    case VT_I2: hr = storeWhole(s, out.iVal, false); break;
    case VT_I4: hr = storeWhole(s, out.lVal, false); break;
    case VT_INT: hr = storeWhole(s, out.intVal, false); break;
    case VT_I8: hr = storeWhole(s, out.llVal, false); break;
    case VT_UI1: hr = storeWhole(s, out.bVal, true); break;
    case VT_UI2: hr = storeWhole(s, out.uiVal, true); break;
    case VT_UI4: hr = storeWhole(s, out.ulVal, true); break;
    case VT_UINT: hr = storeWhole(s, out.uintVal, true); break;
    case VT_UI8: hr = storeWhole(s, out.ullVal, true); break;
    case VT_R4: {
        double d;
        hr = realNumber(s, d);
        if (SUCCEEDED(hr) && std::isfinite(d) && std::fabs(d) > FLT_MAX)
            hr = DISP_E_OVERFLOW;
        out.fltVal = static_cast<float>(d);
        break;
    }
    case VT_R8:
        hr = realNumber(s, out.dblVal);
        break;
    case VT_DATE:
        if (s.kind == K::Text) {
            auto date = parseDate(s.text);
            if (!date)
                return DISP_E_TYPEMISMATCH;
            out.date = *date;
        } else {
            hr = realNumber(s, out.date);
            if (SUCCEEDED(hr) && !(out.date >= kMinDate && out.date <= kMaxDate))
                hr = DISP_E_OVERFLOW;
        }
        break;
    case VT_CY:
        if (s.kind == K::Text) {
            if (!parseNumber(s.text))
                return DISP_E_TYPEMISMATCH;
            auto cy = parseCurrency(s.text);
            if (!cy)
                return DISP_E_OVERFLOW;
            out.cyVal = *cy;
        } else if (s.kind == K::Currency) {
            out.cyVal.int64 = s.i;
        } else if (s.kind == K::Signed || s.kind == K::Unsigned || s.kind == K::Bool ||
                   s.kind == K::Empty) {
            __int128 whole;
            hr = wholeNumber(s, whole);
            if (SUCCEEDED(hr) && (whole > std::numeric_limits<long long>::max() / 10000 ||
                                  whole < std::numeric_limits<long long>::min() / 10000))
                hr = DISP_E_OVERFLOW;
            out.cyVal.int64 = static_cast<long long>(whole) * 10000;
        } else {
            hr = VarCyFromR8(s.r, &out.cyVal);
        }
        break;
    case VT_BOOL:
        if (s.kind == K::Text) {
            std::u16string_view t = s.text;
            std::string lower;
            for (char16_t c : t)
                lower += static_cast<char>(c < 0x80 ? std::tolower(static_cast<int>(c)) : '?');
            while (!lower.empty() && lower.front() == ' ')
                lower.erase(0, 1);
            while (!lower.empty() && lower.back() == ' ')
                lower.pop_back();
            if (lower == "true" || lower == "#true#") {
                out.boolVal = VARIANT_TRUE;
                break;
            }
            if (lower == "false" || lower == "#false#") {
                out.boolVal = VARIANT_FALSE;
                break;
            }
            double d;
            hr = realNumber(s, d);
            out.boolVal = d != 0 ? VARIANT_TRUE : VARIANT_FALSE;
        } else {
            double d;
            hr = realNumber(s, d);
            out.boolVal = d != 0 ? VARIANT_TRUE : VARIANT_FALSE;
        }
        break;
    case VT_BSTR: {
        std::string text;
        switch (s.kind) {
        case K::Empty: break;
        case K::Signed: text = std::to_string(s.i); break;
        case K::Unsigned: text = std::to_string(s.u); break;
        case K::Real: text = formatReal(s.r, false); break;
        case K::Single: text = formatReal(s.r, true); break;
        case K::Date:
            if (!(s.r >= kMinDate && s.r <= kMaxDate))
                return DISP_E_OVERFLOW;
            text = formatDate(s.r);
            break;
        case K::Currency: {
            CY cy;
            cy.int64 = s.i;
            text = formatCurrency(cy);
            break;
        }
        case K::Bool:
            text = (flags & (VARIANT_ALPHABOOL | VARIANT_LOCALBOOL)) ? (s.b ? "True" : "False")
                                                                     : (s.b ? "-1" : "0");
            break;
        case K::Text:
            out.bstrVal = bstrFromUtf16(s.text);
            if (!out.bstrVal)
                return E_OUTOFMEMORY;
            out.vt = VT_BSTR;
            return S_OK;
        }
        out.bstrVal = bstrFromAnsi(text);
        if (!out.bstrVal)
            return E_OUTOFMEMORY;
        break;
    }
    default:
        return DISP_E_TYPEMISMATCH;
    }
    if (FAILED(hr))
        return hr;
    out.vt = to;
    return S_OK;
}

// The value a by-reference variant points to, as a plain (not owning) variant.
bool dereference(const VARIANT& source, VARIANT& value)
{
    VARTYPE base = source.vt & ~VT_BYREF;
    if (!source.byref)
        return false;
    if (base == VT_VARIANT) {
        value = *source.pvarVal;
        return (value.vt & VT_BYREF) == 0;  // one level of indirection only
    }
    VariantInit(&value);
    value.vt = base;
    if (base & VT_ARRAY) {
        value.parray = *source.pparray;
        return true;
    }
    switch (base) {
    case VT_I1: value.cVal = *source.pcVal; break;
    case VT_UI1: value.bVal = *source.pbVal; break;
    case VT_I2: value.iVal = *source.piVal; break;
    case VT_UI2: value.uiVal = *source.puiVal; break;
    case VT_BOOL: value.boolVal = *source.pboolVal; break;
    case VT_I4: value.lVal = *source.plVal; break;
    case VT_UI4: value.ulVal = *source.pulVal; break;
    case VT_INT: value.intVal = *source.pintVal; break;
    case VT_UINT: value.uintVal = *source.puintVal; break;
    case VT_ERROR: value.scode = *source.pscode; break;
    case VT_R4: value.fltVal = *source.pfltVal; break;
    case VT_I8: value.llVal = *source.pllVal; break;
    case VT_UI8: value.ullVal = *source.pullVal; break;
    case VT_R8: value.dblVal = *source.pdblVal; break;
    case VT_DATE: value.date = *source.pdate; break;
    case VT_CY: value.cyVal = *source.pcyVal; break;
    case VT_BSTR: value.bstrVal = *source.pbstrVal; break;
    case VT_UNKNOWN: value.punkVal = *source.ppunkVal; break;
    case VT_DISPATCH: value.pdispVal = *source.ppdispVal; break;
    default: return false;
    }
    return true;
}

HRESULT changeType(VARIANT& result, const VARIANT& source, USHORT flags, VARTYPE to, int depth)
{
    if (!isValidVariantType(to) || (to & VT_BYREF) || !isValidVariantType(source.vt))
        return DISP_E_BADVARTYPE;
    if (source.vt & VT_BYREF) {
        VARIANT value;
        if (!dereference(source, value))
            return DISP_E_BADVARTYPE;
        return changeType(result, value, flags, to, depth);
    }
    if (source.vt == to)
        return VariantCopy(&result, &source);
    if ((source.vt | to) & VT_ARRAY)
        return DISP_E_TYPEMISMATCH;
    if (to == VT_EMPTY) {
        VariantInit(&result);
        return S_OK;
    }
    if (to == VT_NULL || source.vt == VT_NULL || to == VT_ERROR || source.vt == VT_ERROR)
        return DISP_E_TYPEMISMATCH;
    if (to == VT_DISPATCH || to == VT_UNKNOWN) {
        if (source.vt != VT_DISPATCH && source.vt != VT_UNKNOWN)
            return DISP_E_TYPEMISMATCH;
        VariantInit(&result);
        result.vt = to;
        if (!source.punkVal)
            return S_OK;
        return source.punkVal->QueryInterface(to == VT_DISPATCH ? IID_IDispatch : IID_IUnknown,
                                              reinterpret_cast<void**>(&result.punkVal));
    }
    if (source.vt == VT_DISPATCH) {
        // An object converts as the value of its default member.
        if ((flags & VARIANT_NOVALUEPROP) || !source.pdispVal || depth > 8)
            return DISP_E_TYPEMISMATCH;
        DISPPARAMS none{nullptr, nullptr, 0, 0};
        Variant value;
        HRESULT hr = source.pdispVal->Invoke(DISPID_VALUE, IID_NULL, LOCALE_USER_DEFAULT,
                                             DISPATCH_PROPERTYGET, &none, &value, nullptr,
                                             nullptr);
        if (FAILED(hr))
            return DISP_E_TYPEMISMATCH;
        return changeType(result, value, flags, to, depth + 1);
    }
    Scalar s;
    if (HRESULT hr = readScalar(source, s); FAILED(hr))
        return hr;
    return writeScalar(s, to, flags, result);
}

}  // namespace

namespace platform::com {

bool isValidVariantType(VARTYPE vt)
{
    VARTYPE base = vt & VT_TYPEMASK;
    if (vt & ~(VT_TYPEMASK | VT_BYREF | VT_ARRAY))
        return false;
    if (vt & VT_ARRAY)
        return base == VT_VARIANT || isScalarType(base);
    if (vt & VT_BYREF)
        return base == VT_VARIANT || isScalarType(base);
    return base == VT_EMPTY || base == VT_NULL || isScalarType(base);
}

}  // namespace platform::com

void VariantInit(VARIANT* v)
{
    v->vt = VT_EMPTY;
    v->wReserved1 = v->wReserved2 = v->wReserved3 = 0;
    v->brecVal = {nullptr, nullptr};
}

HRESULT VariantClear(VARIANT* v)
{
    if (!v)
        return E_INVALIDARG;
    if (!isValidVariantType(v->vt))
        return DISP_E_BADVARTYPE;
    if (!(v->vt & VT_BYREF)) {
        if (v->vt & VT_ARRAY) {
            if (HRESULT hr = SafeArrayDestroy(v->parray); FAILED(hr))
                return hr;
        } else if (v->vt == VT_BSTR) {
            SysFreeString(v->bstrVal);
        } else if ((v->vt == VT_UNKNOWN || v->vt == VT_DISPATCH) && v->punkVal) {
            v->punkVal->Release();
        }
    }
    VariantInit(v);
    return S_OK;
}

HRESULT VariantCopy(VARIANT* target, const VARIANT* source)
{
    if (!target || !source)
        return E_INVALIDARG;
    if (target == source)
        return S_OK;
    if (!isValidVariantType(source->vt))
        return DISP_E_BADVARTYPE;
    if (HRESULT hr = VariantClear(target); FAILED(hr))
        return hr;
    VARIANT copy = *source;
    if (!(source->vt & VT_BYREF)) {
        if (source->vt & VT_ARRAY) {
            if (HRESULT hr = SafeArrayCopy(source->parray, &copy.parray); FAILED(hr))
                return hr;
        } else if (source->vt == VT_BSTR) {
            copy.bstrVal = Bstr::copyOf(source->bstrVal).detach();
            if (source->bstrVal && !copy.bstrVal)
                return E_OUTOFMEMORY;
        } else if ((source->vt == VT_UNKNOWN || source->vt == VT_DISPATCH) && source->punkVal) {
            source->punkVal->AddRef();
        }
    }
    *target = copy;
    return S_OK;
}

HRESULT VariantCopyInd(VARIANT* target, const VARIANT* source)
{
    if (!target || !source)
        return E_INVALIDARG;
    if (!(source->vt & VT_BYREF))
        return VariantCopy(target, source);
    if (!isValidVariantType(source->vt))
        return DISP_E_BADVARTYPE;
    VARIANT value;
    if (!dereference(*source, value))
        return E_INVALIDARG;
    if (target == source) {
        Variant copy(value);
        *target = VARIANT{};
        copy.detach(target);
        return S_OK;
    }
    return VariantCopy(target, &value);
}

HRESULT VariantChangeTypeEx(VARIANT* target, const VARIANT* source, LCID, USHORT flags, VARTYPE vt)
{
    if (!target || !source)
        return E_INVALIDARG;
    VARIANT result;
    VariantInit(&result);
    HRESULT hr = changeType(result, *source, flags, vt, 0);
    if (FAILED(hr))
        return hr;
    if (HRESULT cleared = VariantClear(target); FAILED(cleared)) {
        VariantClear(&result);
        return cleared;
    }
    *target = result;
    return S_OK;
}

HRESULT VariantChangeType(VARIANT* target, const VARIANT* source, USHORT flags, VARTYPE vt)
{
    return VariantChangeTypeEx(target, source, LOCALE_USER_DEFAULT, flags, vt);
}

namespace platform::com {

Variant::Variant(const VARIANT& other) : Variant()
{
    VariantCopy(this, &other);
}

Variant::Variant(Variant&& other) noexcept : VARIANT(other)
{
    VariantInit(&other);
}

Variant& Variant::operator=(const VARIANT& other)
{
    if (this != &other)
        VariantCopy(this, &other);
    return *this;
}

Variant& Variant::operator=(Variant&& other) noexcept
{
    if (this != &other) {
        VariantClear(this);
        static_cast<VARIANT&>(*this) = other;
        VariantInit(&other);
    }
    return *this;
}

Variant::Variant(IDispatch* object) : Variant()
{
    vt = VT_DISPATCH;
    pdispVal = object;
    if (object)
        object->AddRef();
}

Variant::Variant(IUnknown* object) : Variant()
{
    vt = VT_UNKNOWN;
    punkVal = object;
    if (object)
        object->AddRef();
}

Variant Variant::fromDate(DATE value)
{
    Variant v;
    v.vt = VT_DATE;
    v.date = value;
    return v;
}

Variant Variant::ofType(VARTYPE type, LONGLONG bits)
{
    Variant v;
    v.vt = type;
    v.llVal = bits;
    return v;
}

Variant Variant::byRef(VARTYPE type, void* target)
{
    Variant v;
    v.vt = static_cast<VARTYPE>(type | VT_BYREF);
    v.byref = target;
    return v;
}

Variant Variant::array(VARTYPE elementType, SAFEARRAY* array)
{
    Variant v;
    v.vt = static_cast<VARTYPE>(elementType | VT_ARRAY);
    v.parray = array;
    return v;
}

Variant Variant::attach(VARIANT& source)
{
    Variant v;
    static_cast<VARIANT&>(v) = source;
    VariantInit(&source);
    return v;
}

void Variant::detach(VARIANT* target)
{
    *target = *this;
    VariantInit(this);
}

}  // namespace platform::com
