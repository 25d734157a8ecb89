#pragma once
// ComError: the exception a client raises for a failed COM call. It carries the HRESULT and the
// error object the server left (if any), and composes the message texts:
// - errorMessage(): the system's text for the code, without line end; for a code with no system
//   text, "IDispatch error #N" for codes of the interface facility from 0x80040200 on (N counts
//   from there), else "Unknown error 0x%0lX".
// - description(), source(), guid(): the error object's fields, empty when there is none.

#include <exception>
#include <string>

#include "platform/com/ComPtr.h"
#include "platform/com/Interfaces.h"

namespace platform::com {

class ComError : public std::exception {
public:
    explicit ComError(HRESULT hr, ComPtr<IErrorInfo> info = {});

    HRESULT error() const { return hr_; }
    // The dispatch error number of an interface-facility code (0 for other codes).
    WORD wCode() const;
    std::string errorMessage() const;
    IErrorInfo* errorInfo() const { return info_.get(); }
    std::string description() const;
    std::string source() const;
    GUID guid() const;

    // errorMessage(), for logs and uncaught reports.
    const char* what() const noexcept override { return message_.c_str(); }

private:
    HRESULT hr_;
    ComPtr<IErrorInfo> info_;
    std::string message_;
};

// The system's text for an HRESULT (Win32 codes under FACILITY_WIN32 included), without line
// end; empty when the system has none.
std::string systemMessageText(HRESULT hr);

// Throws ComError when hr failed, with the thread's error object when `object` supports error
// information for iid. Answers hr otherwise (S_FALSE stays visible to the caller).
HRESULT checkResult(HRESULT hr, IUnknown* object = nullptr, REFIID iid = IID_NULL);

}  // namespace platform::com
