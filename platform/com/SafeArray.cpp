#include "platform/com/SafeArray.h"

#include <cstdlib>
#include <cstring>
#include <limits>

#include "platform/com/Bstr.h"
#include "platform/com/Interfaces.h"
#include "platform/com/Variant.h"

namespace {

// The descriptor is preceded by 16 bytes whose last 4 hold the element VARTYPE
// (FADF_HAVEVARTYPE), as in the documented layout.
constexpr std::size_t kPrefix = 16;
constexpr ULONG kMaxBytes = std::numeric_limits<std::int32_t>::max();

std::size_t descriptorSize(UINT dims)
{
    return sizeof(SAFEARRAY) + (dims - 1) * sizeof(SAFEARRAYBOUND);
}

char* blockOf(SAFEARRAY* array) { return reinterpret_cast<char*>(array) - kPrefix; }

VARTYPE storedType(SAFEARRAY* array)
{
    std::uint32_t vt;
    std::memcpy(&vt, blockOf(array) + kPrefix - 4, 4);
    return static_cast<VARTYPE>(vt);
}

// The number of elements, or nothing when it overflows the size limit.
bool elementCount(SAFEARRAY* array, ULONG& count)
{
    unsigned long long total = 1;
    for (USHORT d = 0; d < array->cDims; ++d) {
        total *= array->rgsabound[d].cElements;
        if (total * array->cbElements > kMaxBytes)
            return false;
    }
    count = static_cast<ULONG>(total);
    return true;
}

void clearElements(SAFEARRAY* array, char* data, ULONG first, ULONG count)
{
    for (ULONG i = first; i < first + count; ++i) {
        char* at = data + static_cast<std::size_t>(i) * array->cbElements;
        if (array->fFeatures & FADF_BSTR) {
            BSTR s;
            std::memcpy(&s, at, sizeof s);
            SysFreeString(s);
        } else if (array->fFeatures & (FADF_UNKNOWN | FADF_DISPATCH)) {
            IUnknown* p;
            std::memcpy(&p, at, sizeof p);
            if (p)
                p->Release();
        } else if (array->fFeatures & FADF_VARIANT) {
            VariantClear(reinterpret_cast<VARIANT*>(at));
        }
    }
    std::memset(data + static_cast<std::size_t>(first) * array->cbElements, 0,
                static_cast<std::size_t>(count) * array->cbElements);
}

// Copies one element from source storage into fresh target storage.
HRESULT copyElement(SAFEARRAY* array, void* target, const void* source)
{
    if (array->fFeatures & FADF_BSTR) {
        BSTR s;
        std::memcpy(&s, source, sizeof s);
        BSTR copy = platform::com::Bstr::copyOf(s).detach();
        if (s && !copy)
            return E_OUTOFMEMORY;
        std::memcpy(target, &copy, sizeof copy);
    } else if (array->fFeatures & (FADF_UNKNOWN | FADF_DISPATCH)) {
        IUnknown* p;
        std::memcpy(&p, source, sizeof p);
        if (p)
            p->AddRef();
        std::memcpy(target, &p, sizeof p);
    } else if (array->fFeatures & FADF_VARIANT) {
        auto* v = static_cast<VARIANT*>(target);
        VariantInit(v);
        return VariantCopy(v, static_cast<const VARIANT*>(source));
    } else {
        std::memcpy(target, source, array->cbElements);
    }
    return S_OK;
}

}  // namespace

namespace platform::com {

UINT safeArrayElementSize(VARTYPE vt)
{
    switch (vt) {
    case VT_I1:
    case VT_UI1:
        return 1;
    case VT_I2:
    case VT_UI2:
    case VT_BOOL:
        return 2;
    case VT_I4:
    case VT_UI4:
    case VT_R4:
    case VT_INT:
    case VT_UINT:
    case VT_ERROR:
        return 4;
    case VT_R8:
    case VT_CY:
    case VT_DATE:
    case VT_I8:
    case VT_UI8:
        return 8;
    case VT_BSTR:
    case VT_UNKNOWN:
    case VT_DISPATCH:
        return sizeof(void*);
    case VT_VARIANT:
        return sizeof(VARIANT);
    default:
        return 0;
    }
}

}  // namespace platform::com

