#include "html/print/PrinterManager.h"

#include <mutex>
#include <utility>

#include "data/ImageNode.h"
#include "data/KezException.h"
#include "platform/os/MessageBox.h"
#include "platform/os/StringTable.h"

namespace kez {

namespace {

HtmlArticleTreePrinter& htmlArticleTreePrinter()
{
    static HtmlArticleTreePrinter printer;
    return printer;
}

// The resource texts until the resource library provides them.
void registerPrinterTexts()
{
    static std::once_flag once;
    std::call_once(once, [] {
        using platform::StringTable;
        if (!StringTable::contains(PrinterManager::kMessageCannotPrint))
            StringTable::add(PrinterManager::kMessageCannotPrint,
                             "The printer could not be opened. Check the printer set-up and "
                             "try again.");
        if (!StringTable::contains(PrinterManager::kMessageFiguresLeftOut))
            StringTable::add(PrinterManager::kMessageFiguresLeftOut,
                             "These figures could not be read and were left out of the "
                             "printout:");
        if (!StringTable::contains(PrinterManager::kMessageCloseWhilePrinting))
            StringTable::add(PrinterManager::kMessageCloseWhilePrinting,
                             "Brimolt for Windows is still printing. If you close it now, the "
                             "rest of the printout is lost.\rClose anyway?");
    });
}

// Runs a printout that draws at once; a failure is shown, the document dropped and 0 answered.
template <class Printout>
int reportFailureOf(WindowsPrinter& printer, Printout&& print)
{
    try {
        return print();
    } catch (const PrinterException& e) {
        e.report();
        printer.abortDocument();
        return 0;
    }
}

void showCannotPrint()
{
    platform::showMessageBox(nullptr,
                             platform::StringTable::text(PrinterManager::kMessageCannotPrint), "",
                             MB_OK | MB_ICONERROR | MB_HELP, PrinterManager::kHelpCannotPrint);
}

}  // namespace

PrinterManager::PrinterManager()
{
    registerPrinterTexts();
    replacePrinter();
}

PrinterManager::~PrinterManager() = default;

void PrinterManager::replacePrinter()
{
    printer_.reset();
    printer_ = std::make_unique<WindowsPrinter>();
    printer_->open();
    printer_->setVersionText(versionText_);
}

void PrinterManager::setVersionText(std::string version)
{
    versionText_ = std::move(version);
    if (printer_)
        printer_->setVersionText(versionText_);
}

int PrinterManager::canPrint(int kind) const
{
    if (!printer_)
        return 0;
    if (kind == kPrintSetupCommand)
        return 1;
    return printer_->isOpen();
}

LayoutContext PrinterManager::pageInfo() const
{
    if (!printer_ || !printer_->hasLayout())
        throw PrinterException(MessageCode::NotCreated, "a printer");
    return printer_->layoutContext();
}

void PrinterManager::ensurePrinter()
{
    if (!printer_)
        throw PrinterException(MessageCode::NotCreated, "a printer");
    if (!printer_->isOpen() && !printer_->open())
        throw PrinterUnavailable();
}

int PrinterManager::printSetup(int storeFlag)
{
    if (!printer_)
        ensurePrinter();
    return printer_->setup(nullptr, storeFlag);
}

template <class Request>
int PrinterManager::request(Request&& run)
{
    try {
        ensurePrinter();
    } catch (const PrinterUnavailable&) {
        showCannotPrint();
        return 0;
    }
    return run();
}

int PrinterManager::printText(const std::string& text, int mode)
{
    return request([&] { return printer_->printText(text, "", mode); });
}

int PrinterManager::printTitledText(const std::string& text, const std::string& title, int mode)
{
    try {
        ensurePrinter();
    } catch (const std::exception&) {
        showCannotPrint();
        return 0;
    }
    return printer_->printText(text, title, mode);
}

int PrinterManager::printNode(const DbNode& node, const std::string& title, int mode)
{
    return request([&] { return printer_->printNode(node, title, mode); });
}

int PrinterManager::printHtmlArticleTree(const DbNode& node, const std::string& title)
{
    return request([&] {
        if (!htmlArticleTreePrinter())
            throw PrinterException(MessageCode::PrinterFailed, 0);
        htmlArticleTreePrinter()(node, title);
        return 1;
    });
}

int PrinterManager::printImage(std::shared_ptr<ImageNode> image, const std::string& title,
                               int mode, const std::string& text, int piece, const RECT* part)
{
    return request(
        [&] { return printer_->printImage(std::move(image), title, mode, text, piece, part); });
}

int PrinterManager::printArticleImages(const DbNode& article, const std::string& title, int mode,
                                       const std::string& text,
                                       const std::vector<PrintedFigure>& figures)
{
    return request(
        [&] { return printer_->printArticleImages(article, title, mode, text, figures); });
}

int PrinterManager::printRichEdit(HWND control)
{
    return request([&] { return reportFailureOf(*printer_, [&] { return printer_->printRichEdit(control); }); });
}

int PrinterManager::printRichEditPair(HWND heading, HWND body)
{
    return request(
        [&] { return reportFailureOf(*printer_, [&] { return printer_->printRichEditPair(heading, body); }); });
}

int PrinterManager::hasQueuedCommands()
{
    ensurePrinter();
    return printer_->hasQueuedCommands();
}

int PrinterManager::processQueue()
{
    if (!printer_)
        return 0;
    try {
        const int more = printer_->runQueue();
        reportFiguresLeftOut(printer_->takeFiguresLeftOut());
        return more;
    } catch (const KezException& e) {
        // Nothing of the failed document is written, and nothing of it runs into the next.
        e.report();
        printer_->abortDocument();
        printer_->clearQueue();
        return 0;
    }
}

int PrinterManager::clearQueue()
{
    if (!printer_)
        throw PrinterException(MessageCode::NotCreated, "a printer");
    printer_->clearQueue();
    return 1;
}

int PrinterManager::printOnChosenPrinter(const std::string& text)
{
    if (printer_ && !printer_->setup(nullptr, 0))
        return 0;
    int printed = 0;
    try {
        printed = request([&] {
            printer_->printText(text, "", kPrintWithFigures);
            while (processQueue() == 1) {
            }
            return 1;
        });
    } catch (...) {
        replacePrinter();
        throw;
    }
    replacePrinter();
    return printed;
}

bool PrinterManager::confirmClose()
{
    try {
        for (int pass = 0; pass < 10; ++pass)
            processQueue();
        if (hasQueuedCommands() != 1)
            return true;
        return platform::showMessageBox(
                   nullptr, platform::StringTable::text(kMessageCloseWhilePrinting), "",
                   MB_YESNO | MB_ICONWARNING | MB_HELP, kHelpCloseWhilePrinting) == IDYES;
    } catch (...) {
        return true;
    }
}

void setHtmlArticleTreePrinter(HtmlArticleTreePrinter printer)
{
    htmlArticleTreePrinter() = std::move(printer);
}

std::string figureName(ImageNode& image, int piece)
{
    std::string name = image.caption();
    if (name.empty())
        name = image.name();
    if (image.splitPieces() > 1)
        name += ", piece " + std::to_string(piece + 1);
    return name;
}

void reportFiguresLeftOut(const std::vector<std::string>& figures)
{
    if (figures.empty())
        return;
    registerPrinterTexts();
    std::string text = platform::StringTable::text(PrinterManager::kMessageFiguresLeftOut);
    for (const std::string& figure : figures)
        text += "\n" + figure;
    platform::showMessageBox(nullptr, text, "", MB_OK | MB_ICONWARNING, 0);
}

}  // namespace kez
