/*
 * Wraps a cairo region, which each Region object owns alone, and does set arithmetic on it. RECTs
 * come in through toCairo, which turns edges into origin and size, and go out through fromCairo;
 * right and bottom edges lie outside the area. The two-region operations change the left-hand
 * object in place. A region that has been moved from by construction holds a null handle and
 * should only be destroyed or assigned to.
 */
#include "platform/gdi/Region.h"

#include <cairo.h>
#include <utility>

namespace platform::gui {

namespace {

cairo_rectangle_int_t toCairo(const RECT& r)
{
    int width = r.right - r.left;
    int height = r.bottom - r.top;
    // Empty and inverted rectangles both become zero size, so callers need test only the width. A
    // RECT of 10, 10, 5, 20 has width -5 and ends up here.
    if (width <= 0 || height <= 0)
        return {0, 0, 0, 0};
    return {static_cast<int>(r.left), static_cast<int>(r.top), width, height};
}

RECT fromCairo(const cairo_rectangle_int_t& r)
{
    return {r.x, r.y, r.x + r.width, r.y + r.height};
}

}  // namespace

Region::Region() : region_(cairo_region_create()) {}

Region::Region(const RECT& rect)
{
    auto r = toCairo(rect);
    // A rectangle without area still gets a real, empty region, so the other methods have a handle
    // to work on.
    region_ = r.width > 0 ? cairo_region_create_rectangle(&r) : cairo_region_create();
}

Region::Region(const Region& other) : region_(cairo_region_copy(other.region_)) {}

Region& Region::operator=(const Region& other)
{
    // Without this test, self-assignment would destroy the region and then copy from it.
    if (this != &other) {
        cairo_region_destroy(region_);
        region_ = cairo_region_copy(other.region_);
    }
    return *this;
}

Region::Region(Region&& other) noexcept : region_(std::exchange(other.region_, nullptr)) {}

Region& Region::operator=(Region&& other) noexcept
{
    // The swap hands the old region to the other object, whose destructor frees it.
    std::swap(region_, other.region_);
    return *this;
}

Region::~Region()
{
    // The handle is null after the move constructor has taken it.
    if (region_)
        cairo_region_destroy(region_);
}

bool Region::empty() const { return cairo_region_is_empty(region_); }

RECT Region::extents() const
{
    cairo_rectangle_int_t r;
    cairo_region_get_extents(region_, &r);
    return fromCairo(r);
}

std::vector<RECT> Region::rects() const
{
    int n = cairo_region_num_rectangles(region_);
    std::vector<RECT> out;
    // pixman keeps the rectangles disjoint, ordered from top to bottom and then from left to
    // right.
    out.reserve(n);
    for (int i = 0; i < n; ++i) {
        cairo_rectangle_int_t r;
        cairo_region_get_rectangle(region_, i, &r);
        out.push_back(fromCairo(r));
    }
    return out;
}

bool Region::contains(POINT pt) const
{
    return cairo_region_contains_point(region_, pt.x, pt.y);
}

bool Region::intersects(const RECT& rect) const
{
    auto r = toCairo(rect);
    // Both full and partial cover count as a hit; an empty rectangle hits nothing.
    return r.width > 0 && cairo_region_contains_rectangle(region_, &r) != CAIRO_REGION_OVERLAP_OUT;
}

bool Region::operator==(const Region& other) const
{
    return cairo_region_equal(region_, other.region_);
}

void Region::clear()
{
    cairo_region_destroy(region_);
    region_ = cairo_region_create();
}

void Region::unite(const Region& other) { cairo_region_union(region_, other.region_); }

void Region::unite(const RECT& rect)
{
    auto r = toCairo(rect);
    if (r.width > 0)
        cairo_region_union_rectangle(region_, &r);
}

void Region::intersect(const Region& other) { cairo_region_intersect(region_, other.region_); }

void Region::intersect(const RECT& rect)
{
    auto r = toCairo(rect);
    // No width test here, unlike in unite and subtract: intersecting with an empty rectangle has
    // to leave the region empty, whereas adding or removing one changes nothing.
    cairo_region_intersect_rectangle(region_, &r);
}

void Region::subtract(const Region& other) { cairo_region_subtract(region_, other.region_); }

void Region::subtract(const RECT& rect)
{
    auto r = toCairo(rect);
    if (r.width > 0)
        cairo_region_subtract_rectangle(region_, &r);
}

void Region::exclusiveOr(const Region& other) { cairo_region_xor(region_, other.region_); }

void Region::offset(int dx, int dy) { cairo_region_translate(region_, dx, dy); }

}  // namespace platform::gui
