// The project's stand-in for the update agent object: an in-process server whose one class
// takes Kez's reports and appends each, as one line, to the log file that its registration
// names (the value "LogFile" of its class key):
//     event name <TAB> product code <TAB> publisher <TAB> number <TAB> text
// Being an outside component, it declares the interface as the agent publishes it.

#include <fcntl.h>
#include <string>
#include <unistd.h>

#include "platform/com/Bstr.h"
#include "platform/com/Dispatch.h"
#include "platform/com/objects/ObjectMap.h"
#include "platform/com/Variant.h"
#include "platform/os/Registry.h"

namespace kez::agent {

namespace {

using namespace platform::com;

inline constexpr CLSID CLSID_UpdateAgent = guid("11D3ED8F-3FA3-4642-8A03-BED919B50C2E");

struct IUpdateAgent : IDispatch {
    using Base = IDispatch;
    static constexpr IID iid = guid("8185DF75-D6D8-4F42-B99E-212491DBDB0D");
    virtual HRESULT ReportEvent(BSTR productCode, BSTR publisher, BSTR eventName, LONG number,
                                VARIANT text) = 0;
};

struct UpdateAgentDescription {
    static const InterfaceDesc& description()
    {
        static const InterfaceDesc d(
            "IUpdateAgent", IUpdateAgent::iid, &dispatchDescription(),
            {method<&IUpdateAgent::ReportEvent>(1, "ReportEvent",
                                                {"productCode", "publisher", "eventName",
                                                 "number", "text"})});
        return d;
    }
};

std::string logFile()
{
    std::string key = "HKEY_CLASSES_ROOT\\CLSID\\{11D3ED8F-3FA3-4642-8A03-BED919B50C2E}";
    return platform::Registry::readString(key, "LogFile").value_or("");
}

class UpdateAgent : public DispatchImpl<IUpdateAgent, DispatchRules{}, UpdateAgentDescription> {
public:
    using Interfaces = InterfaceList<IUpdateAgent>;
    static constexpr CLSID clsid = CLSID_UpdateAgent;

    HRESULT ReportEvent(BSTR productCode, BSTR publisher, BSTR eventName, LONG number,
                        VARIANT text) override
    {
        std::string path = logFile();
        if (path.empty())
            return E_FAIL;
        std::string line = bstrToUtf8(eventName) + "\t" + bstrToUtf8(productCode) + "\t" +
                           bstrToUtf8(publisher) + "\t" + std::to_string(number) + "\t" +
                           (text.vt == VT_BSTR ? bstrToUtf8(text.bstrVal) : std::string()) + "\n";
        // One write of the whole line: reports of two programs never interleave.
        int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        if (file < 0)
            return E_FAIL;
        bool whole = ::write(file, line.data(), line.size()) == static_cast<ssize_t>(line.size());
        ::close(file);
        return whole ? S_OK : E_FAIL;
    }
};

}  // namespace

}  // namespace kez::agent

const platform::com::ObjectMap& platform::com::serverObjectMap()
{
    using namespace kez::agent;
    static const ObjectMap map({objectEntry<UpdateAgent>(classRegistrarScript(
        UpdateAgent::clsid, ClassRegistration("Update Agent Class")))});
    return map;
}
