#pragma once
// The printer of Kez: a PrinterBase on a printer device context. It keeps the chosen printer's
// driver, device and port under "Printer" in the settings (the system's default printer when
// none is stored), lays jobs out at the device's printable width and its height less half an
// inch, runs the queue in idle passes (at most ten command units a pass, an image band counting
// six) and draws each command: texts, lines, and images in bands of at most 100 rows.
//
// Each document is named "KEZ - <n>" with the program-wide job number n; the window system's
// printer writes it whole as "<name>.pdf" into the printer's spool folder (Print.h).

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "html/print/PrinterBase.h"
#include "platform/gdi/Gdi.h"
#include "platform/gui/RichEdit.h"

namespace kez {

class GdiFont;
class PrinterFigureClass;
struct PieceBitmap;

// The names a printer is opened by (the device-names block of the print dialogs).
struct PrinterNames {
    std::string driver;
    std::string device;
    std::string output;

    bool operator==(const PrinterNames&) const = default;
};

class WindowsPrinter : public PrinterBase {
public:
    enum State { Closed = 0, Starting = 1, Open = 2, Ending = 3 };

    // The names from the settings, else the default printer's (the print dialog's
    // PD_RETURNDEFAULT); no device context yet.
    WindowsPrinter();
    // Ends an open page and document.
    ~WindowsPrinter() override;

    int open() override;
    // The print-setup dialog (PD_PRINTSETUP), starting at the open printer; when confirmed the
    // printer is opened again with the chosen names, which the store flag also writes to the
    // settings. The dialog's result.
    int setup(HWND owner, int storeFlag) override;
    int runQueue() override;
    int hasQueuedCommands() override { return queueLength() > 0 ? 1 : 0; }
    // The control's text page after page, 360 twips into each page on the left and at the top
    // (the page in whole inches); the pair: the heading on the first page, the body from half an
    // inch below it, on that page and every further one.
    int printRichEditPair(HWND heading, HWND body) override;
    int printRichEdit(HWND control) override;

    int isOpen() const { return dc_ ? 1 : 0; }
    HDC dc() const { return dc_; }
    const PrinterNames& names() const { return names_; }
    int pageState() const { return pageState_; }
    int documentState() const { return documentState_; }
    bool running() const { return running_; }

    // PrinterException 2030 with the system's error when the document cannot be started (its
    // job number is then taken back).
    void startDocument();
    // PrinterException 2030 when the page cannot be started.
    void startPage();
    void endPage();
    // PrinterException 2030 when the finished document cannot be written or queued.
    void endDocument();
    // Drops the open document, of which nothing is written.
    void abortDocument();
    // Draws one command; an image piece with bands left goes back to the front of the queue.
    void runCommand(PrinterCommand& command);
    // Draws the next band of the command's piece: 1 when a band was drawn, 0 once the piece is
    // finished (its figure is then given back). A piece that cannot be read is left out, the
    // rest of the document printed, and the figure named by takeFiguresLeftOut.
    int drawPieceBand(PrinterCommand& command);
    // Once a document has ended: the figures left out of it (caption and piece), then none.
    std::vector<std::string> takeFiguresLeftOut();

    // The number of the next print document, for the whole program.
    static int printJobNumber;

    // Makes the monochrome bitmap of a band; CreateBitmap unless a test puts its own in place.
    std::function<HBITMAP(int width, int rows, const void* bits)> makeBandBitmap;
    // Tests: called with each command before it is carried out.
    std::function<void(const PrinterCommand&)> beforeCommand;

private:
    // Draws rows of a piece at (x, y): a decoded native image, or bilevel rows (`bits`, rows of
    // `stride` bytes), halving a band whose bitmap cannot be made.
    void drawRows(int x, int y, int width, int rows, int resolution, int firstRow,
                  const std::uint8_t* bits, int stride, const PieceBitmap* image);
    void drawBilevelRows(int x, int y, int width, int rows, int resolution, int firstRow,
                         const std::uint8_t* bits, int stride, double scale);
    // The scale that fits the part of a piece in force to the page (1 without a part).
    double partScale(int resolution);
    void drawText(const PrinterCommand& command);
    // The page and the printing area of rich-edit texts.
    FORMATRANGE pageRange() const;
    // Renders the control's text from the position into the area; the position after it.
    LONG renderRichEdit(HWND control, FORMATRANGE& range, const RECT& area, LONG position);
    void closeDevice();
    void leaveOut(const PrinterFigureClass& figure);

    HDC dc_ = nullptr;
    GdiFont* fonts_ = nullptr;  // the layout's font set
    int pageState_ = Closed;
    int documentState_ = Closed;
    bool running_ = false;
    PrinterNames names_;
    std::vector<std::string> figuresLeftOut_;  // of the document being printed
};

}  // namespace kez
