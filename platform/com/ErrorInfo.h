#pragma once
// Rich error information: each thread holds at most one error object (IErrorInfo) that a
// failing member sets and the caller takes. GetErrorInfo hands it over and clears the thread's
// slot, so an error object is read once. A server sets it only for interfaces for which its
// ISupportErrorInfo answers S_OK; a caller trusts it only after asking the same.

#include <string_view>

#include "platform/com/ComPtr.h"
#include "platform/com/Interfaces.h"

HRESULT CreateErrorInfo(ICreateErrorInfo** info);
// Replaces the thread's error object (null clears it). reserved must be 0.
HRESULT SetErrorInfo(ULONG reserved, IErrorInfo* info);
// Hands the thread's error object to the caller and clears the slot; S_FALSE when none is set.
HRESULT GetErrorInfo(ULONG reserved, IErrorInfo** info);

namespace platform::com {

// Sets the thread's error object: description (CP1252), source (a ProgID or a CLSID in text)
// and the interface that failed. Returns hr, so a member can `return setErrorInfo(...)`.
HRESULT setErrorInfo(HRESULT hr, std::string_view description, std::string_view source,
                     REFIID iid);
// The same with the CLSID of the failing class as source, as object servers do.
HRESULT setErrorInfo(HRESULT hr, std::string_view description, REFCLSID source, REFIID iid);

// The thread's error object for a failed call on `object` through interface iid, when the
// object says it supports error information for iid (the object may be null); else empty. The
// thread's slot is cleared either way.
ComPtr<IErrorInfo> takeErrorInfo(IUnknown* object, REFIID iid);

// Fills an EXCEPINFO for a member that failed with hr, from the thread's error object when one
// is set (taken and cleared): source, description, help file and context, and scode = hr.
void fillExceptionInfo(EXCEPINFO* exception, HRESULT hr);
// Frees the strings of an EXCEPINFO and zeroes it.
void clearExceptionInfo(EXCEPINFO* exception);

}  // namespace platform::com
