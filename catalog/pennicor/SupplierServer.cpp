/*
 * Describes the supplier server's interface at run time and wraps that description in a type
 * library of its own. Both descriptions are function-local statics, built on first use, so the
 * library can safely point at the interface's description.
 */
#include "catalog/pennicor/SupplierServer.h"

using namespace platform::com;

const InterfaceDesc& ISupplierServer::description()
{
    // The rows carry dispatch ids 1 to 3 in the order the header declares the methods, which is
    // also their vtable order after IDispatch.
    static const InterfaceDesc d("ISupplierServer", ISupplierServer::iid, &dispatchDescription(),
                                 {
                                     method<&ISupplierServer::checkReady>(1, "checkReady",
                                                                          {"ready"}),
                                     method<&ISupplierServer::request>(
                                         2, "request",
                                         {"supplier", "verb", "parameters", "response", "status"}),
                                     method<&ISupplierServer::lastError>(3, "lastError",
                                                                         {"unused", "code"}),
                                 },
                                 kInterfaceDual | kInterfaceOleAutomation);
    return d;
}

const TypeLibraryDesc& supplierServerLibrary()
{
    static const TypeLibraryDesc library = [] {
        TypeLibraryDesc d;
        d.name = "SupplierServerLibrary";
        d.libid = guid("2B4D4372-EA0B-11D3-BCE2-444553540000");
        d.help = "Catalog supplier server";
        d.interfaces = {&ISupplierServer::description()};
        return d;
    }();
    return library;
}
