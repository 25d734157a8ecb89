#pragma once
// The program's exception family. Every failure inside Kez is thrown as a KezException subclass
// built from a message-table code and printf-style arguments; the text and help id come from
// the message table (MessageTable.h). what() answers the text, so a program's main can catch
// std::exception for this family and for the plain error records (PlainError.h) alike.

#include <cstdint>
#include <exception>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "data/MessageTable.h"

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

class KezException : public std::exception {
public:
    explicit KezException(MessageCode code) : code_(code) {}
    ~KezException() override = default;
    KezException(const KezException&) = default;
    KezException& operator=(const KezException&) = default;

    // The layer that failed (0 data base ... 10 data stream).
    virtual int category() const = 0;
    // The message-table code whose text names the failing component.
    virtual MessageCode kindCode() const = 0;

    MessageCode code() const { return code_; }
    const std::string& text() const { return text_; }
    std::int32_t helpId() const { return helpId_; }
    const char* what() const noexcept override { return text_.c_str(); }

    // Looks the code up and formats its text; the help id becomes the row's (0 without a row).
    void format(MessageCode code, const std::vector<MessageArg>& args);

    // Shows the text in an error box with a Help button and returns the box's answer.
    // DiscChanged is never shown and answers 0.
    int report() const;

private:
    MessageCode code_;
    std::string text_;
    std::int32_t helpId_ = 0;
};

#define KEZ_DECLARE_EXCEPTION(Name, Category, Kind)                                          \
    class Name : public KezException {                                                     \
    public:                                                                                \
        template <class... Args>                                                           \
        explicit Name(MessageCode code, Args&&... args) : KezException(code)               \
        {                                                                                  \
            format(code, {MessageArg(std::forward<Args>(args))...});                       \
        }                                                                                  \
        int category() const override { return Category; }                                \
        MessageCode kindCode() const override { return MessageCode::Kind; }                \
    }

KEZ_DECLARE_EXCEPTION(KezDbException, 0, KezDbKind);
KEZ_DECLARE_EXCEPTION(PrinterException, 1, PrinterKind);
KEZ_DECLARE_EXCEPTION(CommandStringException, 2, CommandStringKind);
KEZ_DECLARE_EXCEPTION(FileException, 3, FilePtrKind);
KEZ_DECLARE_EXCEPTION(DecompException, 4, DecompressionKind);
KEZ_DECLARE_EXCEPTION(ImageException, 5, ImageKind);
KEZ_DECLARE_EXCEPTION(DeviceException, 6, DeviceKind);
KEZ_DECLARE_EXCEPTION(ConnectException, 7, ConnectionKind);
KEZ_DECLARE_EXCEPTION(TableException, 9, TableKind);
KEZ_DECLARE_EXCEPTION(DataStreamException, 10, DataStreamKind);

#undef KEZ_DECLARE_EXCEPTION

}  // namespace kez
