/*
 * Turns VARIANT values, strings, arrays and error information into bytes for a remote call and
 * back. Writers and readers come in pairs that must agree byte for byte: writeValue leaves out the
 * type, which both sides have to know, while writeVariant puts it in front. Variants and arrays
 * can contain each other, so these functions call one another recursively and pass along the
 * InterfaceMarshaller that handles object references. A value read successfully belongs to the
 * caller.
 */
#include "platform/com/RemoteWire.h"

#include "platform/com/Bstr.h"
#include "platform/com/ErrorInfo.h"
#include "platform/com/SafeArray.h"
#include "platform/com/Variant.h"

namespace platform::com {

namespace {

// Stands in the length field for a null string, which keeps null distinct from an empty string,
// whose length is 0.
constexpr std::uint32_t kNullBstr = 0xFFFFFFFF;
constexpr std::uint16_t kMaxArrayDims = 8;
constexpr std::uint64_t kMaxArrayElements = 1u << 28;

bool isInterfaceTag(VARTYPE vt) { return vt == VT_DISPATCH || vt == VT_UNKNOWN; }

const IID& defaultIid(VARTYPE vt) { return vt == VT_DISPATCH ? IID_IDispatch : IID_IUnknown; }

// The tags an array's elements may have across processes.
bool isArrayElementTag(VARTYPE vt)
{
    return scalarSize(vt) || vt == VT_BSTR || vt == VT_VARIANT || isInterfaceTag(vt);
}

// The fewest bytes one element of tag vt takes on the wire.
std::size_t minimumWireSize(VARTYPE vt)
{
    // Lets readArray compare an element count with the input left before it allocates: 1000 BSTRs
    // need at least 4000 bytes for their length fields alone.
    if (std::size_t size = scalarSize(vt))
        return size;
    if (vt == VT_BSTR)
        return sizeof(std::uint32_t);
    if (vt == VT_VARIANT)
        return sizeof(VARTYPE);
    return 1;  // an object reference's kind
}

}  // namespace

std::size_t scalarSize(VARTYPE vt)
{
    switch (vt) {
    case VT_I1: case VT_UI1:
        return 1;
    case VT_I2: case VT_UI2: case VT_BOOL:
        return 2;
    case VT_I4: case VT_UI4: case VT_INT: case VT_UINT: case VT_R4: case VT_ERROR:
    case VT_HRESULT:
        return 4;
    case VT_I8: case VT_UI8: case VT_R8: case VT_CY: case VT_DATE:
        return 8;
    // 0 means that vt is no plain scalar; callers use the result as a test as well as a size.
    default:
        return 0;
    }
}

void WireWriter::bstr(BSTR s)
{
    if (!s) {
        put(kNullBstr);
        return;
    }
    // The length is in bytes and comes from the BSTR itself, so embedded zero characters and odd
    // lengths survive.
    UINT bytes = SysStringByteLen(s);
    put(static_cast<std::uint32_t>(bytes));
    raw(s, bytes);
}

// Uses the same layout as bstr, so WireReader::bstr can read it: "abc" in two-byte characters goes
// as 6 and then six bytes, without the terminator.
void WireWriter::oleString(LPCOLESTR s)
{
    if (!s) {
        put(kNullBstr);
        return;
    }
    std::size_t length = 0;
    while (s[length])
        ++length;
    put(static_cast<std::uint32_t>(length * sizeof(OLECHAR)));
    raw(s, length * sizeof(OLECHAR));
}

bool WireReader::text(std::string& out, std::size_t maxLength)
{
    std::uint32_t length = 0;
    if (!get(length) || length > maxLength || !canHold(length, 1))
        return fail(), false;
    out.assign(at_, length);
    at_ += length;
    return true;
}

bool WireReader::bstr(BSTR& out)
{
    out = nullptr;
    std::uint32_t bytes = 0;
    if (!get(bytes))
        return false;
    if (bytes == kNullBstr)
        return true;
    if (!canHold(bytes, 1))
        return false;
    out = SysAllocStringByteLen(at_, bytes);
    if (!out)
        return fail(), false;
    at_ += bytes;
    return true;
}

// Writes the value without its tag, so the reader must be given the same vt; VT_EMPTY and VT_NULL
// add no bytes. iid names the interface of an object reference, and without it the tag decides
// between IDispatch and IUnknown.
HRESULT writeValue(WireWriter& out, VARTYPE vt, const VARIANT& value, InterfaceMarshaller& m,
                   const IID* iid)
{
    if (vt & VT_ARRAY)
        return writeArray(out, value.parray, m);
    if (vt == VT_VARIANT)
        return writeVariant(out, value, m);
    if (vt == VT_BSTR) {
        out.bstr(value.bstrVal);
        return S_OK;
    }
    if (isInterfaceTag(vt))
        return m.marshal(out, value.punkVal, iid ? *iid : defaultIid(vt));
    if (vt == VT_EMPTY || vt == VT_NULL)
        return S_OK;
    if (std::size_t size = scalarSize(vt)) {
        out.raw(&value.llVal, size);
        return S_OK;
    }
    return DISP_E_BADVARTYPE;
}

HRESULT readValue(WireReader& in, VARTYPE vt, VARIANT& target, InterfaceMarshaller& m,
                  const IID* iid)
{
    VariantInit(&target);
    // Clearing eight bytes first gives narrower values defined upper bytes. The tag stays VT_EMPTY
    // until the value is complete, so the target of a failed read can be passed to VariantClear.
    target.llVal = 0;
    HRESULT hr = S_OK;
    if (vt & VT_ARRAY) {
        SAFEARRAY* array = nullptr;
        hr = readArray(in, array, m);
        if (SUCCEEDED(hr)) {
            // The array's own element type wins over the one asked for; a null array has none and
            // keeps the requested tag.
            VARTYPE element = vt & VT_TYPEMASK;
            if (array)
                SafeArrayGetVartype(array, &element);
            target.vt = static_cast<VARTYPE>(VT_ARRAY | element);
            target.parray = array;
        }
        return hr;
    }
    if (vt == VT_VARIANT)
        return readVariant(in, target, m);
    if (vt == VT_BSTR) {
        if (!in.bstr(target.bstrVal))
            return RPC_X_BAD_STUB_DATA;
    } else if (isInterfaceTag(vt)) {
        hr = m.unmarshal(in, iid ? *iid : defaultIid(vt), reinterpret_cast<void**>(&target.punkVal));
        if (FAILED(hr))
            return hr;
    } else if (std::size_t size = scalarSize(vt)) {
        if (!in.raw(&target.llVal, size))
            return RPC_X_BAD_STUB_DATA;
    } else if (vt != VT_EMPTY && vt != VT_NULL) {
        in.fail();
        return RPC_X_BAD_STUB_DATA;
    }
    target.vt = vt;
    return S_OK;
}

HRESULT writeVariant(WireWriter& out, const VARIANT& value, InterfaceMarshaller& m)
{
    if (!(value.vt & VT_BYREF)) {
        if (!isValidVariantType(value.vt) || value.vt == VT_VARIANT)
            return DISP_E_BADVARTYPE;
        out.put(value.vt);
        return writeValue(out, value.vt, value, m);
    }
    // A reference travels as the value it points to.
    VARTYPE base = value.vt & ~VT_BYREF;
    if (!value.byref)
        return E_POINTER;
    if (base == VT_VARIANT) {
        // One level of indirection is followed and a reference inside the referenced variant is
        // refused, so this recursion stops after one step.
        if (value.pvarVal->vt & VT_BYREF)
            return DISP_E_BADVARTYPE;
        return writeVariant(out, *value.pvarVal, m);
    }
    // plain borrows what the reference points to and must not be cleared.
    VARIANT plain;
    VariantInit(&plain);
    plain.vt = base;
    if (base & VT_ARRAY)
        plain.parray = *value.pparray;
    else if (base == VT_BSTR)
        plain.bstrVal = *value.pbstrVal;
    else if (isInterfaceTag(base))
        plain.punkVal = *value.ppunkVal;
    else if (std::size_t size = scalarSize(base))
        std::memcpy(&plain.llVal, value.byref, size);
    else
        return DISP_E_BADVARTYPE;
    out.put(base);
    return writeValue(out, base, plain, m);
}

HRESULT readVariant(WireReader& in, VARIANT& target, InterfaceMarshaller& m)
{
    VariantInit(&target);
    VARTYPE vt = VT_EMPTY;
    if (!in.get(vt) || (vt & VT_BYREF) || vt == VT_VARIANT || !isValidVariantType(vt)) {
        in.fail();
        return RPC_X_BAD_STUB_DATA;
    }
    // A variant can hold an array of variants, so the input sets the depth of the recursion, and
    // enter may refuse to go deeper. leave runs after a refusal too, which keeps the two paired on
    // each path.
    if (!in.enter()) {
        in.leave();
        return RPC_X_BAD_STUB_DATA;
    }
    HRESULT hr = readValue(in, vt, target, m);
    in.leave();
    return hr;
}

HRESULT writeArray(WireWriter& out, SAFEARRAY* array, InterfaceMarshaller& m)
{
    if (!array) {
        out.put(std::uint8_t{0});
        return S_OK;
    }
    VARTYPE vt = VT_EMPTY;
    if (FAILED(SafeArrayGetVartype(array, &vt)) || !isArrayElementTag(vt) ||
        array->cDims == 0 || array->cDims > kMaxArrayDims)
        return DISP_E_BADVARTYPE;
    out.put(std::uint8_t{1});
    out.put(vt);
    out.put(static_cast<std::uint16_t>(array->cDims));
    std::uint64_t count = 1;
    // SafeArrayCreate takes the leftmost dimension first, so the stored order is reversed on the
    // way out. A 2 by 5 array stores its sizes as 5, 2 and sends 2, then 5.
    for (USHORT d = array->cDims; d-- > 0;) {  // stored rightmost first
        out.put(static_cast<std::uint32_t>(array->rgsabound[d].cElements));
        out.put(static_cast<std::int32_t>(array->rgsabound[d].lLbound));
        count *= array->rgsabound[d].cElements;
    }
    // The bounds are already written, so an array with an empty dimension still arrives with its
    // shape.
    if (count == 0)
        return S_OK;
    const char* data = static_cast<const char*>(array->pvData);
    if (std::size_t size = scalarSize(vt)) {
        out.raw(data, static_cast<std::size_t>(count) * size);
        return S_OK;
    }
    for (std::uint64_t i = 0; i < count; ++i) {
        const char* at = data + i * array->cbElements;
        HRESULT hr = S_OK;
        if (vt == VT_VARIANT) {
            hr = writeVariant(out, *reinterpret_cast<const VARIANT*>(at), m);
        } else {
            VARIANT element;
            VariantInit(&element);
            // Elements here are BSTRs or interface pointers. Only the pointer is copied; the array
            // goes on owning what it refers to.
            std::memcpy(&element.llVal, at, sizeof(void*));
            hr = writeValue(out, vt, element, m);
        }
        if (FAILED(hr))
            return hr;
    }
    return S_OK;
}

HRESULT readArray(WireReader& in, SAFEARRAY*& array, InterfaceMarshaller& m)
{
    array = nullptr;
    std::uint8_t present = 0;
    if (!in.get(present))
        return RPC_X_BAD_STUB_DATA;
    if (!present)
        return S_OK;
    VARTYPE vt = VT_EMPTY;
    std::uint16_t dims = 0;
    if (!in.get(vt) || !in.get(dims) || !isArrayElementTag(vt) || dims == 0 ||
        dims > kMaxArrayDims) {
        in.fail();
        return RPC_X_BAD_STUB_DATA;
    }
    SAFEARRAYBOUND bounds[kMaxArrayDims];
    std::uint64_t count = 1;
    for (std::uint16_t d = 0; d < dims; ++d) {
        std::uint32_t elements = 0;
        std::int32_t lower = 0;
        if (!in.get(elements) || !in.get(lower))
            return RPC_X_BAD_STUB_DATA;
        bounds[d] = {elements, lower};
        count *= elements;
        // Testing after each factor also prevents overflow: count is at most 2^28 before the
        // multiplication and elements is below 2^32, so the product stays below 2^60.
        if (count > kMaxArrayElements) {
            in.fail();
            return RPC_X_BAD_STUB_DATA;
        }
    }
    // This comes before the allocation, so a short message cannot claim a huge array and have
    // memory set aside for it.
    if (!in.canHold(count, minimumWireSize(vt)))
        return RPC_X_BAD_STUB_DATA;
    SAFEARRAY* made = SafeArrayCreate(vt, dims, bounds);
    if (!made)
        return E_OUTOFMEMORY;
    char* data = static_cast<char*>(made->pvData);
    HRESULT hr = S_OK;
    if (std::size_t size = scalarSize(vt)) {
        if (count && !in.raw(data, static_cast<std::size_t>(count) * size))
            hr = RPC_X_BAD_STUB_DATA;
    } else {
        for (std::uint64_t i = 0; i < count && SUCCEEDED(hr); ++i) {
            char* at = data + i * made->cbElements;
            if (vt == VT_VARIANT) {
                hr = readVariant(in, *reinterpret_cast<VARIANT*>(at), m);
            } else {
                VARIANT element;
                hr = readValue(in, vt, element, m);
                // The pointer moves into the array, which then owns it, so element must not be
                // cleared.
                if (SUCCEEDED(hr))
                    std::memcpy(at, &element.llVal, sizeof(void*));
            }
        }
    }
    if (FAILED(hr)) {
        SafeArrayDestroy(made);
        return hr;
    }
    array = made;
    return S_OK;
}

void writeErrorInfo(WireWriter& out, IErrorInfo* info)
{
    // A field whose getter stores nothing goes out with these null or zero values.
    GUID guid{};
    Bstr source, description, helpFile;
    DWORD helpContext = 0;
    info->GetGUID(&guid);
    info->GetSource(source.out());
    info->GetDescription(description.out());
    info->GetHelpFile(helpFile.out());
    info->GetHelpContext(&helpContext);
    out.put(guid);
    out.bstr(source);
    out.bstr(description);
    out.bstr(helpFile);
    out.put(static_cast<std::uint32_t>(helpContext));
}

ComPtr<IErrorInfo> readErrorInfo(WireReader& in)
{
    GUID guid{};
    BSTR fields[3] = {};
    std::uint32_t helpContext = 0;
    bool ok = in.get(guid) && in.bstr(fields[0]) && in.bstr(fields[1]) && in.bstr(fields[2]) &&
              in.get(helpContext);
    // Taking ownership before ok is tested frees the strings that arrived when a later field is
    // missing. The null pointer returned then makes OutgoingCall::invoke clear the error object of
    // a failed call.
    Bstr source = Bstr::attach(fields[0]);
    Bstr description = Bstr::attach(fields[1]);
    Bstr helpFile = Bstr::attach(fields[2]);
    ComPtr<ICreateErrorInfo> create;
    if (!ok || FAILED(CreateErrorInfo(create.out())))
        return {};
    create->SetGUID(guid);
    create->SetSource(source);
    create->SetDescription(description);
    create->SetHelpFile(helpFile);
    create->SetHelpContext(helpContext);
    return create.as<IErrorInfo>();
}

}  // namespace platform::com
