#pragma once
// What the browser benchmarks share: every picture of a page one grey 64 x 48 picture, and a
// screen of 800 x 600 pixels the first screen of a layout is painted on.

#include <memory>
#include <string>

#include "platform/browser/DocumentLayout.h"
#include "platform/gdi/Gdi.h"
#include "platform/gui/Window.h"

namespace bench {

inline constexpr int kWidth = 800;
inline constexpr int kHeight = 600;

class Pictures : public platform::browser::PageResources {
public:
    std::shared_ptr<const platform::browser::Picture> picture(const std::string&) override
    {
        return picture_;
    }
    void requestPicture(const std::string&) override {}
    std::string styleSheet(const std::string&) override { return {}; }

private:
    std::shared_ptr<const platform::browser::Picture> picture_ = [] {
        auto p = std::make_shared<platform::browser::Picture>();
        p->width = 64;
        p->height = 48;
        p->pixels.assign(64 * 48, 0xFF808080);
        return p;
    }();
};

struct Canvas {
    HDC dc;
    Canvas()
    {
        HDC screen = GetDC(nullptr);
        dc = CreateCompatibleDC(screen);
        SelectObject(dc, CreateCompatibleBitmap(screen, kWidth, kHeight));
        ReleaseDC(nullptr, screen);
    }
    void paint(platform::browser::DocumentLayout& layout)
    {
        RECT all{0, 0, kWidth, kHeight};
        HBRUSH canvas = CreateSolidBrush(layout.canvasColour());
        FillRect(dc, &all, canvas);
        DeleteObject(canvas);
        layout.paint(platform::browser::PaintTarget{dc}, all);
    }
};

}  // namespace bench
