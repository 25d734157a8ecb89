#include "platform/framework/Object.h"

#include <cstring>
#include <map>
#include <mutex>
#include <string>

#include "platform/framework/WinApp.h"

CRuntimeClass CObject::classCObject = {"CObject", static_cast<int>(sizeof(CObject)), nullptr,
                                             nullptr};

namespace {

std::map<std::string, const CRuntimeClass*>& classesByName()
{
    static std::map<std::string, const CRuntimeClass*> classes;
    return classes;
}

std::mutex& classesMutex()
{
    static std::mutex m;
    return m;
}

}  // namespace

fw::ClassRegistration::ClassRegistration(const CRuntimeClass* cls)
{
    std::lock_guard lock(classesMutex());
    classesByName()[cls->m_lpszClassName] = cls;
}

CObject* CRuntimeClass::CreateObject() const
{
    return m_pfnCreateObject ? m_pfnCreateObject() : nullptr;
}

bool CRuntimeClass::IsDerivedFrom(const CRuntimeClass* base) const
{
    for (const CRuntimeClass* c = this; c; c = c->m_pBaseClass)
        if (c == base)
            return true;
    return false;
}

const CRuntimeClass* CRuntimeClass::FromName(const char* className)
{
    std::lock_guard lock(classesMutex());
    auto it = classesByName().find(className ? className : "");
    return it == classesByName().end() ? nullptr : it->second;
}

const CRuntimeClass* CObject::GetRuntimeClass() const { return &classCObject; }

bool CObject::IsKindOf(const CRuntimeClass* cls) const
{
    return GetRuntimeClass()->IsDerivedFrom(cls);
}

IMPLEMENT_DYNAMIC(CException, CObject)
IMPLEMENT_DYNAMIC(CInvalidArgException, CException)
IMPLEMENT_DYNAMIC(CMemoryException, CException)
IMPLEMENT_DYNAMIC(CNotSupportedException, CException)
IMPLEMENT_DYNAMIC(CUserException, CException)
IMPLEMENT_DYNAMIC(CFileException, CException)

bool CException::GetErrorMessage(char* buffer, UINT size, UINT* helpContext) const
{
    if (helpContext)
        *helpContext = 0;
    if (!buffer || size == 0)
        return false;
    size_t n = std::min<size_t>(message_.size(), size - 1);
    std::memcpy(buffer, message_.data(), n);
    buffer[n] = '\0';
    return !message_.empty();
}

int CException::ReportError(UINT type, UINT messageId) const
{
    std::string text = message_;
    if (text.empty() && messageId)
        text = fw::loadResourceString(messageId);
    if (text.empty())
        text = "An unsupported operation was attempted.";
    return AfxMessageBox(text.c_str(), type);
}

CFileException::CFileException(int cause, LONG osError, std::string fileName)
    : CException(fileName.empty() ? std::string("A file error occurred.")
                                  : "A file error occurred with " + fileName + "."),
      m_cause(cause), m_lOsError(osError), m_strFileName(std::move(fileName))
{
}

void AfxThrowInvalidArgException() { throw CInvalidArgException(); }
void AfxThrowMemoryException() { throw CMemoryException(); }
void AfxThrowNotSupportedException() { throw CNotSupportedException(); }
void AfxThrowUserException() { throw CUserException(); }
void AfxThrowFileException(int cause, LONG osError, const char* fileName)
{
    throw CFileException(cause, osError, fileName ? fileName : "");
}
