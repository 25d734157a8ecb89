#pragma once
// Where laid-out text is measured: the screen's or the printer's device context once the window
// system provides them. FixedMetricsContext measures every character alike.

#include <string>

namespace kez {

class OutputContext {
public:
    virtual ~OutputContext() = default;
    // The width of the text in the context's units.
    virtual int measureText(const std::string& text) = 0;
};

class FixedMetricsContext : public OutputContext {
public:
    explicit FixedMetricsContext(int characterWidth = 8) : characterWidth_(characterWidth) {}
    int measureText(const std::string& text) override
    {
        return static_cast<int>(text.size()) * characterWidth_;
    }

private:
    int characterWidth_;
};

}  // namespace kez
