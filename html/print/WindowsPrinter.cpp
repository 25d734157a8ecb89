/*
 * Prints on a Windows printer device context in two ways: queued commands, drawn a few per idle
 * pass, and rich-edit texts, printed whole at once. runQueue takes commands from the base class's
 * queue, opens a document and a page when a command needs them, and hands the command to
 * runCommand. An image piece is drawn band by band through drawPieceBand and drawRows; the
 * figure's rowsDone and the shared source rectangle carry its progress from one pass to the next.
 * Both ways share dc_, fonts_ and the page and document states, so open must have succeeded before
 * anything is drawn.
 */
#include "html/print/WindowsPrinter.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

#include "data/KezException.h"
#include "html/print/PrinterElements.h"
#include "html/print/PrinterManager.h"
#include "images/dbimage/PieceBitmap.h"
#include "pages/gdi/GdiFont.h"
#include "platform/gdi/Print.h"
#include "platform/gui/PrintDialog.h"
#include "platform/gui/RichEdit.h"
#include "platform/os/LastError.h"
#include "settings/ProfileFunctions.h"

namespace kez {

namespace {

constexpr const char* kSection = "Printer";
constexpr const char* kProgramShortName = "KEZ";
// Bilevel pieces are decoded and drawn this many rows at a time.
constexpr int kBandRows = 100;
// A band whose bitmap cannot be made is halved down to this many rows.
constexpr int kSmallestBand = 20;
constexpr int kTwipsPerInch = 1440;
// Rich-edit texts print from this far (twips) into the page on the left and at the top.
constexpr LONG kRichEditMargin = 360;

// Compression types of the pieces decoded whole: complete image files (20, 21) and four-plane
// pieces (22).
bool isNativePiece(int compression) { return compression >= 20 && compression <= 22; }
constexpr int kFourPlanePiece = 22;

// Sets a flag for the length of a scope.
class FlagScope {
public:
    // Leaving the scope sets the flag to false, not back to an earlier value, so scopes on one
    // flag must not nest; runQueue tests running_ before it makes one. The reset also happens when
    // a command throws, so a failed pass does not block the next.
    explicit FlagScope(bool& flag) : flag_(flag) { flag_ = true; }
    ~FlagScope() { flag_ = false; }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

private:
    bool& flag_;
};

// Limits drawing to a rectangle of the page while it lives, so that the device copies only that
// part of the page into the document (a band or a line on a large page stays cheap).
class DrawingArea {
public:
    // RestoreDC brings back the whole saved state, so a pen, font or mode set on the context while
    // the area lives is undone together with the clipping.
    DrawingArea(HDC dc, int left, int top, int right, int bottom) : dc_(dc), saved_(SaveDC(dc))
    {
        IntersectClipRect(dc, left, top, right, bottom);
    }
    ~DrawingArea() { RestoreDC(dc_, saved_); }
    DrawingArea(const DrawingArea&) = delete;
    DrawingArea& operator=(const DrawingArea&) = delete;

private:
    HDC dc_;
    int saved_;
};

// The area of a line of the current pen from (x1, y1) to (x2, y2), with room for its ends.
DrawingArea lineArea(HDC dc, int x1, int y1, int x2, int y2)
{
    constexpr int kRoom = 2;
    // A clip rectangle leaves out its right and bottom edges, hence the extra 1: a line from (100,
    // 50) to (500, 50) gets 98 to 503 across and 48 to 53 down. The ends may come in either order.
    // The object is built directly in the caller's variable, since it cannot be copied.
    return DrawingArea(dc, std::min(x1, x2) - kRoom, std::min(y1, y2) - kRoom,
                       std::max(x1, x2) + kRoom + 1, std::max(y1, y2) + kRoom + 1);
}

// An image of the library as top-down rows of 0x00RRGGBB pixels.
struct Pixels {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> values;
};

Pixels pixelsOf(const PieceBitmap& image)
{
    Pixels out;
    out.width = image.width;
    out.height = image.height;
    // A negative width or height counts as 0 here; converted to size_t it would ask for an
    // enormous buffer.
    out.values.resize(static_cast<size_t>(std::max(out.width, 0)) * std::max(out.height, 0));
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x) {
            std::uint32_t colour = image.pixel(x, y);
            if (image.bitsPerPixel <= 8) {
                // Up to 8 bits a pixel the value is a palette index, and an index past the
                // palette's end gives black. Red 255, green 128, blue 0 becomes 0xFF8000.
                const RGBQUAD q = colour < image.palette.size() ? image.palette[colour] : RGBQUAD{};
                colour = std::uint32_t{q.rgbRed} << 16 | std::uint32_t{q.rgbGreen} << 8 | q.rgbBlue;
            }
            out.values[static_cast<size_t>(y) * out.width + x] = colour;
        }
    return out;
}

// The structure size of the print dialogs that 32-bit programs give.
constexpr DWORD kPrintDialogSize = 66;

// A device-names block: the header, then the device, driver and port names.
HGLOBAL devNamesOf(const PrinterNames& names)
{
    // The 11 is the 8-byte header plus one terminator for each name. With names of 5 (device), 8
    // (driver) and 5 (output) characters the block has 29 bytes, and the names start at 8, 14 and
    // 23.
    const size_t size = names.device.size() + names.driver.size() + names.output.size() + 11;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
    auto* bytes = static_cast<char*>(GlobalLock(block));
    if (!bytes)
        return block;
    DEVNAMES header{};
    header.wDeviceOffset = 8;
    header.wDriverOffset = static_cast<WORD>(header.wDeviceOffset + names.device.size() + 1);
    header.wOutputOffset = static_cast<WORD>(header.wDriverOffset + names.driver.size() + 1);
    std::memcpy(bytes, &header, sizeof header);
    // The names are copied without their terminators; the zeroed allocation supplies them.
    std::memcpy(bytes + header.wDeviceOffset, names.device.c_str(), names.device.size());
    std::memcpy(bytes + header.wDriverOffset, names.driver.c_str(), names.driver.size());
    std::memcpy(bytes + header.wOutputOffset, names.output.c_str(), names.output.size());
    GlobalUnlock(block);
    return block;
}

// The names a device-names block holds; none for a block too short for what it says.
std::optional<PrinterNames> namesOf(HGLOBAL block)
{
    const size_t size = block ? GlobalSize(block) : 0;
    if (size < sizeof(DEVNAMES))
        return std::nullopt;
    const auto* bytes = static_cast<const char*>(GlobalLock(block));
    DEVNAMES header;
    std::memcpy(&header, bytes, sizeof header);
    // An offset outside the block gives no text, and a name without a terminator ends at the
    // block's end, so nothing is read beyond it.
    auto text = [&](WORD offset) -> std::optional<std::string> {
        if (offset >= size)
            return std::nullopt;
        return std::string(bytes + offset, strnlen(bytes + offset, size - offset));
    };
    auto driver = text(header.wDriverOffset);
    auto device = text(header.wDeviceOffset);
    auto output = text(header.wOutputOffset);
    GlobalUnlock(block);
    if (!driver || !device || !output)
        return std::nullopt;
    // The order follows PrinterNames (driver, device, output), not the order in which devNamesOf
    // lays the names out. The block still belongs to the caller, which frees it.
    return PrinterNames{*driver, *device, *output};
}

}  // namespace

