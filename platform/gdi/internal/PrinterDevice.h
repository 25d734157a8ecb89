#pragma once
// Printer device contexts (internal to platform/gui): CreateDC for a printer of the list.

#include "platform/gdi/Print.h"

namespace platform::gui {

// A printer DC for the printer named `device` (the driver and port are not checked against the
// list: programs pass what DEVNAMES gave them). `mode` may change the paper, orientation and
// resolution. Null with ERROR_INVALID_PRINTER_NAME when no such printer is listed.
HDC createPrinterDc(const char* driver, const char* device, const char* output,
                    const DEVMODEA* mode);

}  // namespace platform::gui
