#pragma once
// The framework's object model: run-time class information (CRuntimeClass) with IsKindOf and
// dynamic creation, and the exception classes the framework throws.
//
// A class takes part by declaring one of the macros in its body and defining the matching one
// in its source file:
//
//     class GuiView : public CScrollView {
//         DECLARE_DYNCREATE(GuiView)          // or DECLARE_DYNAMIC when it is never created by name
//     ...
//     IMPLEMENT_DYNCREATE(GuiView, CScrollView)
//
// RUNTIME_CLASS(GuiView) then names its class record; `object->IsKindOf(RUNTIME_CLASS(X))`
// answers whether the object is an X or derives from one, and
// `RUNTIME_CLASS(X)->CreateObject()` makes a new X with its default constructor (DYNCREATE
// only). An exact-class test compares `GetRuntimeClass()` with `RUNTIME_CLASS(X)`.

#include <exception>
#include <string>

#include "platform/os/WinTypes.h"

class CObject;

struct CRuntimeClass {
    const char* m_lpszClassName;
    int m_nObjectSize;
    CObject* (*m_pfnCreateObject)();  // null unless the class is DYNCREATE
    const CRuntimeClass* m_pBaseClass;

    // A new object of the class, or null when it cannot be created by name.
    CObject* CreateObject() const;
    bool IsDerivedFrom(const CRuntimeClass* base) const;
    // The class registered under a name (classes register when their record is first used or
    // when the program starts, whichever comes first), or null.
    static const CRuntimeClass* FromName(const char* className);
};

class CObject {
public:
    virtual ~CObject() = default;
    virtual const CRuntimeClass* GetRuntimeClass() const;
    bool IsKindOf(const CRuntimeClass* cls) const;

    static CRuntimeClass classCObject;

protected:
    CObject() = default;
    CObject(const CObject&) = default;
    CObject& operator=(const CObject&) = default;
};

namespace fw {
// The framework's "safe" accessors (GetSafeHwnd...) answer null when called through a null
// pointer, as programs rely on; this hides the pointer from the optimiser so the test stays.
inline const void* opaque(const void* p)
{
    asm("" : "+r"(p));
    return p;
}

// Records a class under its name for CRuntimeClass::FromName; used by the IMPLEMENT macros.
struct ClassRegistration {
    explicit ClassRegistration(const CRuntimeClass* cls);
};
}  // namespace fw

#define RUNTIME_CLASS(class_name) (&class_name::class##class_name)

#define DECLARE_DYNAMIC(class_name)                          \
public:                                                      \
    static CRuntimeClass class##class_name;          \
    const CRuntimeClass* GetRuntimeClass() const override;

#define DECLARE_DYNCREATE(class_name) \
    DECLARE_DYNAMIC(class_name)       \
    static CObject* CreateObject();

#define IMPLEMENT_RUNTIMECLASS_(class_name, base_class_name, creator)                          \
    CRuntimeClass class_name::class##class_name = {                                     \
        #class_name, static_cast<int>(sizeof(class_name)), creator,                            \
        RUNTIME_CLASS(base_class_name)};                                                        \
    const CRuntimeClass* class_name::GetRuntimeClass() const { return RUNTIME_CLASS(class_name); } \
    static const fw::ClassRegistration registration##class_name{RUNTIME_CLASS(class_name)};

#define IMPLEMENT_DYNAMIC(class_name, base_class_name) \
    IMPLEMENT_RUNTIMECLASS_(class_name, base_class_name, nullptr)

#define IMPLEMENT_DYNCREATE(class_name, base_class_name)              \
    CObject* class_name::CreateObject() { return new class_name; }     \
    IMPLEMENT_RUNTIMECLASS_(class_name, base_class_name, &class_name::CreateObject)

// Downcast that answers null when the object is not of the class.
#define DYNAMIC_DOWNCAST(class_name, object) \
    (((object) && (object)->IsKindOf(RUNTIME_CLASS(class_name))) ? static_cast<class_name*>(object) : nullptr)

// ---------------------------------------------------------------------------------------------
// Exceptions. The framework throws them by pointer-free value: `throw CInvalidArgException()`,
// caught as `const CException&` or as the class itself. GetErrorMessage gives the text a user
// sees.

class CException : public CObject, public std::exception {
    DECLARE_DYNAMIC(CException)
public:
    CException() = default;
    explicit CException(std::string message) : message_(std::move(message)) {}
    const char* what() const noexcept override { return message_.c_str(); }
    // Copies the message into a buffer of `size` bytes; false when there is none.
    virtual bool GetErrorMessage(char* buffer, UINT size, UINT* helpContext = nullptr) const;
    // Shows the message in a box owned by the main window.
    virtual int ReportError(UINT type = 0x10 /*MB_ICONERROR*/, UINT messageId = 0) const;

protected:
    std::string message_;
};

// An argument outside what a function accepts (an index out of range).
class CInvalidArgException : public CException {
    DECLARE_DYNAMIC(CInvalidArgException)
public:
    CInvalidArgException() : CException("The parameter is incorrect.") {}
};

class CMemoryException : public CException {
    DECLARE_DYNAMIC(CMemoryException)
public:
    CMemoryException() : CException("Out of memory.") {}
};

class CNotSupportedException : public CException {
    DECLARE_DYNAMIC(CNotSupportedException)
public:
    CNotSupportedException() : CException("The operation is not supported.") {}
};

// Ends an operation whose user has already been told why (a failed data-exchange field).
class CUserException : public CException {
    DECLARE_DYNAMIC(CUserException)
public:
    CUserException() : CException("") {}
};

class CFileException : public CException {
    DECLARE_DYNAMIC(CFileException)
public:
    enum Cause { none, genericException, fileNotFound, badPath, tooManyOpenFiles, accessDenied,
                 invalidFile, removeCurrentDir, directoryFull, badSeek, hardIO, sharingViolation,
                 lockViolation, diskFull, endOfFile };
    CFileException(int cause = none, LONG osError = -1, std::string fileName = {});
    int m_cause;
    LONG m_lOsError;
    std::string m_strFileName;
};

[[noreturn]] void AfxThrowInvalidArgException();
[[noreturn]] void AfxThrowMemoryException();
[[noreturn]] void AfxThrowNotSupportedException();
[[noreturn]] void AfxThrowUserException();
[[noreturn]] void AfxThrowFileException(int cause, LONG osError = -1, const char* fileName = nullptr);