int WindowsPrinter::printJobNumber = 0;

WindowsPrinter::WindowsPrinter()
{
    names_.device = getProfileString(kSection, "Device", "");
    names_.driver = getProfileString(kSection, "Driver", "");
    names_.output = getProfileString(kSection, "Output", "");
    // The device name alone decides whether the settings count: without one, a stored driver or
    // port is dropped too, so that names of two printers are never mixed.
    if (names_.device.empty()) {
        // PD_RETURNDEFAULT answers without showing a dialog and requires both handles to be null
        // on entry, which the zeroed structure provides. The handles it returns are the caller's
        // to free.
        PRINTDLGA dialog{};
        dialog.lStructSize = kPrintDialogSize;
        dialog.Flags = PD_RETURNDEFAULT;
        names_ = PrinterNames{};
        if (PrintDlgA(&dialog))
            names_ = namesOf(dialog.hDevNames).value_or(PrinterNames{});
        GlobalFree(dialog.hDevNames);
        GlobalFree(dialog.hDevMode);
    }
    makeBandBitmap = [](int width, int rows, const void* bits) {
        return CreateBitmap(width, rows, 1, 1, bits);
    };
}

WindowsPrinter::~WindowsPrinter() { closeDevice(); }

// Calls EndPage and EndDoc directly, because endDocument can throw and the destructor runs through
// here. With nothing open it does no harm, so it can be called again.
void WindowsPrinter::closeDevice()
{
    // What was drawn of a document so far is completed rather than lost.
    if (pageState_ != Closed)
        EndPage(dc_);
    if (documentState_ != Closed)
        EndDoc(dc_);
    pageState_ = documentState_ = Closed;
    // The layout owns the font set, and that was made on dc_, so it goes before the context is
    // deleted; fonts_ only borrows it and would dangle if kept.
    dropLayout();
    fonts_ = nullptr;
    if (dc_)
        DeleteDC(dc_);
    dc_ = nullptr;
}

