#include "data/KezException.h"

#include <cstdio>

#include "platform/os/MessageBox.h"

namespace kez {

namespace {
constexpr size_t kMaxText = 2047;
}  // namespace

long long MessageArg::number() const
{
    if (auto* n = std::get_if<long long>(&value_))
        return *n;
    return 0;
}

std::string MessageArg::text() const
{
    if (auto* s = std::get_if<std::string>(&value_))
        return *s;
    return std::to_string(std::get<long long>(value_));
}

std::string formatMessage(std::string_view format, const std::vector<MessageArg>& args)
{
    std::string out;
    size_t next = 0;
    for (size_t i = 0; i < format.size(); ++i) {
        char c = format[i];
        if (c != '%') {
            out += c;
            continue;
        }
        size_t start = i++;
        if (i < format.size() && format[i] == '%') {
            out += '%';
            continue;
        }
        // flags, width, precision, length
        while (i < format.size() && std::string_view("-+ #0").find(format[i]) != std::string_view::npos)
            ++i;
        while (i < format.size() && (std::isdigit(static_cast<unsigned char>(format[i])) || format[i] == '.'))
            ++i;
        while (i < format.size() && (format[i] == 'l' || format[i] == 'h'))
            ++i;
        if (i >= format.size())
            break;
        char conversion = format[i];
        std::string spec(format.substr(start, i - start));
        // Drop length modifiers: the value is passed at a fixed width below.
        std::erase_if(spec, [](char ch) { return ch == 'l' || ch == 'h'; });
        const MessageArg* arg = next < args.size() ? &args[next] : nullptr;
        ++next;
        char buffer[512];
        switch (conversion) {
        case 'd':
        case 'i':
            std::snprintf(buffer, sizeof buffer, (spec + "lld").c_str(), arg ? arg->number() : 0LL);
            break;
        case 'u':
        case 'x':
        case 'X':
        case 'o': {
            // Numbers are shown at the 32-bit width of the program's integers.
            auto value = static_cast<unsigned long long>(
                static_cast<std::uint32_t>(arg ? arg->number() : 0));
            std::snprintf(buffer, sizeof buffer, (spec + "ll" + conversion).c_str(), value);
            break;
        }
        case 'c':
            std::snprintf(buffer, sizeof buffer, (spec + "c").c_str(),
                          static_cast<int>(arg ? arg->number() : 0));
            break;
        case 's':
            std::snprintf(buffer, sizeof buffer, (spec + "s").c_str(),
                          arg ? arg->text().c_str() : "");
            break;
        default:
            std::snprintf(buffer, sizeof buffer, "%s", std::string(format.substr(start, i - start + 1)).c_str());
            --next;
            break;
        }
        out += buffer;
    }
    return out;
}

void KezException::format(MessageCode code, const std::vector<MessageArg>& args)
{
    helpId_ = 0;
    std::string pattern;
    std::int32_t help = 0;
    if (lookupMessage(code, pattern, help))
        helpId_ = help;
    text_ = formatMessage(pattern, args);
    if (text_.size() > kMaxText)
        text_.resize(kMaxText);
    if (text_.empty()) {
        // Codes without a text still say what failed.
        std::string component;
        std::int32_t unused = 0;
        lookupMessage(kindCode(), component, unused);
        text_ = component + " error #" + std::to_string(toInt(code)) + ".";
    }
}

int KezException::report() const
{
    if (code_ == MessageCode::DiscChanged)
        return 0;
    return platform::showMessageBox(nullptr, text_, "", MB_OK | MB_ICONERROR | MB_HELP,
                                    static_cast<DWORD>(helpId_));
}

}  // namespace kez
