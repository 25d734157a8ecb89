#pragma once
// The message table compiled into the program: estimate labels (100-122), names of failing
// components (1000-1011) and error texts (2000-2036).

#include <cstdint>
#include <string>

namespace kez {

// The maker's customer-service telephone number that several messages end with.
inline constexpr const char* kCustomerServicePhone = "1-800-555-0142";

struct MessageRow {
    std::int32_t code;
    std::int32_t helpId;
    const char* text;  // null: the row has no text
};

// Finds a code's row; false when there is none (the end row, 2036, is never found).
bool lookupMessage(int code, std::string& text, std::int32_t& helpId);

}  // namespace kez
