#pragma once
// The abstract printer and its print queue. A print request (a command-string text, a data node,
// an image, the figures of an article) is laid out at once into pages with the article markup
// engine, on the printer's paged layout context, and the laid-out items are turned into a queue
// of PrinterCommands (queueLayout). The queue is drawn later in idle time by the concrete printer
// (WindowsPrinter.h) through the printer manager (PrinterManager.h), so that a long printout
// leaves the program responsive. Each request ends with its own end-of-document command and so
// becomes a document of its own.
//
// Job mode: the mode argument of the requests. Bit 1 (value 2) prints text only: figures leave
// no room. printImage also reads bit 3 (value 8): a given part of an image is widened to the
// page's proportions.

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "data/DbNode.h"
#include "data/ImageNode.h"
#include "html/print/PrinterCommand.h"
#include "pages/CommandString.h"
#include "pages/LayoutContext.h"
#include "platform/gdi/GuiTypes.h"

namespace kez {

class DbImage;
class PrintJobText;

inline constexpr int kPrintWithFigures = 0;
inline constexpr int kPrintTextOnly = 2;
inline constexpr int kPrintFitPart = 8;

// One figure of printArticleImages: the data-base offset of its image node and the number of the
// image's pieces to print (its low 16 bits, signed).
struct PrintedFigure {
    std::int32_t imageOffset = 0;
    std::int32_t pieceCount = 0;
};

class PrinterBase {
public:
    PrinterBase();
    // Discards the queued commands.
    virtual ~PrinterBase();
    PrinterBase(const PrinterBase&) = delete;
    PrinterBase& operator=(const PrinterBase&) = delete;

    // The device: opened (1) or not (0); the user's choice of printer, nonzero when confirmed,
    // kept in the settings with the store flag.
    virtual int open() = 0;
    virtual int setup(HWND owner, int storeFlag) = 0;
    // One idle pass over the queue: 1 while work may remain, 0 once the queue is empty.
    virtual int runQueue() = 0;
    virtual int hasQueuedCommands() = 0;
    // Rich-edit texts print at once, not through the queue.
    virtual int printRichEditPair(HWND heading, HWND body) = 0;
    virtual int printRichEdit(HWND control) = 0;

    // The requests; each lays out, queues and answers 1 (printNode: 0 after a PrinterException,
    // which it has shown). Other exceptions of the layout reach the caller.
    // The image's pieces one below the other (text-only mode: only `piece`); with a part (image
    // pixels of the piece) only that part, scaled to fill the page, and no caption.
    virtual int printImage(std::shared_ptr<ImageNode> image, const std::string& title, int mode,
                           const std::string& text, int piece, const RECT* part);
    virtual int printNode(const DbNode& node, const std::string& title, int mode);
    virtual int printText(const std::string& text, const std::string& title, int mode);
    virtual int addCommand(const PrinterCommand& command);
    // For each image of the article, the figure entry of that index when its offset names an
    // image node (entries past the list or naming no image are skipped).
    virtual int printArticleImages(const DbNode& article, const std::string& title, int mode,
                                   const std::string& text,
                                   const std::vector<PrintedFigure>& figures);
    // A size in image pixels at `resolution` dots per inch as printer pixels at the print
    // resolution (nine tenths of the natural size).
    virtual int scaleY(int value, int resolution);
    virtual int scaleX(int value, int resolution);

    // The queue.
    // At the front: a command that could not run yet, or an image piece with bands left.
    void pushFront(const PrinterCommand& command);
    // Takes the first command; code NoCommand when the queue is empty.
    PrinterCommand nextCommand();
    size_t queueLength() const { return queue_.size(); }
    const std::deque<PrinterCommand>& queue() const { return queue_; }
    // Frees every queued command (texts, and the uses of figures).
    void clearQueue() { queue_.clear(); }
    // Turns the items of a laid-out command string into commands at the end of the queue: texts,
    // figures, page ends, horizontal rules, and vertical rules (split at page ends), then the
    // end of the document. A last page that would hold only its header line is dropped.
    // PrinterException 2008 for an item kind the printer does not draw.
    void queueLayout(CommandString& commandString);

    // A job: the mode, a new command string with the printer's factories and the title as the
    // page header, the text font (size 10, proportional, plain).
    int beginText(const std::string& title, int mode);
    // The job being laid out; valid between beginText and the end of the request.
    PrintJobText& job() { return *job_; }
    CommandString& commandString() { return *commandString_; }
    // Ends the job: the command string and its layout are dropped.
    void endJob();

    bool hasLayout() const { return layout_ != nullptr; }
    // The paged layout context (open printers only).
    LayoutContext& layoutContext() { return *layout_; }
    KezFont& fontSet() { return layout_->font(); }
    int horizontalResolution() const { return horizontalResolution_; }
    int verticalResolution() const { return verticalResolution_; }
    int jobMode() const { return jobMode_; }
    // The node of the last node or article request, for the figure and hyperlink factories.
    const DbNode& node() const { return node_; }

    // The part of an image piece to print (image pixels) and whether it is in force.
    RECT& sourceRect() { return sourceRect_; }
    bool rectFlag() const { return rectFlag_; }
    void setRectFlag(bool flag) { rectFlag_ = flag; }

    // The program's version text: page headers number their pages after it in the title.
    void setVersionText(std::string version) { versionText_ = std::move(version); }
    // Tests: every job's text is also written here as the print forms write it.
    void keepTranscript(std::string* transcript) { transcript_ = transcript; }

protected:
    // Installs the layout of an opened device: the width and the page height in pixels, the
    // dots per inch (images print at nine tenths of them).
    void setLayout(std::unique_ptr<KezFont> fontSet, int width, int pageHeight, int dpiX, int dpiY);
    void dropLayout();

private:
    // Places the pieces of an image as figures (one below the other, the caption under the
    // last); with a part in force, widens it to the page's proportions in mode 8.
    void placeImagePieces(std::shared_ptr<DbImage> image, int first, int count, int mode);

    std::unique_ptr<KezFont> fontSet_;
    std::unique_ptr<LayoutContext> layout_;
    int horizontalResolution_ = 0;
    int verticalResolution_ = 0;
    RECT sourceRect_{};
    bool rectFlag_ = false;
    int jobMode_ = 0;
    std::unique_ptr<CommandString> commandString_;
    std::unique_ptr<PrintJobText> job_;
    DbNode node_;
    std::deque<PrinterCommand> queue_;
    std::string versionText_;
    std::string* transcript_ = nullptr;
};

}  // namespace kez
