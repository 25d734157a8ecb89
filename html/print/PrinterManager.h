#pragma once
// The one printer manager of the application: every printout except HTML pages goes through it.
// A page hands it a command-string text, a data node, an image or the figures of an article;
// the manager's printer lays the request out and queues drawing commands, and the application
// drains the queue in idle time:
//
//     BOOL KezApp::OnIdle(LONG count)
//     {
//         if (printer().processQueue() == 1)
//             return TRUE;            // more idle time wanted while commands remain
//         return CWinApp::OnIdle(count);
//     }
//
// Each processQueue call draws at most ten command units (an image band counts six), so one
// idle pass stays short. A failure while drawing is shown, the document being printed is
// dropped and the queue cleared; the program goes on.

#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "html/print/PrinterResources.h"
#include "html/print/WindowsPrinter.h"

namespace kez {

class ImageNode;

// The printer in use has no device context and cannot be opened again. It carries no code and
// no text; the print requests show message IDS_CANNOT_PRINT for it.
class PrinterUnavailable : public std::exception {
public:
    const char* what() const noexcept override { return "printer unavailable"; }
};

class PrinterManager {
public:
    // The printer cannot be used; close while printing?
    static constexpr unsigned kMessageCannotPrint = IDS_CANNOT_PRINT;
    static constexpr unsigned kHelpCannotPrint = IDH_CANNOT_PRINT;
    static constexpr unsigned kMessageCloseWhilePrinting = IDS_CLOSE_WHILE_PRINTING;
    static constexpr unsigned kHelpCloseWhilePrinting = IDH_CLOSE_WHILE_PRINTING;
    // Figures that could not be read were left out of a printout.
    static constexpr unsigned kMessageFiguresLeftOut = IDS_FIGURES_LEFT_OUT;

    // Kinds of canPrint: the print-setup command, and the print commands.
    static constexpr int kPrintSetupCommand = 3;
    static constexpr int kPrintCommand = 4;

    // The printer from the settings or the system's default printer, opened.
    PrinterManager();
    virtual ~PrinterManager();
    PrinterManager(const PrinterManager&) = delete;
    PrinterManager& operator=(const PrinterManager&) = delete;

    // 1 for the print-setup command whenever a printer exists; for the print commands 1 when it
    // has a device context.
    int canPrint(int kind) const;
    // A copy of the printer's layout context (it shares the printer's font set), for pages that
    // lay their own printable text out at the printer's width. PrinterException 2022 when the
    // printer has none.
    LayoutContext pageInfo() const;
    // Opens the printer again when it has no device context: PrinterException 2022 without a
    // printer, PrinterUnavailable when it cannot be opened.
    void ensurePrinter();
    // The printer's setup dialog; with the store flag the choice is kept in the settings.
    int printSetup(int storeFlag);

    // The requests (PrinterBase.h). Each shows message IDS_CANNOT_PRINT and answers 0 when the printer
    // cannot be opened; printTitledText does so for any failure to get a printer.
    int printText(const std::string& text, int mode);
    int printTitledText(const std::string& text, const std::string& title, int mode);
    virtual int printNode(const DbNode& node, const std::string& title, int mode);
    // The node with every article below it as one HTML document, printed at once by the
    // browser's printing (the printer setHtmlArticleTreePrinter gave); PrinterException 2030
    // when that fails or no such printer was given.
    virtual int printHtmlArticleTree(const DbNode& node, const std::string& title);
    int printImage(std::shared_ptr<ImageNode> image, const std::string& title, int mode,
                   const std::string& text, int piece, const RECT* part);
    int printArticleImages(const DbNode& article, const std::string& title, int mode,
                           const std::string& text, const std::vector<PrintedFigure>& figures);
    // Rich-edit texts print at once; a failure is shown and answers 0.
    int printRichEdit(HWND control);
    int printRichEditPair(HWND heading, HWND body);

    int hasQueuedCommands();
    // One idle pass: 1 while commands remain, 0 when the queue is empty or printing failed.
    int processQueue();
    // Frees every queued command; 1.
    int clearQueue();
    // Prints the text at once on a printer the user picks for this one printout (0 when the
    // user cancels); afterwards the printer of the settings is in use again.
    int printOnChosenPrinter(const std::string& text);
    // Closing the main window: runs the queue up to ten passes, then asks (IDS_CLOSE_WHILE_PRINTING)
    // whether to close while commands remain. True when the window may close.
    bool confirmClose();

    WindowsPrinter* printer() const { return printer_.get(); }
    // The program's version text, after which page headers number their pages.
    void setVersionText(std::string version);

private:
    // Runs a request once the printer is ready; message IDS_CANNOT_PRINT and 0 when it cannot be opened.
    template <class Request>
    int request(Request&& run);
    void replacePrinter();

    std::unique_ptr<WindowsPrinter> printer_;
    std::string versionText_;
};

// The printing of a node with every article below it as one HTML document, which the HTML
// articles' library gives when it is registered.
using HtmlArticleTreePrinter = std::function<void(const DbNode& node, const std::string& title)>;
void setHtmlArticleTreePrinter(HtmlArticleTreePrinter printer);

// A figure as reportFiguresLeftOut names it: the image's caption (its name when it has none),
// and the piece (counted from 1) of an image of several pieces.
std::string figureName(ImageNode& image, int piece);

// Tells the user that a printout went on without figures that could not be read: message
// IDS_FIGURES_LEFT_OUT with a line naming each (nothing when there is none). The queue's
// documents and the HTML printouts both report so.
void reportFiguresLeftOut(const std::vector<std::string>& figures);

}  // namespace kez