int WindowsPrinter::open()
{
    if (names_.driver.empty())
        return 0;
    // The new context is made before the old one is closed, so a failure here leaves the printer
    // in use, and a document open on it, untouched.
    HDC dc = CreateDCA(names_.driver.c_str(), names_.device.c_str(), names_.output.c_str(),
                       nullptr);
    if (!dc)
        return 0;
    closeDevice();
    dc_ = dc;
    auto fonts = std::make_unique<GdiFont>(dc_);
    // The plain pointer must be taken before setLayout receives the owner, as the local pointer is
    // empty after the move.
    fonts_ = fonts.get();
    const int dpiY = GetDeviceCaps(dc_, LOGPIXELSY);
    // At 600 dots per inch, a printable height of 6600 gives a layout height of 6300.
    setLayout(std::move(fonts), GetDeviceCaps(dc_, HORZRES),
              GetDeviceCaps(dc_, VERTRES) - dpiY / 2, GetDeviceCaps(dc_, LOGPIXELSX), dpiY);
    return 1;
}

int WindowsPrinter::setup(HWND, int storeFlag)
{
    PRINTDLGA dialog{};
    dialog.lStructSize = kPrintDialogSize;
    if (!names_.driver.empty() && dc_)
        dialog.hDevNames = devNamesOf(names_);
    dialog.nCopies = 1;
    dialog.Flags = PD_PRINTSETUP;
    const BOOL confirmed = PrintDlgA(&dialog);
    std::optional<PrinterNames> chosen;
    if (confirmed)
        chosen = namesOf(dialog.hDevNames);
    GlobalFree(dialog.hDevNames);
    GlobalFree(dialog.hDevMode);
    // On cancel, or when the returned block cannot be read, the names, the settings and the open
    // device all stay as they were.
    if (!chosen)
        return confirmed;
    names_ = *chosen;
    if (storeFlag) {
        writeProfileString(kSection, "Device", names_.device);
        writeProfileString(kSection, "Driver", names_.driver);
        writeProfileString(kSection, "Output", names_.output);
    }
    // Closing first completes a document still open on the old printer. It also means that a
    // chosen printer which cannot be opened leaves no context at all, which isOpen then shows.
    closeDevice();
    open();
    return confirmed;
}

// ---- Documents and pages ----

void WindowsPrinter::startDocument()
{
    documentState_ = Starting;
    char name[257];
    std::snprintf(name, sizeof name, "%s - %d", kProgramShortName, printJobNumber++);
    DOCINFOA info{static_cast<int>(sizeof(DOCINFOA)), name, nullptr, nullptr, 0};
    if (StartDocA(dc_, &info) == SP_ERROR) {
        // The error is read before any other call can replace it.
        const auto error = static_cast<int>(GetLastError());
        documentState_ = Closed;
        // If document 7 cannot be started, the counter, already at 8, goes back to 7 and the next
        // attempt uses that number again.
        if (printJobNumber > 0)
            --printJobNumber;
        throw PrinterException(MessageCode::PrinterFailed, error);
    }
    documentState_ = Open;
}

void WindowsPrinter::startPage()
{
    pageState_ = Starting;
    if (StartPage(dc_) > 0) {
        pageState_ = Open;
        return;
    }
    // Trying again in every idle pass would never end.
    pageState_ = Closed;
    throw PrinterException(MessageCode::PrinterFailed, static_cast<int>(GetLastError()));
}

void WindowsPrinter::endPage()
{
    if (pageState_ == Closed)
        return;
    pageState_ = Ending;
    EndPage(dc_);
    pageState_ = Closed;
}

