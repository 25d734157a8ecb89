#pragma once
// The plain error records of the vehicle file, the vehicle history and the parts archive
// (FileErr here, CarDbErr in Car.h, ArchFileErr in ArchFile.h). They stand beside the KezException
// family: thrown by value and caught by type where they are used. Both families derive from
// std::exception, whose what() answers the text, so a program's main catches one type.

#include <exception>
#include <string>

namespace kez {

class PlainError : public std::exception {
public:
    // The record's message text.
    virtual std::string text() const = 0;
    const char* what() const noexcept override;

private:
    mutable std::string what_;
};

// A failure of a CarFilePtr: "Error <step> <path>", at most 1023 characters.
class FileErr : public PlainError {
public:
    explicit FileErr(std::string text);
    std::string text() const override { return text_; }

private:
    std::string text_;
};

}  // namespace kez
