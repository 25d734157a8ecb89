/*
 * Describes the logging interface at run time: each method with its number, its name and its
 * parameter names, on top of the dispatch description. The parameter names stand in the order in
 * which the header declares them, so a change to a signature there has to be repeated here.
 */
#include "shopserver/objects/loginterface/LogInterface.h"

namespace kez::shop {

using namespace platform::com;

const InterfaceDesc& IBRLog::description()
{
    using I = IBRLog;
    // Built once, on the first call; later calls return the same object, so the reference stays
    // valid.
    static const InterfaceDesc d("IBRLog", iid, &dispatchDescription(),
                                 {
                                     method<&I::logVehicle>(1, "logVehicle", {"first", "second"}),
                                     method<&I::log>(2, "log", {"first", "second"}),
                                     method<&I::objectCreated>(3, "objectCreated",
                                                               {"kind", "text", "handle"}),
                                     method<&I::objectDestroyed>(4, "objectDestroyed",
                                                                 {"kind", "handle", "text"}),
                                     method<&I::logEvent>(5, "logEvent",
                                                          {"event", "text", "clientName"}),
                                 });
    return d;
}

}  // namespace kez::shop
