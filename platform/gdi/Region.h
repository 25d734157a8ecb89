#pragma once
// A set of pixels made of rectangles (a pixman region through cairo): update regions of windows,
// clipping of device contexts, and the HRGN objects of GDI.

#include <vector>

#include "platform/gdi/GuiTypes.h"

typedef struct _cairo_region cairo_region_t;

namespace platform::gui {

class Region {
public:
    Region();
    explicit Region(const RECT& rect);
    Region(const Region& other);
    Region& operator=(const Region& other);
    Region(Region&& other) noexcept;
    Region& operator=(Region&& other) noexcept;
    ~Region();

    bool empty() const;
    RECT extents() const;
    std::vector<RECT> rects() const;
    bool contains(POINT pt) const;
    bool intersects(const RECT& rect) const;
    bool operator==(const Region& other) const;

    void clear();
    void unite(const Region& other);
    void unite(const RECT& rect);
    void intersect(const Region& other);
    void intersect(const RECT& rect);
    void subtract(const Region& other);
    void subtract(const RECT& rect);
    void exclusiveOr(const Region& other);
    void offset(int dx, int dy);

    cairo_region_t* raw() const { return region_; }

private:
    cairo_region_t* region_;
};

}  // namespace platform::gui
