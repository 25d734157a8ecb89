// The test in-process server library: two shop classes, the module's AppID and a type library.

#include "platform/com/objects/ObjectMap.h"
#include "tests/platform/com/TestServer.h"
#include "tests/platform/com/TestShop.h"

namespace kez::test {

namespace {

using namespace platform::com;

class ServerShop : public TestShop<> {
public:
    static constexpr CLSID clsid = CLSID_ServerShop;
};

class SealedShop : public TestShop<> {
public:
    static constexpr CLSID clsid = CLSID_ServerSealedShop;
    static constexpr bool aggregatable = false;
};

const TypeLibraryDesc& testServerLibrary()
{
    static const TypeLibraryDesc library = [] {
        TypeLibraryDesc d;
        d.name = "KezTestServerLib";
        d.libid = LIBID_TestServer;
        d.help = "Kez Test Server 1.0 Type Library";
        d.interfaces = {&ITestShop::description()};
        return d;
    }();
    return library;
}

}  // namespace

}  // namespace kez::test

const platform::com::ObjectMap& platform::com::serverObjectMap()
{
    using namespace kez::test;
    static const ObjectMap map(
        {
            objectEntry<ServerShop>(classRegistrarScript(
                CLSID_ServerShop, ClassRegistration("Shop Class")
                                      .progIds("KezTest.Shop.1", "KezTest.Shop")
                                      .typeLibrary(LIBID_TestServer)
                                      .appId(APPID_TestServer))),
            objectEntry<SealedShop>(R"(
                HKCR
                {
                    KezTest.Sealed = s 'Sealed Shop'
                    {
                        CLSID = s '{6C1E0A41-2B7D-4F0E-9C55-0D2E7A9B1C11}'
                    }
                    NoRemove CLSID
                    {
                        ForceRemove {6C1E0A41-2B7D-4F0E-9C55-0D2E7A9B1C11} = s 'Sealed Shop'
                        {
                            InprocServer32 = s '%MODULE%'
                        }
                    }
                })"),
        },
        R"(
            HKCR
            {
                NoRemove AppID
                {
                    '{6C1E0A41-2B7D-4F0E-9C55-0D2E7A9B1C21}' = s 'KezTestServer'
                }
            })",
        &testServerLibrary());
    return map;
}