void WindowsPrinter::endDocument()
{
    if (documentState_ == Closed)
        return;
    documentState_ = Ending;
    const int result = EndDoc(dc_);
    // Set before the throw, so that an abortDocument after the failure does not call AbortDoc for
    // a document that has already ended.
    documentState_ = Closed;
    if (result == SP_ERROR)
        throw PrinterException(MessageCode::PrinterFailed, static_cast<int>(GetLastError()));
}

void WindowsPrinter::abortDocument()
{
    figuresLeftOut_.clear();
    // No EndPage is needed, since AbortDoc discards the open page with the rest of the document.
    pageState_ = Closed;
    if (documentState_ != Closed)
        AbortDoc(dc_);
    documentState_ = Closed;
}

// ---- The queue ----

int WindowsPrinter::runQueue()
{
    // Drawing may pump messages and so reach the idle handler again.
    if (running_)
        return 1;
    FlagScope running(running_);
    // The limit is fixed at the start of the pass: 3 queued texts give 3 units, 15 give 10. The
    // count is tested after each command, so a pass may overshoot: two image bands make 12 units.
    const int limit = static_cast<int>(std::min<size_t>(queueLength(), 10));
    if (limit == 0)
        return 0;
    int units = 0;
    do {
        PrinterCommand command = nextCommand();
        if (command.code == NoCommand)
            return 0;
        if (command.code == EndDocumentCommand) {
            // The document's end also ends the pass, even with units left. The next document
            // therefore cannot start before the caller has had a chance to call
            // takeFiguresLeftOut, which answers only while no document is open.
            endPage();
            endDocument();
            return 1;
        }
        if (documentState_ == Closed)
            startDocument();
        // Every command except the document's end opens a page if none is open, even
        // EndPageCommand: two of those in a row give a blank page.
        if (pageState_ == Closed && documentState_ == Open)
            startPage();
        if (pageState_ != Open || documentState_ != Open) {
            // Put back at the front, the command keeps its place and is tried again in a later
            // pass.
            pushFront(command);
            return 1;
        }
        if (command.code == ImagePieceCommand)
            units += 5;
        if (beforeCommand)
            beforeCommand(command);
        runCommand(command);
        units += 1;
    } while (units < limit);
    return 1;
}

void WindowsPrinter::runCommand(PrinterCommand& command)
{
    switch (command.code) {
    case TextCommand: drawText(command); break;
    case ImagePieceCommand:
        // The command returns to the front even after the piece's last band; the following call
        // finds no rows left, clears the source rectangle and releases the figure. Commands queued
        // behind the piece wait until then.
        if (drawPieceBand(command))
            pushFront(command);
        break;
    case EndPageCommand: endPage(); break;
    case HorizontalLineCommand: {
        // The area needs a name and the case its own block, so that the clipping lasts until the
        // line is drawn and ends before the next command.
        DrawingArea area = lineArea(dc_, command.high(), command.y, command.low(), command.y);
        MoveToEx(dc_, command.high(), command.y, nullptr);
        LineTo(dc_, command.low(), command.y);
        break;
    }
    case VerticalLineCommand: {
        DrawingArea area = lineArea(dc_, command.x, command.high(), command.x, command.low());
        MoveToEx(dc_, command.x, command.high(), nullptr);
        LineTo(dc_, command.x, command.low());
        break;
    }
    default: break;
    }
}

void WindowsPrinter::drawText(const PrinterCommand& command)
{
    fonts_->setCurrentFont(command.font);
    HGDIOBJ previousFont = SelectObject(dc_, fonts_->handle(fonts_->currentFont()));
    // The background colour is put back below because drawBilevelRows depends on it: ink bits are
    // copied in the context's background colour.
    const COLORREF previousColour = SetBkColor(dc_, RGB(255, 255, 255));
    const int previousMode = SetBkMode(dc_, TRANSPARENT);
    TextOutA(dc_, command.x, command.y, command.text.data(), static_cast<int>(command.text.size()));
    SetBkColor(dc_, previousColour);
    SetBkMode(dc_, previousMode);
    if (previousFont)
        SelectObject(dc_, previousFont);
}

// ---- Images ----