SAFEARRAY* SafeArrayCreate(VARTYPE vt, UINT dims, const SAFEARRAYBOUND* bounds)
{
    UINT size = platform::com::safeArrayElementSize(vt);
    if (size == 0 || dims == 0 || dims > 64 || !bounds)
        return nullptr;
    auto* block = static_cast<char*>(std::calloc(1, kPrefix + descriptorSize(dims)));
    if (!block)
        return nullptr;
    std::uint32_t tag = vt;
    std::memcpy(block + kPrefix - 4, &tag, 4);
    auto* array = reinterpret_cast<SAFEARRAY*>(block + kPrefix);
    array->cDims = static_cast<USHORT>(dims);
    array->cbElements = size;
    array->fFeatures = FADF_HAVEVARTYPE;
    if (vt == VT_BSTR)
        array->fFeatures |= FADF_BSTR;
    else if (vt == VT_UNKNOWN)
        array->fFeatures |= FADF_UNKNOWN;
    else if (vt == VT_DISPATCH)
        array->fFeatures |= FADF_DISPATCH;
    else if (vt == VT_VARIANT)
        array->fFeatures |= FADF_VARIANT;
    for (UINT d = 0; d < dims; ++d)
        array->rgsabound[dims - 1 - d] = bounds[d];
    ULONG count;
    if (!elementCount(array, count)) {
        std::free(block);
        return nullptr;
    }
    if (count) {
        array->pvData = std::calloc(count, size);
        if (!array->pvData) {
            std::free(block);
            return nullptr;
        }
    }
    return array;
}

SAFEARRAY* SafeArrayCreateVector(VARTYPE vt, LONG lowerBound, ULONG count)
{
    SAFEARRAYBOUND bound{count, lowerBound};
    return SafeArrayCreate(vt, 1, &bound);
}

HRESULT SafeArrayDestroyData(SAFEARRAY* array)
{
    if (!array)
        return E_INVALIDARG;
    if (array->cLocks)
        return DISP_E_ARRAYISLOCKED;
    ULONG count;
    if (array->pvData && elementCount(array, count))
        clearElements(array, static_cast<char*>(array->pvData), 0, count);
    std::free(array->pvData);
    array->pvData = nullptr;
    return S_OK;
}

HRESULT SafeArrayDestroy(SAFEARRAY* array)
{
    if (!array)
        return S_OK;
    if (HRESULT hr = SafeArrayDestroyData(array); FAILED(hr))
        return hr;
    std::free(blockOf(array));
    return S_OK;
}

HRESULT SafeArrayCopy(SAFEARRAY* source, SAFEARRAY** copy)
{
    if (!copy)
        return E_INVALIDARG;
    *copy = nullptr;
    if (!source)
        return S_OK;
    SAFEARRAYBOUND bounds[64];
    for (UINT d = 0; d < source->cDims; ++d)
        bounds[d] = source->rgsabound[source->cDims - 1 - d];
    SAFEARRAY* target = SafeArrayCreate(storedType(source), source->cDims, bounds);
    if (!target)
        return E_OUTOFMEMORY;
    ULONG count = 0;
    elementCount(source, count);
    for (ULONG i = 0; i < count; ++i) {
        std::size_t at = static_cast<std::size_t>(i) * source->cbElements;
        HRESULT hr = copyElement(source, static_cast<char*>(target->pvData) + at,
                                 static_cast<char*>(source->pvData) + at);
        if (FAILED(hr)) {
            SafeArrayDestroy(target);
            return hr;
        }
    }
    *copy = target;
    return S_OK;
}

UINT SafeArrayGetDim(SAFEARRAY* array) { return array ? array->cDims : 0; }
UINT SafeArrayGetElemsize(SAFEARRAY* array) { return array ? array->cbElements : 0; }

HRESULT SafeArrayGetVartype(SAFEARRAY* array, VARTYPE* vt)
{
    if (!array || !vt)
        return E_INVALIDARG;
    *vt = storedType(array);
    return S_OK;
}

HRESULT SafeArrayGetLBound(SAFEARRAY* array, UINT dim, LONG* bound)
{
    if (!array || !bound)
        return E_INVALIDARG;
    if (dim < 1 || dim > array->cDims)
        return DISP_E_BADINDEX;
    *bound = array->rgsabound[array->cDims - dim].lLbound;
    return S_OK;
}

HRESULT SafeArrayGetUBound(SAFEARRAY* array, UINT dim, LONG* bound)
{
    if (!array || !bound)
        return E_INVALIDARG;
    if (dim < 1 || dim > array->cDims)
        return DISP_E_BADINDEX;
    const SAFEARRAYBOUND& b = array->rgsabound[array->cDims - dim];
    *bound = static_cast<LONG>(static_cast<long long>(b.lLbound) + b.cElements - 1);
    return S_OK;
}

