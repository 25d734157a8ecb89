// kezddeclient: plays a shop-management program against Kez's estimate service. Connects to
// "KIV"/"ESTIMATESERVICE", holds an advise link on "ESTIMATE", sends one request and prints the
// answers.

#include <chrono>
#include <cstdio>
#include <cstring>
#include <poll.h>
#include <string>
#include <string_view>
#include <vector>

#include "estimates/EstimateService.h"
#include "platform/dde/Dde.h"
#include "platform/gui/Clipboard.h"
#include "platform/gui/Messages.h"
#include "tools/ToolArguments.h"

namespace {

// Holds one DDE conversation as a client. main() connects, starts the advise link and then either
// watches or sends a single execute and waits for the answer that carries its own id. Answers
// reach callback() while messages are pumped; describe() decodes them by size and by small marker
// values, and show() prints them or holds them back. The globals join the callback to main():
// g_ownAnswer and g_disconnected end the waiting, and g_executeReturned controls the order of the
// output. The link has to be up before the request goes out, since the answer comes over it.
constexpr const char* kUsage =
    "usage: kezddeclient [--id N] [--mode M] [--vehicle CARID] [--path 0|1] [--raw HEX]\n"
    "                    [--watch] [--timeout SECONDS]\n"
    "Connects to Kez's estimate service (tried again until the timeout, 300 s unless given),\n"
    "starts the advise link, sends the request (the words id, mode, vehicle and, when given,\n"
    "path; or the bytes of --raw) and prints \"acknowledged\" or \"not processed\" when it\n"
    "returns, then each answer, starting \"request ID state S\". It ends after the answer to\n"
    "its own id (an end request, modes 1 and 3, when the execute returns): exit 0; when another\n"
    "request is not processed, at the timeout, without a server or when the server ends the\n"
    "conversation (\"disconnected\"): exit 1. --watch sends nothing and prints every answer\n"
    "until the timeout or the end of the conversation.\n";

std::vector<std::string> g_answers;  // printed once the execute returned
// True outside the execute, so answers are then printed at once. main() clears it just for the
// time of the transaction.
bool g_executeReturned = true;
std::int32_t g_ownId = 0;
bool g_ownAnswer = false;
bool g_disconnected = false;  // the server ended the conversation: no answer comes any more

std::string fieldText(const char* field) { return std::string(field, strnlen(field, 256)); }

template <class T>
T readAt(const std::vector<BYTE>& bytes, std::size_t offset)
{
    T value{};
    // Copying the bytes avoids reading through a misaligned pointer. The caller has to make sure
    // that offset plus sizeof(T) lies within the buffer.
    std::memcpy(&value, bytes.data() + offset, sizeof value);
    return value;
}

// An item number of 0 leaves the item column out, which is how describe() prints records of kind
// 2.
std::string describeLine(const kez::EWSDataRec2& r, int itemNumber)
{
    char line[1024];
    std::snprintf(line, sizeof line, "  class %d | %s | %g | %.2f | %.2f | %s%s",
                  r.lineClass, fieldText(r.itemType).c_str(), r.quantity, r.amount, r.extended,
                  fieldText(r.description).c_str(),
                  itemNumber ? (" | item " + std::to_string(itemNumber)).c_str() : "");
    return line;
}

// The answer in lines of text; an answer of no known form is shown by its size.
std::string describe(const std::vector<BYTE>& bytes)
{
    using namespace kez;
    // EWSStatus is the shortest form with a meaning. Shorter data has no id to read, so it can't
    // count as the answer to the request.
    if (bytes.size() < sizeof(EWSStatus))
        return "answer of " + std::to_string(bytes.size()) + " bytes\n";
    const auto id = readAt<std::int32_t>(bytes, 0);
    const auto state = readAt<std::int32_t>(bytes, 4);
    std::string out = "request " + std::to_string(id) + " state " + std::to_string(state) + "\n";
    // Decoding also ends the wait: an answer with this program's id sets the flag, and later
    // answers with other ids don't clear it.
    g_ownAnswer = g_ownAnswer || id == g_ownId;
    if (bytes.size() == sizeof(EWSStatus))
        return out;
    char line[1024];
    // Kind 1 is known by its size, a header plus a whole number of EWSDataRec. A newer answer
    // could have such a size by chance, so a 2 in the 16 bits at offset 8 rules kind 1 out.
    if (bytes.size() >= sizeof(EWSHeader) &&
        (bytes.size() - sizeof(EWSHeader)) % sizeof(EWSDataRec) == 0 &&
        readAt<std::int16_t>(bytes, 8) != 2) {
        const auto header = readAt<EWSHeader>(bytes, 0);
        std::snprintf(line, sizeof line,
                      "kind 1 customer \"%s\" labor rate %s totals %.2f %.2f %.2f %.2f %.2f "
                      "records %d\n",
                      fieldText(header.customer.texts.customerName).c_str(),
                      fieldText(header.customer.laborRate).c_str(), header.totals.labor,
                      header.totals.parts, header.totals.subTotal, header.totals.tax,
                      header.totals.total, header.recordCount);
        out += line;
        // The loop goes by the bytes received and not by recordCount, so a wrong count can't lead
        // it past the buffer.
        for (std::size_t at = sizeof header; at + sizeof(EWSDataRec) <= bytes.size();
             at += sizeof(EWSDataRec)) {
            const auto r = readAt<EWSDataRec>(bytes, at);
            std::snprintf(line, sizeof line, "  class %d | %s | %d | %.2f | %.2f | %s\n",
                          r.lineClass, fieldText(r.itemType).c_str(), r.quantity, r.amount,
                          r.extended, fieldText(r.description).c_str());
            out += line;
        }
        return out;
    }
    if (bytes.size() < sizeof(EWSHeader2))
        return out + "answer of " + std::to_string(bytes.size()) + " bytes\n";
    const auto header = readAt<EWSHeader2>(bytes, 0);
    // Kinds 2 and 3 share their header; a 16-bit 3 at the start of the first record tells them
    // apart. An answer without records is therefore shown as kind 2.
    const bool third = bytes.size() > sizeof header &&
                       readAt<std::int16_t>(bytes, sizeof header) == 3;
    std::snprintf(line, sizeof line,
                  "kind %d customer \"%s\" labor rate %s taxes %.2f %.2f totals %.2f %.2f %.2f "
                  "%.2f %.2f records %d\n",
                  third ? 3 : 2, fieldText(header.customer.texts.customerName).c_str(),
                  fieldText(header.customer.laborRate).c_str(), header.customer.partsTax,
                  header.customer.laborTax, header.totals.labor, header.totals.parts,
                  header.totals.subTotal, header.totals.tax, header.totals.total,
                  header.recordCount);
    out += line;
    const std::size_t size = third ? sizeof(EWSDataRec3) : sizeof(EWSDataRec2);
    for (std::size_t at = sizeof header; at + size <= bytes.size(); at += size) {
        // A record of kind 3 is read as an EWSDataRec2 with a 32-bit item number right behind it,
        // while the step to the next record is the full size of its own kind.
        const auto r = readAt<EWSDataRec2>(bytes, at);
        out += describeLine(r, third ? readAt<std::int32_t>(bytes, at + sizeof r) : 0) + "\n";
    }
    return out;
}

void show(const std::string& text)
{
    // Answers can arrive while the execute is still waiting. They are held back so that
    // "acknowledged" or "not processed" is printed before them.
    if (g_executeReturned) {
        std::fputs(text.c_str(), stdout);
        std::fflush(stdout);
    } else {
        g_answers.push_back(text);
    }
}

HDDEDATA callback(UINT type, UINT, HCONV, HSZ, HSZ, HDDEDATA data, DdeCallbackUlong,
                  DdeCallbackUlong)
{
    if (type == XTYP_ADVDATA) {
        DWORD size = 0;
        const BYTE* bytes = DdeAccessData(data, &size);
        // Data that can't be accessed becomes an empty buffer, which describe() reports as an
        // answer of 0 bytes.
        show(describe(bytes ? std::vector<BYTE>(bytes, bytes + size) : std::vector<BYTE>{}));
        return reinterpret_cast<HDDEDATA>(std::uintptr_t{DDE_FACK});
    }
    if (type == XTYP_DISCONNECT) {
        g_disconnected = true;
        show("disconnected\n");
    }
    return nullptr;
}

bool parseHex(std::string_view text, std::vector<BYTE>& out)
{
    // Two digits make a byte, so the count must be even, and the bound of 8192 digits allows a
    // request of 4096 bytes.
    if (text.size() % 2 != 0 || text.size() > 2 * 4096)
        return false;
    for (std::size_t i = 0; i < text.size(); i += 2) {
        unsigned value = 0;
        // sscanf alone would accept " 1" or "+1" as a number, so both characters are also tested
        // as hex digits. "0A1b" gives the bytes 0x0A and 0x1B.
        if (std::sscanf(std::string(text.substr(i, 2)).c_str(), "%2x", &value) != 1 ||
            !std::isxdigit(static_cast<unsigned char>(text[i])) ||
            !std::isxdigit(static_cast<unsigned char>(text[i + 1])))
            return false;
        out.push_back(static_cast<BYTE>(value));
    }
    return true;
}

using Clock = std::chrono::steady_clock;

long long millisecondsLeft(Clock::time_point deadline)
{
    // The result is negative once the deadline has passed, so callers compare it with 0 or clamp
    // it.
    return std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
}

// Pumps messages for at most the given time, which is what lets callback() run between
// transactions. It returns early on the own answer or a disconnect.
void runFor(int milliseconds)
{
    auto end = Clock::now() + std::chrono::milliseconds(milliseconds);
    while (Clock::now() < end && !g_ownAnswer && !g_disconnected) {
        platform::pumpMessages();
        // The pause of 5 ms keeps the loop from using a whole processor while no message is
        // waiting.
        if (platform::isIdle())
            ::poll(nullptr, 0, 5);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    using namespace kez::tools;
    if (wantsHelp(argc, argv))
        return printHelp(kUsage);
    // The order is that of the request: id, mode, vehicle, path. The array is sent as it lies in
    // memory.
    std::int32_t words[4] = {0, 0, 0, 0};
    bool pathGiven = false;
    bool watch = false;
    std::int32_t timeout = 300;
    std::vector<BYTE> raw;
    bool rawGiven = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        const bool hasValue = i + 1 < argc;
        auto number = [&](std::int32_t& value) { return hasValue && parseNumber(argv[++i], value); };
        // Each branch of the chain below stores its value and yields true when that failed, so one
        // usage error serves bad values, missing values and unknown options alike.
        if (arg == "--watch")
            watch = true;
        else if (arg == "--id" ? !number(words[0])
                 : arg == "--mode" ? !number(words[1])
                 : arg == "--vehicle" ? !number(words[2])
                 : arg == "--path" ? !(pathGiven = number(words[3]))
                 : arg == "--timeout" ? !(hasValue && parseNumber(argv[++i], timeout, 1, 86400))
                 : arg == "--raw" ? !(rawGiven = hasValue && parseHex(argv[++i], raw))
                 : true)
            return usageError(kUsage);
    }
    // A raw request carries its id in its first four bytes, and the answer is matched against
    // that. With fewer bytes the value of --id is used.
    g_ownId = rawGiven && raw.size() >= 4 ? [&] {
        std::int32_t id = 0;
        std::memcpy(&id, raw.data(), 4);
        return id;
    }() : words[0];

    // One deadline covers connecting, the execute and the wait for the answer, so a slow
    // connection leaves less time for the rest.
    const auto deadline = Clock::now() + std::chrono::seconds(timeout);
    DWORD instance = 0;
    if (DdeInitializeA(&instance, &callback, APPCMD_CLIENTONLY, 0) != DMLERR_NO_ERROR)
        return 1;
    HSZ service = DdeCreateStringHandleA(instance, "KIV", CP_WINANSI);
    HSZ topic = DdeCreateStringHandleA(instance, "ESTIMATESERVICE", CP_WINANSI);
    HSZ item = DdeCreateStringHandleA(instance, "ESTIMATE", CP_WINANSI);
    HCONV conversation = nullptr;
    while (!(conversation = DdeConnect(instance, service, topic, nullptr))) {
        if (millisecondsLeft(deadline) <= 0) {
            std::fprintf(stderr, "kezddeclient: no estimate service answered\n");
            return 1;
        }
        runFor(200);
    }
    // A failure here ends the program, because without the link no answer would arrive.
    if (!DdeClientTransaction(nullptr, 0, conversation, item, CF_TEXT, XTYP_ADVSTART, 10000,
                              nullptr)) {
        std::fprintf(stderr, "kezddeclient: the service refused the advise link\n");
        return 1;
    }
    if (watch) {
        // The wait is cut into slices of at most a second, and the last one is shortened to end at
        // the deadline.
        while (millisecondsLeft(deadline) > 0 && !g_disconnected)
            runFor(static_cast<int>(std::min<long long>(millisecondsLeft(deadline), 1000)));
        return g_disconnected ? 1 : 0;
    }
    std::vector<BYTE> request = raw;
    if (!rawGiven) {
        // The path word is sent only when --path was given: 12 bytes for three words, 16 for four.
        request.resize(pathGiven ? 16 : 12);
        std::memcpy(request.data(), words, request.size());
    }
    g_executeReturned = false;
    DWORD status = 0;
    // Connecting may have used up the time. A negative value cast to DWORD would become a wait of
    // weeks, -1 for example 4,294,967,295 ms, so at least 1 ms is passed.
    const long long left = std::max<long long>(millisecondsLeft(deadline), 1);
    HDDEDATA done = DdeClientTransaction(request.data(), static_cast<DWORD>(request.size()),
                                         conversation, nullptr, CF_TEXT, XTYP_EXECUTE,
                                         static_cast<DWORD>(left), &status);
    const UINT error = done ? DMLERR_NO_ERROR : DdeGetLastError(instance);
    g_executeReturned = true;
    if (done || error == DMLERR_NOTPROCESSED)
        std::printf("%s\n", done ? "acknowledged" : "not processed");
    for (const std::string& answer : g_answers)
        std::fputs(answer.c_str(), stdout);
    std::fflush(stdout);
    if (!done && error != DMLERR_NOTPROCESSED) {
        std::fprintf(stderr, "kezddeclient: the request got no answer (error 0x%x)\n", error);
        return 1;
    }
    // An end request's answer is its execute's; a request not processed gets no other.
    const bool endRequest = !rawGiven && (words[1] == 1 || words[1] == 3);
    if (endRequest || !done)
        return endRequest ? 0 : 1;
    // The answer may already have come during the execute, in which case the loop isn't entered.
    while (!g_ownAnswer && !g_disconnected && millisecondsLeft(deadline) > 0)
        runFor(static_cast<int>(std::min<long long>(millisecondsLeft(deadline), 1000)));
    DdeUninitialize(instance);
    if (!g_ownAnswer && g_disconnected)
        std::fprintf(stderr, "kezddeclient: the estimate service ended before answering\n");
    return g_ownAnswer ? 0 : 1;
}