int WindowsPrinter::drawPieceBand(PrinterCommand& command)
{
    PrinterFigureClass* figure = command.printerFigure();
    if (!figure || !figure->piece()) {
        command.figure.reset();
        return 0;
    }
    DbImagePiece& piece = *figure->piece();
    // This is the base class's rectangle itself, not a copy. It has to survive from band to band,
    // and an empty one stands for the whole piece.
    RECT& part = sourceRect();
    if (part.right == part.left && part.bottom == part.top) {
        part = RECT{0, 0, piece.width(), piece.height()};
        setRectFlag(false);
    }
    if (rectFlag()) {
        // Restricts the bands to the part's rows. For rows 250 to 420 of a 1000-row piece the
        // first call draws 250 to 350, the second 350 to 420, and the third finds 420 reached,
        // sets rowsDone to 1000 and so finishes the piece.
        figure->rowsDone = std::max<int>(figure->rowsDone, part.top);
        if (figure->rowsDone >= part.bottom)
            figure->rowsDone = piece.height();
        // Half of horizontalResolution() stays free on the left; partScale takes the whole of it
        // off the width, which leaves the other half for the right.
        command.x = horizontalResolution() / 2;
    }
    if (figure->rowsDone >= piece.height()) {
        // Without this reset the next piece in the queue would be cut to this piece's rectangle.
        part = RECT{};
        setRectFlag(false);
        command.figure.reset();
        return 0;
    }

    const ImagePiece& stored = piece.descriptor();
    if (isNativePiece(stored.compression)) {
        const std::optional<PieceBitmap> bitmap =
            stored.compression == kFourPlanePiece
                ? decodeBracImage(stored.data.data(), stored.data.size())
                : nativeBitmap(stored.data.data(), stored.data.size());
        if (bitmap)
            drawRows(command.x, command.y, part.right - part.left, part.bottom - part.top,
                     piece.resolution(), figure->rowsDone, nullptr, 0, &*bitmap);
        else
            leaveOut(*figure);
        // Native pieces are drawn in one go. Marking all rows as done, also after a failed decode,
        // makes the next call release the figure instead of trying again.
        figure->rowsDone = piece.height();
        return 1;
    }
    int end = std::min(piece.height(), figure->rowsDone + kBandRows);
    try {
        piece.decode(end);
    } catch (const DecompException&) {
        // The rest of the printout goes on without the figure, and the user is told.
        leaveOut(*figure);
        // Bands of this piece drawn earlier stay on the page; only the remaining rows are skipped.
        figure->rowsDone = piece.height();
        return 1;
    }
    end = std::min<int>(end, part.bottom);
    // The full piece width is passed even when only a part is printed, because the band's bitmap
    // holds whole rows; drawBilevelRows picks the part's columns when it copies.
    drawRows(command.x, command.y, piece.width(), end - figure->rowsDone, piece.resolution(),
             figure->rowsDone, piece.rowPointer(figure->rowsDone),
             piece.decompression().bytesPerRow(), nullptr);
    figure->rowsDone = end;
    return 1;
}

void WindowsPrinter::leaveOut(const PrinterFigureClass& figure)
{
    // The node is needed because figureName takes the figure's name from it.
    if (figure.image() && figure.image()->node())
        figuresLeftOut_.push_back(figureName(*figure.image()->node(), figure.pieceNumber()));
}

std::vector<std::string> WindowsPrinter::takeFiguresLeftOut()
{
    if (documentState_ != Closed)
        return {};
    return std::exchange(figuresLeftOut_, {});
}

// Compares the space on the page with the part's natural size. At 600 dots per inch, with a width
// of 4800 and a page height of 6300, a part of 1050 by 2100 pixels at resolution 300 gives kx =
// 2.0 and ky = 1.5. The smaller factor, 1.5, fits both ways and keeps the proportions; small parts
// are enlarged as well. The products are formed in long long so that they do not overflow an int.
double WindowsPrinter::partScale(int resolution)
{
    const RECT& part = sourceRect();
    if (!rectFlag() || part.right <= part.left || part.bottom <= part.top)
        return 1.0;
    const double kx =
        static_cast<double>(static_cast<long long>(resolution) *
                            (layoutContext().width() - horizontalResolution())) /
        (static_cast<double>(horizontalResolution()) * (part.right - part.left));
    const double ky =
        static_cast<double>(static_cast<long long>(resolution) * layoutContext().pageHeight()) /
        (static_cast<double>(verticalResolution()) * (part.bottom - part.top));
    return std::min(kx, ky);
}

