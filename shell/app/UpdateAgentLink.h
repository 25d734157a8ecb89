#pragma once
// What Kez relies on of the update agent, an outside component installed with the product: its
// class, and the first own operation of its dual interface, which takes the product code, the
// publisher, the event's name, a number and the event's text. The agent's scheduler process
// must run before a report is made.

#include "platform/com/Interfaces.h"

namespace kez {

inline constexpr CLSID CLSID_UpdateAgent = guid("11D3ED8F-3FA3-4642-8A03-BED919B50C2E");

struct IUpdateAgent : IDispatch {
    using Base = IDispatch;
    static constexpr IID iid = guid("8185DF75-D6D8-4F42-B99E-212491DBDB0D");

    virtual HRESULT ReportEvent(BSTR productCode, BSTR publisher, BSTR eventName, LONG number,
                                VARIANT text) = 0;
};

// The scheduler, below the common application-data folder, and its process name.
inline constexpr const char* kUpdateSchedulerPath = "\\FLEXnet\\Connect\\11\\ISUSPM.exe";
inline constexpr const char* kUpdateSchedulerProcess = "isuspm.exe";
// The number every report carries.
inline constexpr LONG kUpdateReportNumber = 2;

}  // namespace kez
