/*
 * Lays out a print request and turns it into a queue of drawing commands to be taken one by one. A
 * layout must be set first; each print call then starts a job with beginText, fills its command
 * string with markup or figures, and lets queueLayout walk the laid-out items and queue text,
 * lines, images, page ends and a final end of document. The job is dropped when the call ends,
 * while the queued commands stay for nextCommand. Resolutions, layout and font set serve all
 * requests until setLayout or dropLayout changes them.
 */
#include "html/print/PrinterBase.h"

#include <algorithm>

#include "data/KezException.h"
#include "html/print/NodePrintForms.h"
#include "html/print/PrintJobText.h"
#include "html/print/PrinterElements.h"
#include "images/dbimage/DbImage.h"
#include "pages/CommandStringCursor.h"

namespace kez {

namespace {

// Vertical-rule controls start 8 pixels above the line they stand on.
constexpr std::int32_t kRuleRise = 8;
// A vertical rule is drawn from this line down at the least, below the page header.
constexpr std::int32_t kLowestRuleTop = 97;

// Vertical-rule controls (the low 16 bits of a VerticalItem).
enum RuleControl { RuleTop = 0, RuleBottom = 1, RuleDraw = 2 };

// Drops the job's command string however the request ends.
class JobScope {
public:
    explicit JobScope(PrinterBase& printer) : printer_(printer) {}
    // Runs on a return and on an exception alike. endJob does not touch the queue, so commands
    // already queued are kept.
    ~JobScope() { printer_.endJob(); }
    JobScope(const JobScope&) = delete;
    JobScope& operator=(const JobScope&) = delete;

private:
    PrinterBase& printer_;
};

PrinterCommand command(std::int32_t code, std::int32_t x, std::int32_t y, std::int32_t font,
                       std::uint32_t data = 0)
{
    PrinterCommand c;
    c.code = code;
    c.x = x;
    c.y = y;
    c.font = font;
    c.data = data;
    return c;
}

}  // namespace

PrinterBase::PrinterBase() = default;

PrinterBase::~PrinterBase() = default;

// A length at the given resolution becomes printer pixels: 144 at 72 gives 1080 when the vertical
// resolution is 540. A resolution of 0 or less returns the value unscaled instead of dividing by
// it. The product is formed in long long, so it cannot overflow before the division.
int PrinterBase::scaleY(int value, int resolution)
{
    if (resolution <= 0)
        return value;
    return static_cast<int>(static_cast<long long>(value) * verticalResolution_ / resolution);
}

int PrinterBase::scaleX(int value, int resolution)
{
    if (resolution <= 0)
        return value;
    return static_cast<int>(static_cast<long long>(value) * horizontalResolution_ / resolution);
}

void PrinterBase::setLayout(std::unique_ptr<KezFont> fontSet, int width, int pageHeight, int dpiX,
                            int dpiY)
{
    // Must come first: assigning fontSet_ destroys the old font set, on which the old layout was
    // built.
    dropLayout();
    fontSet_ = std::move(fontSet);
    layout_ = std::make_unique<LayoutContext>(LayoutSurface::Printer, *fontSet_, width, pageHeight);
    // A tenth is taken off, so 600 dots per inch count as 540 and lengths scaled by scaleX and
    // scaleY come out a tenth smaller.
    horizontalResolution_ = dpiX - dpiX / 10;
    verticalResolution_ = dpiY - dpiY / 10;
}

void PrinterBase::dropLayout()
{
    // Taken down in the reverse order of building: the command string was built on the layout, and
    // the layout on the font set.
    endJob();
    layout_.reset();
    fontSet_.reset();
}

// ---- The queue ----

int PrinterBase::addCommand(const PrinterCommand& command)
{
    queue_.push_back(command);
    return 1;
}

void PrinterBase::pushFront(const PrinterCommand& command) { queue_.push_front(command); }

PrinterCommand PrinterBase::nextCommand()
{
    // An empty queue gives a default-made command, not an error.
    if (queue_.empty())
        return {};
    PrinterCommand first = std::move(queue_.front());
    queue_.pop_front();
    return first;
}

void PrinterBase::queueLayout(CommandString& commandString)
{
    // A request that fails half-way leaves nothing queued, so that it cannot run into the
    // document of the next.
    const size_t start = queue_.size();
    try {
        commandString.append("\n");
        KezFont& fonts = fontSet();
        const std::int32_t pageHeight = layoutContext().pageHeight();
        std::int32_t x = 0;
        std::int32_t y = 0;
        std::int32_t font = fonts.defaultFont();
        std::int32_t ruleTop = -1;
        std::int32_t ruleBottom = -1;
        bool ruleOpen = false;
        // Printed links are underlined, in the size and face of the text they stand in; the
        // layout sets the font of a link's text after the link starts.
        bool inLink = false;
        auto underlined = [&fonts](std::int32_t number) {
            fonts.setCurrentFont(number);
            fonts.selectFont(kKeepSize, kKeepFamily, kUnderline);
            return fonts.currentFont();
        };
        CommandStringCursor cursor(commandString);
        for (cursor.next(); !cursor.atEnd(); cursor.next()) {
            const CommandStringItem& item = *cursor.item();
            const std::int32_t value = item.value();
            switch (item.kind()) {
            case XItem: x = value; break;
            case LineItem: y = value % pageHeight; break;
            case FontItem:
                font = value;
                if (inLink)
                    font = underlined(font);
                break;
            case TextItem: {
                PrinterCommand text = command(TextCommand, x, y, font);
                text.text = item.text();
                addCommand(text);
                break;
            }
            case HyperlinkItem:
                // An item with an element opens a link and one without closes it. At the close the
                // plain style is chosen in the current size and face, so the text after the link
                // is not underlined.
                inLink = item.element() != nullptr;
                if (inLink) {
                    font = underlined(font);
                } else {
                    fonts.setCurrentFont(font);
                    fonts.selectFont(kKeepSize, kKeepFamily, kPlain);
                    font = fonts.currentFont();
                }
                break;
            case MetalinkItem: break;
            case FigureItem: {
                PrinterCommand figure = command(ImagePieceCommand, x, y, font);
                // The queue outlives the command string the element came from, so the queued
                // command needs a use of its own.
                item.element()->retain();
                figure.figure = ElementUse(item.element());
                addCommand(figure);
                break;
            }
            case PageItem:
                if (ruleOpen) {
                    // The open rule's part on the ending page, drawn where the rule ends.
                    CommandStringCursor ahead = cursor;
                    std::int32_t x2 = 0;
                    std::int32_t y2 = -1;
                    std::int32_t control = -1;
                    // Looks ahead for the open rule's draw control, whose x position the part on
                    // this page must share, and queues the part from ruleTop to the page's last
                    // line ahead of the page end. The search stops at the next RuleTop, where
                    // another rule begins. A rule over three pages gets a part at each of the two
                    // page breaks and the last one at its draw control.
                    while (control != RuleTop) {
                        ahead.next();
                        if (ahead.atEnd())
                            break;
                        const std::int32_t v = ahead.value();
                        if (ahead.kind() == XItem) {
                            x2 = v;
                        } else if (ahead.kind() == LineItem && y2 == -1) {
                            y2 = v % pageHeight;
                        } else if (ahead.kind() == VerticalItem) {
                            control = v & 0xFFFF;
                            if (control == RuleDraw)
                                addCommand(command(VerticalLineCommand, x2, y, font,
                                                   PrinterCommand::pack(y, ruleTop)));
                        }
                    }
                    // The rest of the rule starts at the first line after the break. When no line
                    // was found this is -1, which the draw control raises to kLowestRuleTop.
                    ruleTop = y2;
                }
                addCommand(command(EndPageCommand, x, y, font));
                break;
            case RuleItem: {
                // Columns count in widths of "0" of the font set's entry in use.
                const std::int32_t zeroWidth = fonts.textWidth("0");
                // The shift is unsigned so that a set top bit is not spread. With a 10, b 70 and a
                // "0" 12 wide, the packed values are 840 and 120.
                const std::int32_t a = static_cast<std::int32_t>(static_cast<std::uint32_t>(value) >> 16);
                const std::int32_t b = value & 0xFFFF;
                addCommand(command(HorizontalLineCommand, x, y, font,
                                   PrinterCommand::pack(b * zeroWidth, a * zeroWidth)));
                break;
            }
            case VerticalItem:
                // A rule takes three controls: top and bottom only note their places, and draw
                // queues the line. With its top at 200 and its bottom at 500 it runs from 192 to
                // 492; a top of 50 is moved down to 97.
                switch (value & 0xFFFF) {
                case RuleTop:
                    ruleTop = y - kRuleRise;
                    ruleOpen = true;
                    break;
                case RuleBottom: ruleBottom = y - kRuleRise; break;
                case RuleDraw:
                    ruleOpen = false;
                    ruleTop = std::max(ruleTop, kLowestRuleTop);
                    addCommand(command(VerticalLineCommand, x, y, font,
                                       PrinterCommand::pack(ruleBottom, ruleTop)));
                    break;
                default: break;
                }
                break;
            default:
                throw PrinterException(MessageCode::InvalidCommand, "parse",
                                       static_cast<int>(item.kind()));
            }
        }

        // A last page that would hold only its header line is not printed.
        if (queue_.size() >= start + 2 && queue_.back().code == TextCommand &&
            queue_[queue_.size() - 2].code == EndPageCommand) {
            // The test against start keeps both removals within this request's own commands.
            queue_.pop_back();
            queue_.pop_back();
        }
        addCommand(command(EndDocumentCommand, x, y, font));
    } catch (...) {
        queue_.erase(queue_.begin() + static_cast<std::ptrdiff_t>(start), queue_.end());
        throw;
    }
}

// ---- Jobs ----

int PrinterBase::beginText(const std::string& title, int mode)
{
    if (!layout_)
        throw PrinterException(MessageCode::NotCreated, "a printer");
    endJob();
    jobMode_ = mode;
    commandString_ = std::make_unique<CommandString>(*layout_);
    commandString_->setFigureFactory([this](int n) { return makePrinterFigure(*this, n); });
    commandString_->setHyperlinkFactory([this](int n) { return makePrinterHyperlink(*this, n); });
    commandString_->setMetalinkFactory([this](int n) { return makePrinterMetalink(*this, n); });
    commandString_->setTitle(title);
    commandString_->setVersionText(versionText_);
    job_ = std::make_unique<PrintJobText>(*commandString_, transcript_);
    const int font = fontSet().selectFont(10, kProportionalFamily, kPlain);
    commandString_->addItem(FontItem, font);
    return 1;
}

void PrinterBase::endJob()
{
    // job_ holds a reference to the command string, so it goes first.
    job_.reset();
    commandString_.reset();
}

int PrinterBase::printText(const std::string& text, const std::string& title, int mode)
{
    beginText(title, mode);
    JobScope scope(*this);
    // The text reaches the command string by parse and not through the job, so the transcript has
    // to be written here.
    if (transcript_)
        *transcript_ += text;
    commandString_->parse(text);
    queueLayout(*commandString_);
    return 1;
}

void PrinterBase::placeImagePieces(std::shared_ptr<DbImage> image, int first, int count, int mode)
{
    for (int index = first; index < first + count; ++index) {
        auto figure = std::make_unique<PrinterFigureClass>(*this, image, index);
        DbImagePiece& piece = *figure->piece();
        RECT& r = sourceRect_;
        if (rectFlag_ && (mode & kPrintFitPart) && r.right > r.left && r.bottom > r.top) {
            // Widens the part to the page's proportions around its middle, within the piece.
            const long long resolution = piece.resolution();
            const long long across = resolution * (layoutContext().width() - horizontalResolution_);
            const long long down = resolution * layoutContext().pageHeight();
            // kx and ky are the magnifications at which the part would fill the page's width, less
            // one horizontal resolution, and its height. The smaller one limits the size, and the
            // other direction is widened to match. With both resolutions 540, a layout 4320 wide
            // and 5400 high and a piece resolution of 100, a part of 100 x 100 has kx 7 and ky 10,
            // so its height grows to 142.
            const double kx =
                static_cast<double>(across) / (static_cast<double>(horizontalResolution_) * (r.right - r.left));
            const double ky =
                static_cast<double>(down) / (static_cast<double>(verticalResolution_) * (r.bottom - r.top));
            // Grows the range evenly on both sides; where it passes an edge it is shifted back
            // inside, then cut. A range of 50 to 150 wanted at 300 becomes -50 to 250, then 0 to
            // 300, and a limit of 250 cuts it to 0 to 250.
            auto widen = [](LONG& low, LONG& high, long long size, LONG limit) {
                const LONG d = static_cast<LONG>((low + size - high) / 2);
                low -= d;
                high += d;
                if (low < 0) {
                    high -= low;
                    low = 0;
                    high = std::min(high, limit);
                } else if (high > limit) {
                    low += limit - high;
                    high = limit;
                    low = std::max<LONG>(low, 0);
                }
            };
            if (ky < kx)
                widen(r.left, r.right,
                      static_cast<long long>(across / (horizontalResolution_ * ky)), piece.width());
            else
                widen(r.top, r.bottom, static_cast<long long>(down / (verticalResolution_ * kx)),
                      piece.height());
        }
        if (index + 1 == count)
            figure->caption = rectFlag_ ? std::string() : image->caption();
        job().addFigure(std::move(figure));
    }
}

int PrinterBase::printImage(std::shared_ptr<ImageNode> image, const std::string& title, int mode,
                            const std::string& text, int piece, const RECT* part)
{
    beginText(title, mode & 7);
    JobScope scope(*this);
    rectFlag_ = part != nullptr;
    if (part)
        sourceRect_ = *part;
    // Read before the image is moved into the DbImage, after which this pointer is empty.
    const int pieces = image->splitPieces();
    auto dbImage = std::make_shared<DbImage>(std::move(image));
    if (mode & kPrintTextOnly)
        placeImagePieces(dbImage, piece, 1, mode);
    else
        placeImagePieces(dbImage, 0, pieces, mode);
    if (!text.empty())
        job().append(text);
    queueLayout(*commandString_);
    return 1;
}

int PrinterBase::printArticleImages(const DbNode& article, const std::string& title, int mode,
                                    const std::string& text,
                                    const std::vector<PrintedFigure>& figures)
{
    beginText(title, mode);
    JobScope scope(*this);
    const int images = article.imageCount();
    for (int i = 0; i < images && i < static_cast<int>(figures.size()); ++i) {
        const PrintedFigure& entry = figures[static_cast<size_t>(i)];
        if (entry.imageOffset == 0)
            continue;
        auto node = article.nodeAt(entry.imageOffset);
        if (!node || node->typeCode() != 5)
            continue;
        auto image = std::make_shared<DbImage>(article, entry.imageOffset);
        // The low 16 bits are taken as signed: 0x10002 gives 2 pieces, and 0xFFFF gives -1, which
        // places none.
        const int count = static_cast<std::int16_t>(entry.pieceCount & 0xFFFF);
        for (int j = 0; j < count; ++j) {
            auto figure = std::make_unique<PrinterFigureClass>(*this, image, j);
            if (j == count - 1)
                figure->caption = image->caption();
            job().addFigure(std::move(figure));
        }
        if (i != images - 1)
            job().append("\n \n \n");
    }
    if (!text.empty())
        job().append(text);
    queueLayout(*commandString_);
    return 1;
}

int PrinterBase::printNode(const DbNode& node, const std::string& title, int mode)
{
    beginText(title, mode);
    JobScope scope(*this);
    node_ = node;
    // A PrinterException is reported and becomes a result of 0; other exceptions go on to the
    // caller. JobScope ends the job in either case.
    try {
        printNodeByType(*this, node, job(), true, 0);
        queueLayout(*commandString_);
    } catch (const PrinterException& e) {
        e.report();
        return 0;
    }
    return 1;
}

}  // namespace kez