void WindowsPrinter::drawRows(int x, int y, int width, int rows, int resolution, int firstRow,
                              const std::uint8_t* bits, int stride, const PieceBitmap* image)
{
    // Worked out once for the band, so that the pieces of a halved band are all drawn at the same
    // scale.
    const double scale = partScale(resolution);
    if (!image) {
        drawBilevelRows(x, y, width, rows, resolution, firstRow, bits, stride, scale);
        return;
    }
    const RECT& part = sourceRect();
    const Pixels pixels = pixelsOf(*image);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = pixels.width;
    // A negative height declares the rows as top-down, the order in which pixelsOf stores them; a
    // positive one would print the image upside down.
    info.bmiHeader.biHeight = -pixels.height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    const int destWidth = static_cast<int>(scaleX(width, resolution) * scale);
    const int destHeight = static_cast<int>(scaleY(rows, resolution) * scale);
    DrawingArea area(dc_, x, y, x + destWidth, y + destHeight);
    const int previousMode = SetStretchBltMode(dc_, HALFTONE);
    StretchDIBits(dc_, x, y, destWidth, destHeight, part.left, part.top, width, rows,
                  pixels.values.data(), &info, DIB_RGB_COLORS, SRCCOPY);
    SetStretchBltMode(dc_, previousMode);
}

void WindowsPrinter::drawBilevelRows(int x, int y, int width, int rows, int resolution,
                                     int firstRow, const std::uint8_t* bits, int stride,
                                     double scale)
{
    // Device bitmaps take their rows padded to 16 bits.
    const int padded = (width + 15) / 16 * 2;
    // A width of 20 gives 4 bytes a row: from a stride of 3, three bytes are copied and the fourth
    // stays 0, while a longer stride is cut to 4.
    std::vector<std::uint8_t> packed(static_cast<size_t>(padded) * rows, 0);
    for (int row = 0; row < rows; ++row)
        std::copy_n(bits + static_cast<size_t>(row) * stride, std::min(stride, padded),
                    packed.begin() + static_cast<std::ptrdiff_t>(row) * padded);
    HBITMAP bitmap = makeBandBitmap(width, rows, packed.data());
    if (!bitmap) {
        const auto error = static_cast<int>(GetLastError());
        // A band of 100 rows is tried again as 50 and then 25; half of 25 is 12, below the limit,
        // so a failure at 25 rows throws. The second half takes the odd row, and its first row and
        // its bits both move down by the same number of rows.
        const int half = rows / 2;
        if (half < kSmallestBand)
            throw PrinterException(MessageCode::BitmapFailed, error, width, rows);
        drawBilevelRows(x, y, width, half, resolution, firstRow, bits, stride, scale);
        drawBilevelRows(x, y, width, rows - half, resolution, firstRow + half,
                        bits + static_cast<size_t>(half) * stride, stride, scale);
        return;
    }
    // Ink is a 1 bit, which a monochrome bitmap shows in the background colour (white): copied
    // with XOR onto the white paper it comes out black.
    HDC memory = CreateCompatibleDC(dc_);
    HGDIOBJ previousBitmap = SelectObject(memory, bitmap);
    const int previousMode = SetBkMode(dc_, OPAQUE);
    const bool invert = getProfileInt(kSection, "InvertImages", 0) != 0;
    const RECT all{0, 0, width, rows};
    if (invert)
        InvertRect(memory, &all);
    const RECT& part = sourceRect();
    // The position is computed from the part's top for each band rather than added up, so rounding
    // errors do not grow down the page. With a part starting at row 250, the band from row 350 is
    // placed 100 scaled rows below y.
    const int destY = y + static_cast<int>(scaleY(firstRow - part.top, resolution) * scale);
    const int destWidth = static_cast<int>(scaleX(part.right - part.left, resolution) * scale);
    const int destHeight = static_cast<int>(scaleY(rows, resolution) * scale);
    {
        DrawingArea area(dc_, x, destY, x + destWidth, destY + destHeight);
        // The source starts at row 0 because the bitmap holds just this band, but at the part's
        // left column because its rows are whole. XOR makes a second copy erase the first, so each
        // band may be drawn only once.
        StretchBlt(dc_, x, destY, destWidth, destHeight, memory, part.left, 0,
                   part.right - part.left, rows, SRCINVERT);
    }
    if (invert)
        InvertRect(memory, &all);
    // A bitmap cannot be deleted while it is selected into a context, so the previous one goes
    // back first.
    SelectObject(memory, previousBitmap);
    DeleteDC(memory);
    SetBkMode(dc_, previousMode);
    DeleteObject(bitmap);
}

