#pragma once
// A string-table entry for the length of a test: registered on construction, and on destruction
// the table is as it was (the earlier text back, or no entry), whether or not the test passed.

#include <optional>
#include <string>

#include "platform/os/StringTable.h"

namespace kez::test {

class ScopedString {
public:
    ScopedString(UINT id, std::string text) : id_(id)
    {
        if (platform::StringTable::contains(id))
            previous_ = platform::StringTable::text(id);
        platform::StringTable::add(id, std::move(text));
    }
    ~ScopedString()
    {
        if (previous_)
            platform::StringTable::add(id_, *previous_);
        else
            platform::StringTable::remove(id_);
    }
    ScopedString(const ScopedString&) = delete;
    ScopedString& operator=(const ScopedString&) = delete;

private:
    UINT id_;
    std::optional<std::string> previous_;
};

}  // namespace kez::test
