/*
 * Copies a bitmap resource into memory, checks that it is complete, and draws it with a palette
 * made from its own colour table. The constructor loads the bitmap and builds the palette, which
 * the destructor deletes. Painting and palette changes use both afterwards without going back to
 * the resource. Placement and palette handling act only while Home is the current feature.
 */
#include "shell/pages/ADib.h"

#include <cstring>

#include "platform/framework/WinApp.h"
#include "platform/gui/Dib.h"
#include "platform/gui/SystemMetrics.h"
#include "platform/resources/Modules.h"
#include "shell/features/Feature.h"
#include "shell/features/GuiView.h"
#include "shell/services/AppServices.h"
#include "shell/services/FeatureStack.h"
#include "shell/services/PaneViews.h"
#include "shell/services/ProgramSession.h"

namespace kez {

namespace {

constexpr WORD kPaletteVersion = 0x300;
constexpr int kWideScreen = 1024;

bool homeIsCurrent()
{
    FeatureStack* features = featureStack();
    Feature* feature = features ? features->currentFeature() : nullptr;
    return feature && feature->type() == kHomeFeature;
}

}  // namespace

// Accepts only uncompressed bitmaps with at least a BITMAPINFOHEADER, because createPalette and
// the drawing call read the block as a BITMAPINFO.
std::optional<DibResource> loadDibResource(HINSTANCE module, const std::string& name)
{
    auto bytes = platform::ResourceModules::find(module, platform::ResourceId::fromArgument(RT_BITMAP),
                                                  platform::ResourceId(name));
    if (!bytes)
        return std::nullopt;
    auto layout = platform::gui::readDibLayout(bytes->data(), bytes->size(), DIB_RGB_COLORS);
    if (!layout || layout->headerSize < sizeof(BITMAPINFOHEADER) || layout->compression != BI_RGB)
        return std::nullopt;
    int bitCount = layout->bitCount;
    if (bitCount != 1 && bitCount != 4 && bitCount != 8)
        return std::nullopt;
    // Guards the copy against a truncated resource. A 4-bit picture of 100 by 50 pixels with 16
    // colours and a 40-byte header needs 40 + 64 + 50 rows of 52 bytes, 2704 bytes in all; bytes
    // beyond the total are not copied.
    size_t total = layout->bitsOffset() + layout->imageSize();
    if (total > bytes->size())
        return std::nullopt;
    DibResource dib;
    dib.width = layout->width;
    dib.height = layout->height;
    dib.colors = layout->colors;
    dib.bitsOffset = layout->bitsOffset();
    dib.block.assign(bytes->begin(), bytes->begin() + static_cast<std::ptrdiff_t>(total));
    return dib;
}

HPALETTE DibResource::createPalette() const
{
    if (colors <= 0)
        return nullptr;
    std::vector<std::uint8_t> storage(sizeof(LOGPALETTE) + sizeof(PALETTEENTRY) * static_cast<size_t>(colors));
    auto* palette = reinterpret_cast<LOGPALETTE*>(storage.data());
    palette->palVersion = kPaletteVersion;
    palette->palNumEntries = static_cast<WORD>(colors);
    const RGBQUAD* table = info()->bmiColors;
    // Copied field by field because RGBQUAD stores blue first and PALETTEENTRY red first.
    for (int i = 0; i < colors; ++i) {
        PALETTEENTRY& e = palette->palPalEntry[i];
        e.peRed = table[i].rgbRed;
        e.peGreen = table[i].rgbGreen;
        e.peBlue = table[i].rgbBlue;
        e.peFlags = 0;
    }
    return CreatePalette(palette);
}

BEGIN_MESSAGE_MAP(ADib, GuiControl)
    ON_WM_PAINT()
    ON_WM_PALETTECHANGED()
END_MESSAGE_MAP()

ADib::ADib(const RECT& rect, const std::string& bitmapName) : GuiControl(rect, kNoControlId)
{
    style_ = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS;
    dib_ = loadDibResource(AfxGetResourceHandle(), bitmapName);
    if (!dib_) {
        // Nothing to draw: a visible control would leave its square of window ground over the
        // page.
        style_ &= ~WS_VISIBLE;
        return;
    }
    palette_ = dib_->createPalette();
    // Only the left and top of the given rectangle count; the bitmap sets the size.
    rect_.right = rect_.left + dib_->width;
    rect_.bottom = rect_.top + dib_->height;
}

ADib::~ADib()
{
    if (palette_)
        DeleteObject(palette_);
}

void ADib::OnPaint()
{
    // Created before the test for a picture, because it validates the window; otherwise Windows
    // would keep sending paint messages.
    CPaintDC dc(this);
    if (!dib_)
        return;
    // TRUE selects it as a background palette, so painting does not take the system palette over.
    HPALETTE old = palette_ ? SelectPalette(dc, palette_, TRUE) : nullptr;
    if (palette_)
        RealizePalette(dc);
    SetDIBitsToDevice(dc, 0, 0, static_cast<DWORD>(dib_->width), static_cast<DWORD>(dib_->height),
                      0, 0, 0, static_cast<UINT>(dib_->height), dib_->bits(), dib_->info(),
                      DIB_RGB_COLORS);
    if (palette_)
        SelectPalette(dc, old, TRUE);
}

void ADib::parentResized(int, int)
{
    if (!homeIsCurrent() || !m_hWnd)
        return;
    GuiView* view = paneViews()->activeView();
    if (!view || !view->m_hWnd)
        return;
    CRect client;
    view->GetClientRect(&client);
    // The screen width picks the size, not the view. On a wide screen a client area of 1200 by 800
    // gives left 200 and top 133; a view smaller than the picture gives negative values, which cut
    // off its left or top.
    SIZE picture = GetSystemMetrics(SM_CXSCREEN) >= kWideScreen ? kWidePicture : kNarrowPicture;
    RECT placed{client.right - picture.cx, client.bottom - picture.cy, client.right, client.bottom};
    if (auto* home = dynamic_cast<GuiControl*>(programSession()->homePicture()))
        home->setRect(placed);
    // Moves this window only; SWP_NOSIZE makes the two zeros ignored.
    SetWindowPos(nullptr, placed.left, placed.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}

void ADib::paletteChanged(CWnd* changer)
{
    // Realizing a palette can itself send a palette change, so one caused by this control is
    // ignored to avoid answering itself endlessly.
    if (!homeIsCurrent() || changer == this || !m_hWnd || !palette_)
        return;
    CClientDC dc(this);
    HPALETTE old = SelectPalette(dc, palette_, FALSE);
    // A result other than 0 means that colours were mapped anew, so the picture has to be drawn
    // again.
    if (RealizePalette(dc) != 0)
        InvalidateRect(nullptr, FALSE);
    SelectPalette(dc, old, FALSE);
}

}  // namespace kez