// ---- Rich-edit texts ----

FORMATRANGE WindowsPrinter::pageRange() const
{
    // The page in whole inches, as twips.
    const int width = GetDeviceCaps(dc_, HORZRES) / std::max(1, GetDeviceCaps(dc_, LOGPIXELSX));
    const int height = GetDeviceCaps(dc_, VERTRES) / std::max(1, GetDeviceCaps(dc_, LOGPIXELSY));
    // A width of 4960 dots at 600 per inch counts as 8 inches, or 11520 twips; with the margins
    // the text runs from 360 to 11160.
    const LONG pageWidth = width * kTwipsPerInch;
    const LONG pageHeight = height * kTwipsPerInch;
    return FORMATRANGE{dc_, dc_, RECT{kRichEditMargin, kRichEditMargin, pageWidth - kRichEditMargin,
                                      pageHeight},
                       RECT{0, 0, pageWidth, pageHeight}, CHARRANGE{0, -1}};
}

LONG WindowsPrinter::renderRichEdit(HWND control, FORMATRANGE& range, const RECT& area,
                                    LONG position)
{
    // The control changes the rectangle while rendering, so each call starts from the full area
    // again. Afterwards range.rc.bottom tells where the text ended, which printRichEditPair uses
    // to place the body.
    range.rc = area;
    range.chrg = CHARRANGE{position, -1};
    const auto next = static_cast<LONG>(
        SendMessageA(control, EM_FORMATRANGE, TRUE, reinterpret_cast<LPARAM>(&range)));
    // A control that lays nothing out would never reach its end.
    return next > position ? next : std::numeric_limits<LONG>::max();
}

int WindowsPrinter::printRichEdit(HWND control)
{
    const int previousMode = SetMapMode(dc_, MM_TEXT);
    HGDIOBJ previousFont = SelectObject(dc_, fonts_->handle(fonts_->currentFont()));
    FORMATRANGE range = pageRange();
    const RECT area = range.rc;
    const auto length = static_cast<LONG>(SendMessageA(control, WM_GETTEXTLENGTH, 0, 0));
    startDocument();
    LONG position = 0;
    // The text is tested after the page, so an empty control still prints one blank page.
    do {
        startPage();
        position = renderRichEdit(control, range, area, position);
        endPage();
    } while (position < length);
    // Frees the layout data that the control keeps between EM_FORMATRANGE calls.
    SendMessageA(control, EM_FORMATRANGE, FALSE, 0);
    endDocument();
    SetMapMode(dc_, previousMode);
    if (previousFont)
        SelectObject(dc_, previousFont);
    return 1;
}

int WindowsPrinter::printRichEditPair(HWND heading, HWND body)
{
    const int previousMode = SetMapMode(dc_, MM_TEXT);
    FORMATRANGE range = pageRange();
    const RECT area = range.rc;
    startDocument();
    startPage();
    SendMessageA(heading, EM_FORMATRANGE, FALSE, 0);
    const auto headingLength = static_cast<LONG>(SendMessageA(heading, WM_GETTEXTLENGTH, 0, 0));
    LONG position = 0;
    // Runs at least once even for an empty heading, because the body's top is taken from the
    // rectangle it leaves.
    do
        position = renderRichEdit(heading, range, area, position);
    while (position < headingLength);

    // The body starts half an inch below the heading, on every page.
    const RECT bodyArea{area.left, range.rc.bottom + kTwipsPerInch / 2, area.right, area.bottom};
    SendMessageA(body, EM_FORMATRANGE, FALSE, 0);
    const auto bodyLength = static_cast<LONG>(SendMessageA(body, WM_GETTEXTLENGTH, 0, 0));
    // The first stretch of the body shares the heading's page, so it is rendered before the loop,
    // which begins a new page for each further stretch.
    position = renderRichEdit(body, range, bodyArea, 0);
    while (position < bodyLength) {
        endPage();
        startPage();
        position = renderRichEdit(body, range, bodyArea, position);
    }
    SendMessageA(heading, EM_FORMATRANGE, FALSE, 0);
    SendMessageA(body, EM_FORMATRANGE, FALSE, 0);
    endPage();
    endDocument();
    SetMapMode(dc_, previousMode);
    return 1;
}

}  // namespace kez
