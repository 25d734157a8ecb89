// A shop system's first step in a process of its own: creates a vehicle in the vehicle server,
// sets its id and one qualifier, and hands it to the collection that the class DROP_CLSID (served
// by the test's process) makes; then ends.
//
//     kez_vehicle_handover DROP_CLSID VEHICLE_ID
//
// Prints "handed" on success, the failing step and its HRESULT otherwise (exit code 1).

#include <cstdio>
#include <cstdlib>
#include <optional>

#include "platform/com/Activation.h"
#include "platform/com/Apartment.h"
#include "platform/com/Bstr.h"
#include "platform/os/Guid.h"
#include "vehicleserver/interfaces/VehicleInterfaces.h"

using namespace platform::com;
using namespace vehicleserver;

namespace {

int failed(const char* what, HRESULT hr)
{
    std::printf("%s failed: 0x%08X\n", what, static_cast<unsigned>(hr));
    return 1;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
        return 2;
    std::optional<GUID> drop = platform::parseGuid(argv[1]);
    if (!drop)
        return 2;
    CoInitialize(nullptr);
    addVehicleInterfaceDescriptions();
    int code = [&] {
        ComPtr<IiSHOPVehicle> vehicle;
        HRESULT hr = CoCreateInstance(CLSID_Vehicle, nullptr, CLSCTX_LOCAL_SERVER,
                                      IiSHOPVehicle::iid, vehicle.outVoid());
        if (FAILED(hr))
            return failed("creating the vehicle", hr);
        vehicle->put_AAIAVehicleID(std::atoi(argv[2]));
        ComPtr<IiSHOPVehicleQualifierSet> qualifiers;
        ComPtr<IiSHOPVehicleQualifier> added;
        if (FAILED(hr = vehicle->get_Qualifiers(qualifiers.out())) ||
            FAILED(hr = qualifiers->AddQualifier(Bstr(u"BRIMOLTVehicle"), Bstr(u"77"),
                                                 Bstr(u"VehicleID"), Bstr(u"car"), 0,
                                                 added.out())))
            return failed("adding the qualifier", hr);
        ComPtr<IiSHOPVehicleQualifierSet> target;
        if (FAILED(hr = CoCreateInstance(*drop, nullptr, CLSCTX_LOCAL_SERVER,
                                         IiSHOPVehicleQualifierSet::iid, target.outVoid())))
            return failed("reaching the receiver", hr);
        ComPtr<IDispatch> kept;
        if (FAILED(hr = target->Add(vehicle.get(), 0, kept.out())))
            return failed("handing the vehicle over", hr);
        std::printf("handed\n");
        return 0;
    }();
    CoUninitialize();
    return code;
}