HRESULT SafeArrayLock(SAFEARRAY* array)
{
    if (!array)
        return E_INVALIDARG;
    if (array->cLocks == 0xFFFF)
        return E_UNEXPECTED;
    ++array->cLocks;
    return S_OK;
}

HRESULT SafeArrayUnlock(SAFEARRAY* array)
{
    if (!array)
        return E_INVALIDARG;
    if (array->cLocks == 0)
        return E_UNEXPECTED;
    --array->cLocks;
    return S_OK;
}

HRESULT SafeArrayAccessData(SAFEARRAY* array, void** data)
{
    if (!array || !data)
        return E_INVALIDARG;
    if (HRESULT hr = SafeArrayLock(array); FAILED(hr))
        return hr;
    *data = array->pvData;
    return S_OK;
}

HRESULT SafeArrayUnaccessData(SAFEARRAY* array) { return SafeArrayUnlock(array); }

HRESULT SafeArrayPtrOfIndex(SAFEARRAY* array, const LONG* indices, void** element)
{
    if (!array || !indices || !element)
        return E_INVALIDARG;
    unsigned long long offset = 0;
    unsigned long long stride = 1;
    for (UINT d = 0; d < array->cDims; ++d) {
        const SAFEARRAYBOUND& b = array->rgsabound[array->cDims - 1 - d];
        long long at = static_cast<long long>(indices[d]) - b.lLbound;
        if (at < 0 || at >= static_cast<long long>(b.cElements))
            return DISP_E_BADINDEX;
        offset += static_cast<unsigned long long>(at) * stride;
        stride *= b.cElements;
    }
    *element = static_cast<char*>(array->pvData) + offset * array->cbElements;
    return S_OK;
}

HRESULT SafeArrayGetElement(SAFEARRAY* array, const LONG* indices, void* value)
{
    if (!value)
        return E_INVALIDARG;
    void* element;
    if (HRESULT hr = SafeArrayPtrOfIndex(array, indices, &element); FAILED(hr))
        return hr;
    return copyElement(array, value, element);
}

HRESULT SafeArrayPutElement(SAFEARRAY* array, const LONG* indices, const void* value)
{
    if (!value)
        return E_INVALIDARG;
    void* element;
    if (HRESULT hr = SafeArrayPtrOfIndex(array, indices, &element); FAILED(hr))
        return hr;
    if (array->fFeatures & (FADF_BSTR | FADF_UNKNOWN | FADF_DISPATCH | FADF_VARIANT)) {
        // Copy first, so that putting an element's own value back keeps it alive.
        // Strings and interfaces are passed as the pointer itself, VARIANTs by address.
        const void* source = (array->fFeatures & FADF_VARIANT) ? value : &value;
        alignas(VARIANT) char fresh[sizeof(VARIANT)];
        if (HRESULT hr = copyElement(array, fresh, source); FAILED(hr))
            return hr;
        std::size_t index = (static_cast<char*>(element) - static_cast<char*>(array->pvData)) /
                            array->cbElements;
        clearElements(array, static_cast<char*>(array->pvData), static_cast<ULONG>(index), 1);
        std::memcpy(element, fresh, array->cbElements);
        return S_OK;
    }
    std::memcpy(element, value, array->cbElements);
    return S_OK;
}

HRESULT SafeArrayRedim(SAFEARRAY* array, const SAFEARRAYBOUND* bound)
{
    if (!array || !bound)
        return E_INVALIDARG;
    if (array->cLocks)
        return DISP_E_ARRAYISLOCKED;
    ULONG oldCount = 0;
    elementCount(array, oldCount);
    SAFEARRAYBOUND previous = array->rgsabound[0];
    array->rgsabound[0] = *bound;
    ULONG newCount;
    if (!elementCount(array, newCount)) {
        array->rgsabound[0] = previous;
        return E_OUTOFMEMORY;
    }
    if (newCount < oldCount)
        clearElements(array, static_cast<char*>(array->pvData), newCount, oldCount - newCount);
    void* data = newCount ? std::realloc(array->pvData,
                                         static_cast<std::size_t>(newCount) * array->cbElements)
                          : nullptr;
    if (newCount && !data) {
        array->rgsabound[0] = previous;
        return E_OUTOFMEMORY;
    }
    if (!newCount)
        std::free(array->pvData);
    if (newCount > oldCount)
        std::memset(static_cast<char*>(data) + static_cast<std::size_t>(oldCount) * array->cbElements,
                    0, static_cast<std::size_t>(newCount - oldCount) * array->cbElements);
    array->pvData = data;
    return S_OK;
}
