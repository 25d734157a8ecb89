#include "vehicleserver/VehicleServer.h"

int main(int argc, char** argv) { return vehicleserver::runVehicleServer(argc, argv); }
