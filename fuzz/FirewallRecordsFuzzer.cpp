// Reads arbitrary bytes as the recorded firewall policy: a text that parses writes back to a
// text that parses to the same policy.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/firewall/FirewallPolicy.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    namespace fw = platform::firewall;
    std::string text(reinterpret_cast<const char*>(data), size);
    auto policy = fw::Policy::parse(text);
    if (!policy)
        return 0;
    auto again = fw::Policy::parse(policy->text());
    if (!again || again->text() != policy->text())
        std::abort();
    return 0;
}
