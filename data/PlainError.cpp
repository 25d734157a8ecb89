#include "data/PlainError.h"

namespace kez {

namespace {
constexpr size_t kMaxFileErrText = 1023;
}

const char* PlainError::what() const noexcept
{
    try {
        what_ = text();
    } catch (...) {
        what_.clear();
    }
    return what_.c_str();
}

FileErr::FileErr(std::string text) : text_(std::move(text))
{
    if (text_.size() > kMaxFileErrText)
        text_.resize(kMaxFileErrText);
}

}  // namespace kez
