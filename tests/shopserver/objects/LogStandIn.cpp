// A stand-in for the outside logging component "BRiShopLog.BRLog", an in-process server that the
// tests register in their own hives: it appends one line per call to the file that
// KEZ_BRLOG_FILE names ("created" when an object of it is made), answers object handles from
// 100 up, and answers E_INVALIDARG to objectCreated with kind 0. While the file that
// KEZ_BRLOG_REFUSE names exists, no object of it can be made.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "platform/com/Bstr.h"
#include "platform/com/Dispatch.h"
#include "platform/com/objects/ObjectMap.h"
#include "shopserver/objects/loginterface/LogInterface.h"

namespace {

using namespace platform::com;
using kez::shop::IBRLog;

void append(const std::string& line)
{
    const char* path = std::getenv("KEZ_BRLOG_FILE");
    if (!path || !*path)
        return;
    if (std::FILE* file = std::fopen(path, "a")) {
        std::fprintf(file, "%s\n", line.c_str());
        std::fclose(file);
    }
}

std::string text(BSTR value) { return bstrToAnsi(value); }

class LogStandIn : public DispatchImpl<IBRLog> {
public:
    using Interfaces = InterfaceList<IBRLog>;
    static constexpr CLSID clsid = kez::shop::CLSID_BRLog;

    HRESULT finalConstruct()
    {
        const char* refuse = std::getenv("KEZ_BRLOG_REFUSE");
        if (refuse && *refuse && ::access(refuse, F_OK) == 0)
            return E_FAIL;
        append("created");
        return S_OK;
    }

    HRESULT logVehicle(BSTR first, BSTR second) override
    {
        append("logVehicle " + text(first) + "|" + text(second));
        return S_OK;
    }
    HRESULT log(BSTR first, BSTR second) override
    {
        append("log " + text(first) + "|" + text(second));
        return S_OK;
    }
    HRESULT objectCreated(LONG kind, BSTR description, LONG* handle) override
    {
        if (!handle)
            return E_POINTER;
        if (kind == 0)
            return E_INVALIDARG;
        *handle = next_++;
        append("objectCreated " + std::to_string(kind) + " " + std::to_string(*handle) + "|" +
               text(description));
        return S_OK;
    }
    HRESULT objectDestroyed(LONG kind, LONG handle, BSTR description) override
    {
        append("objectDestroyed " + std::to_string(kind) + " " + std::to_string(handle) + "|" +
               text(description));
        return S_OK;
    }
    HRESULT logEvent(LONG event, BSTR description, BSTR clientName) override
    {
        append("logEvent " + std::to_string(event) + " " + text(description) + "|" +
               text(clientName));
        return S_OK;
    }

private:
    static inline LONG next_ = 100;
};

}  // namespace

const platform::com::ObjectMap& platform::com::serverObjectMap()
{
    static const ObjectMap map({
        objectEntry<LogStandIn>(classRegistrarScript(
            LogStandIn::clsid, ClassRegistration("BRiShop log stand-in")
                                   .progIds("BRiShopLog.BRLog.1", "BRiShopLog.BRLog"))),
    });
    return map;
}
