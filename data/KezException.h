#pragma once
// The program's exception family. Every failure inside Kez is thrown as a KezException subclass
// built from a message-table code and printf-style arguments; the text and help id come from
// the message table (MessageTable.h).

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace kez {

// One argument of a message text: a number for %d/%ld/%x, a text for %s.
class MessageArg {
public:
    template <class T>
        requires std::is_integral_v<T> || std::is_enum_v<T>
    MessageArg(T value) : value_(static_cast<long long>(value)) {}
    MessageArg(const char* text) : value_(std::string(text ? text : "")) {}
    MessageArg(std::string_view text) : value_(std::string(text)) {}
    MessageArg(const std::string& text) : value_(text) {}

    bool isText() const { return std::holds_alternative<std::string>(value_); }
    long long number() const;
    std::string text() const;

private:
    std::variant<long long, std::string> value_;
};

// Formats a message text with printf conversions (%d, %ld, %u, %x, %c, %s, %% with flags, width
// and precision). The conversion decides how an argument is shown, so a mismatched or missing
// argument shows as 0 or an empty text instead of undefined behaviour.
std::string formatMessage(std::string_view format, const std::vector<MessageArg>& args);

class KezException {
public:
    explicit KezException(int code) : code_(code) {}
    virtual ~KezException() = default;
    KezException(const KezException&) = default;
    KezException& operator=(const KezException&) = default;

    // The layer that failed (0 data base ... 10 data stream).
    virtual int category() const = 0;
    // The message-table code whose text names the failing component (1000 to 1010).
    virtual int kindCode() const = 0;

    int code() const { return code_; }
    const std::string& text() const { return text_; }
    std::int32_t helpId() const { return helpId_; }

    // Looks the code up and formats its text; the help id becomes the row's (0 without a row).
    void format(int code, const std::vector<MessageArg>& args);

    // Shows the text in an error box with a Help button and returns the box's answer. Code 2019
    // (the data disc was changed) is never shown and answers 0.
    int report() const;

private:
    int code_;
    std::string text_;
    std::int32_t helpId_ = 0;
};

#define KEZ_DECLARE_EXCEPTION(Name, Category, Kind)                                          \
    class Name : public KezException {                                                     \
    public:                                                                                \
        template <class... Args>                                                           \
        explicit Name(int code, Args&&... args) : KezException(code)                       \
        {                                                                                  \
            format(code, {MessageArg(std::forward<Args>(args))...});                       \
        }                                                                                  \
        int category() const override { return Category; }                                \
        int kindCode() const override { return Kind; }                                     \
    }

KEZ_DECLARE_EXCEPTION(KezDbException, 0, 1002);
KEZ_DECLARE_EXCEPTION(PrinterException, 1, 1001);
KEZ_DECLARE_EXCEPTION(CommandStringException, 2, 1000);
KEZ_DECLARE_EXCEPTION(FileException, 3, 1003);
KEZ_DECLARE_EXCEPTION(DecompException, 4, 1004);
KEZ_DECLARE_EXCEPTION(ImageException, 5, 1005);
KEZ_DECLARE_EXCEPTION(DeviceException, 6, 1006);
KEZ_DECLARE_EXCEPTION(ConnectException, 7, 1007);
KEZ_DECLARE_EXCEPTION(TableException, 9, 1009);
KEZ_DECLARE_EXCEPTION(DataStreamException, 10, 1010);

#undef KEZ_DECLARE_EXCEPTION

}  // namespace kez
