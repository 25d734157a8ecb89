// The other end of the tests between processes. Prints what happens, one line each, and ends
// on its own.
//   server SERVICE TOPIC [HOLD_MS]   registers, prints "ready", acknowledges every execute after
//                                    running a nested message loop for HOLD_MS, for 20 s
//   client SERVICE TOPIC ITEM N      starts a hot link on ITEM, prints "linked", then "data HEX"
//                                    for each advise, and ends after N of them
//   execute SERVICE TOPIC HEX        executes the bytes and prints "ack STATUS" or "error CODE"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <poll.h>
#include <string>
#include <vector>

#include "platform/dde/Dde.h"
#include "platform/gui/Messages.h"

namespace {

int g_holdMs = 0;
int g_data = 0;

std::string hexText(const BYTE* bytes, DWORD size)
{
    std::string out;
    char pair[3];
    for (DWORD i = 0; i < size; ++i) {
        std::snprintf(pair, sizeof pair, "%02x", bytes[i]);
        out += pair;
    }
    return out;
}

std::vector<BYTE> hexBytes(const std::string& text)
{
    std::vector<BYTE> out;
    for (std::size_t i = 0; i + 1 < text.size(); i += 2)
        out.push_back(static_cast<BYTE>(std::stoi(text.substr(i, 2), nullptr, 16)));
    return out;
}

void pumpFor(int milliseconds, const bool* stop = nullptr)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (std::chrono::steady_clock::now() < end && !(stop && *stop)) {
        platform::pumpMessages();
        if (platform::isIdle())
            ::poll(nullptr, 0, 2);
    }
}

HDDEDATA callback(UINT type, UINT, HCONV, HSZ, HSZ, HDDEDATA data, DdeCallbackUlong,
                  DdeCallbackUlong)
{
    switch (type) {
    case XTYP_CONNECT:
    case XTYP_ADVSTART: return reinterpret_cast<HDDEDATA>(std::uintptr_t{1});
    case XTYP_EXECUTE:
        pumpFor(g_holdMs);
        return reinterpret_cast<HDDEDATA>(std::uintptr_t{DDE_FACK});
    case XTYP_ADVDATA: {
        DWORD size = 0;
        BYTE* bytes = DdeAccessData(data, &size);
        std::printf("data %s\n", bytes ? hexText(bytes, size).c_str() : "none");
        ++g_data;
        return reinterpret_cast<HDDEDATA>(std::uintptr_t{DDE_FACK});
    }
    default: return nullptr;
    }
}

}  // namespace

int main(int argc, char** argv)
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    if (argc < 4)
        return 2;
    const std::string mode = argv[1];
    DWORD instance = 0;
    if (DdeInitializeA(&instance, &callback, APPCLASS_STANDARD | CBF_SKIP_ALLNOTIFICATIONS, 0) !=
        DMLERR_NO_ERROR)
        return 1;
    HSZ service = DdeCreateStringHandleA(instance, argv[2], CP_WINANSI);
    HSZ topic = DdeCreateStringHandleA(instance, argv[3], CP_WINANSI);
    if (mode == "server") {
        g_holdMs = argc > 4 ? std::atoi(argv[4]) : 0;
        if (!DdeNameService(instance, service, nullptr, DNS_REGISTER))
            return 1;
        std::printf("ready\n");
        pumpFor(20000);
        return 0;
    }
    HCONV conversation = DdeConnect(instance, service, topic, nullptr);
    if (!conversation) {
        std::printf("error %x\n", DdeGetLastError(instance));
        return 1;
    }
    if (mode == "client" && argc > 5) {
        HSZ item = DdeCreateStringHandleA(instance, argv[4], CP_WINANSI);
        if (!DdeClientTransaction(nullptr, 0, conversation, item, 1, XTYP_ADVSTART, 5000, nullptr))
            return 1;
        std::printf("linked\n");
        const int wanted = std::atoi(argv[5]);
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (g_data < wanted && std::chrono::steady_clock::now() < end)
            pumpFor(10);
        pumpFor(100);  // shows that no further answer comes
        return g_data == wanted ? 0 : 1;
    }
    if (mode == "execute" && argc > 4) {
        std::vector<BYTE> bytes = hexBytes(argv[4]);
        DWORD status = 0;
        if (DdeClientTransaction(bytes.data(), static_cast<DWORD>(bytes.size()), conversation,
                                 nullptr, 0, XTYP_EXECUTE, 10000, &status))
            std::printf("ack %x\n", status);
        else
            std::printf("error %x\n", DdeGetLastError(instance));
        return 0;
    }
    return 2;
}
