// The URL window's link filter and the vehicle ids of an address, over any bytes: the input is
// the address, once on a network page and once on a local page.

#include <cstddef>
#include <cstdint>
#include <string>

#include "shell/urlpage/LinkFilter.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string url(reinterpret_cast<const char*>(data), size);
    kez::routeLink(kez::LinkRules{false, "http://online.example:8080/kez/", "about:blank", false}, url);
    kez::routeLink(kez::LinkRules{true, "", "C:\\pages\\start.htm", true}, url);
    kez::isUnderBase(url, "http://online.example:8080/kez/a");
    kez::localFilePath(url);
    kez::parseVehicleIds(url);
    return 0;
}
