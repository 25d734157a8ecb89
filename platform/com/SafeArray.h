#pragma once
// SAFEARRAY: a counted, bounded array of one VARTYPE whose elements it owns (strings, interface
// references and VARIANTs are freed with it). Bounds are given leftmost dimension first to
// SafeArrayCreate and stored in reverse in the descriptor; elements lie leftmost index fastest.
// Dimensions are numbered from 1 in the bound queries. An array is locked while its data is
// accessed; a locked array cannot be destroyed (DISP_E_ARRAYISLOCKED).

#include "platform/com/ComTypes.h"

SAFEARRAY* SafeArrayCreate(VARTYPE vt, UINT dims, const SAFEARRAYBOUND* bounds);
SAFEARRAY* SafeArrayCreateVector(VARTYPE vt, LONG lowerBound, ULONG count);
HRESULT SafeArrayDestroy(SAFEARRAY* array);
HRESULT SafeArrayDestroyData(SAFEARRAY* array);
HRESULT SafeArrayCopy(SAFEARRAY* source, SAFEARRAY** copy);
UINT SafeArrayGetDim(SAFEARRAY* array);
UINT SafeArrayGetElemsize(SAFEARRAY* array);
HRESULT SafeArrayGetVartype(SAFEARRAY* array, VARTYPE* vt);
HRESULT SafeArrayGetLBound(SAFEARRAY* array, UINT dim, LONG* bound);
HRESULT SafeArrayGetUBound(SAFEARRAY* array, UINT dim, LONG* bound);
HRESULT SafeArrayLock(SAFEARRAY* array);
HRESULT SafeArrayUnlock(SAFEARRAY* array);
HRESULT SafeArrayAccessData(SAFEARRAY* array, void** data);
HRESULT SafeArrayUnaccessData(SAFEARRAY* array);
// indices: one per dimension, leftmost first. Out of bounds: DISP_E_BADINDEX.
HRESULT SafeArrayPtrOfIndex(SAFEARRAY* array, const LONG* indices, void** element);
// Copies the element out (a new BSTR, an added reference, a copied VARIANT).
HRESULT SafeArrayGetElement(SAFEARRAY* array, const LONG* indices, void* value);
// Copies the value in, freeing the element it replaces. For arrays of strings and interfaces
// value is the BSTR or interface pointer itself; for other types it points to the value.
HRESULT SafeArrayPutElement(SAFEARRAY* array, const LONG* indices, const void* value);
// Changes the bound of the rightmost dimension (the one stored first), keeping the elements that
// remain and freeing those cut off.
HRESULT SafeArrayRedim(SAFEARRAY* array, const SAFEARRAYBOUND* bound);

namespace platform::com {

// The size of one element of an array of that type; 0 when arrays of it are not offered.
UINT safeArrayElementSize(VARTYPE vt);

}  // namespace platform::com
