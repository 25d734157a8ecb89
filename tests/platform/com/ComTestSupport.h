#pragma once
// Helpers of the COM runtime tests: a readable rendering of a VARIANT's raw contents (tag and
// stored value, not a conversion) and a bare object that counts its references.

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/com/Bstr.h"
#include "platform/com/Interfaces.h"
#include "platform/os/Registry.h"
#include "tests/support/TempDir.h"

namespace kez::test {

inline std::string describeVariant(const VARIANT& v)
{
    char buffer[64];
    switch (v.vt) {
    case VT_EMPTY: return "EMPTY";
    case VT_NULL: return "NULL";
    case VT_I1: return "I1:" + std::to_string(static_cast<int>(v.cVal));
    case VT_UI1: return "UI1:" + std::to_string(v.bVal);
    case VT_I2: return "I2:" + std::to_string(v.iVal);
    case VT_UI2: return "UI2:" + std::to_string(v.uiVal);
    case VT_I4: return "I4:" + std::to_string(v.lVal);
    case VT_UI4: return "UI4:" + std::to_string(v.ulVal);
    case VT_I8: return "I8:" + std::to_string(v.llVal);
    case VT_BOOL: return "BOOL:" + std::to_string(v.boolVal);
    case VT_CY: return "CY:" + std::to_string(v.cyVal.int64);
    case VT_R4: std::snprintf(buffer, sizeof buffer, "R4:%.9g", v.fltVal); return buffer;
    case VT_R8: std::snprintf(buffer, sizeof buffer, "R8:%.17g", v.dblVal); return buffer;
    case VT_DATE: std::snprintf(buffer, sizeof buffer, "DATE:%.17g", v.date); return buffer;
    case VT_BSTR:
        return v.bstrVal ? "BSTR:'" + platform::com::bstrToUtf8(v.bstrVal) + "'" : "BSTR:null";
    case VT_ERROR: return "ERROR:" + std::to_string(v.scode);
    default: std::snprintf(buffer, sizeof buffer, "VT %#x", v.vt); return buffer;
    }
}

// An object with only IUnknown, for checking that references are taken and given back.
class CountedObject : public IUnknown {
public:
    HRESULT QueryInterface(REFIID riid, void** object) override
    {
        if (riid != IID_IUnknown) {
            *object = nullptr;
            return E_NOINTERFACE;
        }
        *object = this;
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++refs; }
    ULONG Release() override { return --refs; }
    ULONG refs = 1;
};

// A registry hive of one test's own, for as long as the object lives.
class PrivateHive {
public:
    PrivateHive()
    {
        if (const char* saved = std::getenv("KEZ_REGISTRY"))
            saved_ = saved;
        ::setenv("KEZ_REGISTRY", dir_.file("hive.reg").c_str(), 1);
    }
    ~PrivateHive() { ::setenv("KEZ_REGISTRY", saved_.c_str(), 1); }
    PrivateHive(const PrivateHive&) = delete;
    PrivateHive& operator=(const PrivateHive&) = delete;

    // The hive's keys and values as the file holds them, without its header and carriage
    // returns.
    static std::string contents()
    {
        std::string text = platform::Registry::exportText();
        std::string out;
        for (char c : text)
            if (c != '\r')
                out += c;
        std::size_t firstKey = out.find('[');
        return firstKey == std::string::npos ? std::string() : out.substr(firstKey);
    }

private:
    TempDir dir_;
    std::string saved_;
};

}  // namespace kez::test
