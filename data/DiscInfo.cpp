#include "data/DiscInfo.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <mutex>
#include <optional>
#include <utility>

#include "data/DataHost.h"
#include "data/Device.h"
#include "data/KezException.h"
#include "data/MessageTable.h"
#include "platform/os/MessageBox.h"
#include "platform/os/Paths.h"
#include "platform/os/StringTable.h"
#include "settings/ProfileFunctions.h"
#include "resources/data/DataResources.h"

namespace kez {

namespace {

constexpr UINT kDiscTooNewText = IDS_DISC_TOO_NEW;
constexpr DWORD kDiscTooNewHelp = IDH_DISC_TOO_NEW;
constexpr int kDiscTooNewExitCode = 1;
constexpr size_t kMaxDateLine = 255;
constexpr long kLargestDateField = 1000000;

// The next line of the text: what stands before its first carriage return, after which the
// character that follows (the line feed) is skipped too. Without a carriage return the line is
// empty and the text loses its first character.
std::string_view nextLine(std::string_view& text)
{
    size_t end = text.find('\r');
    if (end == std::string_view::npos) {
        text.remove_prefix(std::min<size_t>(1, text.size()));
        return {};
    }
    std::string_view line = text.substr(0, end);
    text.remove_prefix(std::min(end + 2, text.size()));
    return line;
}

// The decimal number at the start of the text in the manner of atoi (leading white space, a sign,
// digits up to the first other character; none gives 0), held to a size no date needs.
int leadingNumber(std::string_view text)
{
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    bool negative = i < text.size() && text[i] == '-';
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        ++i;
    long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        value = std::min(value * 10 + (text[i] - '0'), kLargestDateField);
    return static_cast<int>(negative ? -value : value);
}

// The marker file's text, at most kMaxMarkerSize bytes of it; nothing when it cannot be opened.
std::optional<std::string> readMarker(DOSDevice& device, const std::string& name)
{
    std::FILE* file = platform::openFile(device.joinPath(name), "rb");
    if (!file)
        return std::nullopt;
    std::string text(DiscInfo::kMaxMarkerSize, '\0');
    text.resize(std::fread(text.data(), 1, text.size(), file));
    std::fclose(file);
    return text;
}

}  // namespace

std::tm parseDate(std::string_view text)
{
    text = text.substr(0, kMaxDateLine);
    std::tm date{};
    date.tm_mon = leadingNumber(text) - 1;
    size_t slash = text.find('/');
    if (slash != std::string_view::npos) {
        std::string_view rest = text.substr(slash + 1);
        date.tm_mday = leadingNumber(rest);
        size_t second = rest.find('/');
        if (second != std::string_view::npos)
            date.tm_year = leadingNumber(rest.substr(second + 1)) - 1900;
    }
    return date;
}

void registerDeviceTexts()
{
    static std::once_flag once;
    std::call_once(once, [] {
        const std::pair<UINT, std::string> texts[] = {
            {IDS_INSERT_DATA_DISC, "Please insert the Brimolt data disc"},
            {IDS_DISC_TOO_NEW, std::string("This data disc is newer than your Brimolt program.  Please "
                                "install the program update that came with the disc, or call "
                                "customer service at ") +
                        kCustomerServicePhone + "."},
        };
        for (const auto& [id, text] : texts)
            if (!platform::StringTable::contains(id))
                platform::StringTable::add(id, text);
    });
}

std::unique_ptr<DiscInfo> DiscInfo::read(DOSDevice& device, const std::string& markerName)
{
    WaitCursor wait;
    auto info = std::make_unique<DiscInfo>();
    std::optional<std::string> text = readMarker(device, markerName);
    if (!text) {
        size_t last = markerName.rfind('\\');
        if (last == std::string::npos)
            return info;
        std::string atRoot = markerName.substr(last);
        text = readMarker(device, atRoot);
        if (!text)
            throw DeviceException(MessageCode::DeviceError, "Opening discInfo", atRoot);
    }
    parse(*text, *info);
    return info;
}

void DiscInfo::parse(std::string_view text, DiscInfo& info)
{
    info.name_ = nextLine(text);
    info.second_ = nextLine(text);
    info.third_ = nextLine(text);
    info.releaseDate_ = parseDate(nextLine(text));
    info.fifth_ = nextLine(text);
    info.checkRelease();
}

void DiscInfo::checkRelease() const
{
    if (!getProfileString("Options", "IN_HOUSE", "").empty())
        return;
    std::optional<ReleaseDate> program = dataHost().releaseDate();
    if (!program)
        return;
    // The months as stored: the program's 1 to 12, the disc's 0 to 11, so a disc of the month
    // after the program's release month still passes.
    const int discYear = releaseDate_.tm_year + 1900;
    if (program->year > discYear ||
        (program->year == discYear && program->month >= releaseDate_.tm_mon))
        return;
    registerDeviceTexts();
    platform::showMessageBox(nullptr, platform::StringTable::text(kDiscTooNewText), "",
                             MB_OK | MB_ICONERROR | MB_HELP, kDiscTooNewHelp);
    dataHost().endProgram(kDiscTooNewExitCode);
}

}  // namespace kez
