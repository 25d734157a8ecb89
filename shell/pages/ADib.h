#pragma once
// A bitmap of the resource library shown at its own size with its own palette: the Home
// page's picture. The bitmap is copied out of the resource (header, colour table and rows in
// one block), so it outlives the library's pack.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "shell/owncontrols/GuiControl.h"

namespace kez {

// A device-independent bitmap of 1, 4 or 8 bits per pixel copied from a resource.
struct DibResource {
    int width = 0;
    int height = 0;
    int colors = 0;               // entries of the colour table
    std::vector<std::uint8_t> block;  // header, colour table, rows
    size_t bitsOffset = 0;        // where the rows start in the block

    const BITMAPINFO* info() const { return reinterpret_cast<const BITMAPINFO*>(block.data()); }
    const std::uint8_t* bits() const { return block.data() + bitsOffset; }
    // A logical palette of the colour table (null without colours); the caller deletes it.
    HPALETTE createPalette() const;
};

// The named bitmap resource of a module; nullopt when it is missing, malformed or of another
// depth than 1, 4 or 8 bits per pixel.
std::optional<DibResource> loadDibResource(HINSTANCE module, const std::string& name);

class ADib : public GuiControl {
public:
    // Sizes for the picture at the bottom right of a Home view: the wide one on screens 1024
    // pixels wide or more.
    static constexpr SIZE kWidePicture{1000, 667};
    static constexpr SIZE kNarrowPicture{776, 518};

    // Loads the bitmap from the resource library and takes its size; a missing bitmap leaves
    // the control without a picture, and hidden.
    ADib(const RECT& rect, const std::string& bitmapName);
    ~ADib() override;

    // Places the picture at the bottom right of the current view while Home is the current
    // feature; the sizes given are not used.
    void parentResized(int width, int height) override;
    // The main window's palette changed (by `changer`).
    void paletteChanged(CWnd* changer);
    bool hasPicture() const { return dib_.has_value(); }

protected:
    void OnPaint() override;
    // The main window passes the system's palette changes on.
    void OnPaletteChanged(CWnd* changer) override { paletteChanged(changer); }
    DECLARE_MESSAGE_MAP()

private:
    HPALETTE palette_ = nullptr;
    std::optional<DibResource> dib_;
};

}  // namespace kez
