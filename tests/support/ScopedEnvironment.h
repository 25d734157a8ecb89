#pragma once
// An environment variable set for the length of a test: on destruction the variable is as it
// was (the earlier value back, or unset), whether or not the test passed.

#include <cstdlib>
#include <optional>
#include <string>

namespace kez::test {

class ScopedEnvironment {
public:
    ScopedEnvironment(std::string name, const std::string& value) : name_(std::move(name))
    {
        if (const char* saved = std::getenv(name_.c_str()))
            previous_ = saved;
        ::setenv(name_.c_str(), value.c_str(), 1);
    }
    ~ScopedEnvironment()
    {
        if (previous_)
            ::setenv(name_.c_str(), previous_->c_str(), 1);
        else
            ::unsetenv(name_.c_str());
    }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    std::string name_;
    std::optional<std::string> previous_;
};

}  // namespace kez::test
