#include "pages/views/ArticleWnd.h"

#include <algorithm>

#include "data/BlockType.h"
#include "data/ImageNode.h"
#include "data/KezException.h"
#include "data/NodePath.h"
#include "images/dbimage/DbImage.h"
#include "pages/CommandStringCursor.h"
#include "pages/LayoutContext.h"
#include "pages/gdi/GdiFont.h"
#include "platform/framework/GdiWrappers.h"
#include "platform/framework/WinApp.h"
#include "platform/gdi/SystemMetrics.h"
#include "resources/kez/AnnotationResources.h"
#include "shell/controls/Colors.h"
#include "shell/controls/NamedBitmaps.h"
#include "shell/features/ArticlePageRules.h"
#include "shell/features/DbFeature.h"
#include "shell/features/GuiView.h"
#include "shell/features/Page.h"
#include "shell/owncontrols/AButton.h"
#include "shell/owncontrols/ITButton.h"
#include "shell/owncontrols/ImgInfo.h"
#include "shell/services/AnnotationDialogs.h"
#include "shell/services/AppCommandSeams.h"
#include "shell/services/AppServices.h"
#include "shell/services/FeatureStack.h"
#include "shell/services/OpenData.h"
#include "shell/services/PaneViews.h"
#include "shell/services/ProgramSession.h"

namespace kez {

namespace {

constexpr char kCsi = '\x9b';
// Figure buttons: push buttons that stay pushed while their figure is shown, made hidden and
// shown when placed.
constexpr std::uint32_t kFigureButtonStyle =
    AButton::kPushButton | AButton::kLatching | AButton::kHidden;
// A camera button: the same with the bitmap "IMAGECAMERA" for its face.
constexpr std::uint32_t kCameraButtonStyle = kFigureButtonStyle | AButton::kBitmapButton;

// The figure of a node that is neither image nor table: one button that opens the node.
class NodeFigure : public ImageFigure {
public:
    DbNode target;
};

// The child of a node's parent (the node a generated article was made from) at an offset.
DbNode childAtOffset(const DbNode& article, std::int32_t offset)
{
    DbNode parent = article.parent();
    if (parent.empty())
        return {};
    for (DbNode child = parent.firstChild(); !child.empty(); child = child.sibling(0))
        if (child.offset() == offset)
            return child;
    return {};
}

// The quarter turns the first piece of an image is stored in; 0 when it cannot be read.
int firstPieceRotation(ImageNode& image)
{
    try {
        if (auto piece = image.piece(0))
            return piece->orientation & 3;
    } catch (const KezException&) {
    }
    return 0;
}

// The caption in lines no wider than `room` in the font current in `fonts`, broken at blanks; a
// word wider than the room stands on a line of its own. One line when it fits whole.
std::vector<std::string> wrapCaption(KezFont& fonts, const std::string& caption, int room)
{
    std::vector<std::string> lines;
    if (caption.empty() || fonts.textWidth(caption) <= room)
        return lines;
    std::string line;
    size_t start = 0;
    while (start < caption.size()) {
        size_t end = caption.find(' ', start);
        if (end == std::string::npos)
            end = caption.size();
        const std::string word = caption.substr(start, end - start);
        const std::string longer = line.empty() ? word : line + " " + word;
        if (!line.empty() && fonts.textWidth(longer) > room) {
            lines.push_back(line);
            line = word;
        } else {
            line = longer;
        }
        start = end + 1;
    }
    lines.push_back(line);
    return lines;
}

// The name beside the button of a node figure. A table names itself by its own title: a
// table's qualified name is its parent's, the node the article was made from.
std::string figureNodeName(const DbNode& target)
{
    if (target.type() == TableRecordBlock) {
        try {
            target.table();  // the title is read with the table
            if (std::string title = target.nodeName(); !title.empty())
                return title;
        } catch (const KezException&) {
            // a table that does not parse keeps the name it has
        }
    }
    return target.qualifiedName();
}

}  // namespace

BEGIN_MESSAGE_MAP(ArticleWnd, MarkupWnd)
    ON_WM_CREATE()
    ON_WM_PAINT()
    ON_WM_SETCURSOR()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONDBLCLK()
END_MESSAGE_MAP()

ArticleWnd::ArticleWnd(const RECT& rect, DbNode node, PageShowImage* images,
                       FeatureCommands* links)
    : MarkupWnd(rect, kNoControlId, WindowId::None),
      node_(std::move(node)),
      images_(images),
      links_(links)
{
}

ArticleWnd::~ArticleWnd()
{
    // The figures own their buttons: they go with the layout, before the fonts and the context.
    buttons_.clear();
    keyboardLinks_.clear();
    mouseAreas_.clear();
    layout_.reset();
    context_.reset();
}

int ArticleWnd::OnCreate(CREATESTRUCTA* cs)
{
    if (GuiControl::OnCreate(cs) == -1)
        return -1;
    fonts_ = makeFonts();
    fonts_->setCurrentFont(fonts_->defaultFont());
    maxTextWidth_ = widestText(fonts_->textWidth("0"));
    RECT area{0, 0, rect_.right - rect_.left, rect_.bottom - rect_.top};
    if (CWnd* parent = GetParent()) {
        if (auto* view = dynamic_cast<GuiView*>(parent)) {
            view->ScrollToPosition(POINT{0, 0});
        }
        CRect client;
        parent->GetClientRect(&client);
        area = client;
    }
    try {
        layout(area);
    } catch (const KezException& e) {
        // A layout error (2031 among them) or a figure that cannot be read: shown, no window.
        e.report();
        return -1;
    }
    if (pressesFirstFigure() && hasFigures_ && figureButton(kFirstFigureId)) {
        pressedId_ = kFirstFigureId;
        if (const FigureButton* first = figureButton(kFirstFigureId)) {
            first->button->setPressed(1);
            if (images_ && first->piece != -2)
                images_->showImagePage(first->figureNumber, first->piece);
        }
    }
    return 0;
}

void ArticleWnd::resize(int width, int height)
{
    if (!layout_ || width < 1 || width > 32766)
        return;
    int wide = maxTextWidth_ + textMargin();
    if (!relayoutPending_ && ((width >= wide && layoutWidth_ == maxTextWidth_) ||
                              (width < wide && width == rect_.right - rect_.left))) {
        return;
    }
    if (!GetParent())
        return;
    if (width == failedWidth_ && !relayoutPending_)
        return;
    CWaitCursor wait;
    try {
        layout(RECT{0, 0, width, height});
        failedWidth_ = 0;
    } catch (const KezException& e) {
        // The layout shown stays; the same width is not tried again.
        failedWidth_ = width;
        e.report();
    }
}

void ArticleWnd::changeFont()
{
    relayoutPending_ = true;
    if (fonts_) {
        fonts_->setCurrentFont(fonts_->defaultFont());
        maxTextWidth_ = widestText(fonts_->textWidth("0"));
    }
    CRect client;
    if (CWnd* parent = GetParent())
        parent->GetClientRect(&client);
    resize(client.Width(), client.Height());
}

// The layout is made in full before it replaces the one shown, so that an article too tall
// for the width (2031) leaves the page as it was.
bool ArticleWnd::layout(const RECT& given)
{
    RECT area = given;
    area.right -= rightGap();
    const int margin = textMargin();
    int width = std::min(maxTextWidth_, static_cast<int>(area.right - area.left) - margin);
    if (width < 1)
        width = 1;
    if (width == layoutWidth_ && !relayoutPending_ && layout_)
        return false;

    auto context = std::make_unique<LayoutContext>(LayoutSurface::Window, *fonts_, width,
                                                   area.bottom - area.top);
    auto made = std::make_unique<CommandString>(*context);
    Pending pending;
    made->setFigureFactory(
        [this, &pending, &made = *made](int n) { return makeFigure(n, pending, made); });
    made->setHyperlinkFactory([this](int n) { return makeHyperlink(n); });
    made->setMetalinkFactory([this](int n) { return makeMetalink(n); });
    made->parse(layoutText(*context));
    CommandStringCursor cursor(*made);
    if (cursor.lastLine() > kTallestLayout)
        throw CommandStringException(MessageCode::ArticleTooLong);

    // The new layout replaces the old one (whose figures take their buttons with them).
    buttons_.clear();
    mouseAreas_.clear();
    layout_ = std::move(made);
    context_ = std::move(context);
    layoutWidth_ = width;
    relayoutPending_ = false;
    figureButtonCount_ = pending.buttonsMade;
    hasFigures_ = pending.hasFigures;
    pieces_ = std::move(pending.pieces);
    printedFigures_ = std::move(pending.printedFigures);
    if (figureButtonIndex(pressedId_) >= figureButtonCount_)
        pressedId_ = 0;

    // Marks of notes at the last line may stand below it: the window reaches down to them.
    int bottom = area.top + cursor.end();
    for (const NoteMark& mark : noteMarks(node_, layout_.get()))
        bottom = std::max(bottom, static_cast<int>(area.top + mark.rect.bottom));
    // Text that cannot wrap (a table wider than the pane) widens the window; the view scrolls.
    const int shown = std::max(width, cursor.width());
    int contentRight = shown + margin + static_cast<int>(area.left);
    int extent = shown + margin > area.right - area.left ? contentRight + rightGap() : 0;
    auto* view = dynamic_cast<GuiView*>(GetParent());
    bool scrolledBefore = view && hasScrollBar(view->m_hWnd, SB_VERT);
    fitToLayout(RECT{area.left, area.top, contentRight, bottom},
                {RECT{0, 0, extent, bottom}, SIZE{std::max(extent, contentRight), bottom}});
    placeFigureButtons();
    buildKeyboardLinks();
    Invalidate();
    laidOut();
    bool scrollsNow = bottom > given.bottom;
    return scrollsNow != scrolledBefore;
}

// A figure is an image (one button per piece), a table (one "Table" button) or, in an article
// made of a node's children, another node (one button that opens it). A window of camera
// buttons gives every image and table one camera button and a blank caption.
std::unique_ptr<CommandStringFigure> ArticleWnd::makeFigure(int number, Pending& into,
                                                            const CommandString& layout)
{
    into.hasFigures = true;
    if (node_.empty())
        return nullptr;
    std::unique_ptr<ImageFigure> figure;
    auto info = std::make_unique<ImgInfo>();
    std::string caption = "Image";
    int pieces = 1;
    try {
        DbImage image(node_, number);
        auto imageNode = image.node();
        pieces = std::max<int>(1, imageNode->splitPieces());
        info->rows = std::max<int>(1, imageNode->splitRows());
        info->columns = std::max<int>(1, imageNode->splitColumns());
        info->caption = image.caption();
        info->rotation = firstPieceRotation(*imageNode);
        figure = std::make_unique<ImageFigure>();
    } catch (const ImageException& e) {
        if (e.code() != MessageCode::WrongTypeAtOffset && e.code() != MessageCode::HyperlinkTargetMissing)
            throw;
        info->rows = info->columns = 1;
        try {
            node_.tableAt(number);
            caption = "Table";
            pieces = 1;
            figure = std::make_unique<ImageFigure>();
        } catch (const KezException&) {
            DbNode target = childAtOffset(node_, number);
            if (target.empty())
                throw;
            auto nodeFigure = std::make_unique<NodeFigure>();
            nodeFigure->target = target;
            info->caption = figureNodeName(target);
            caption = "Open";
            figure = std::move(nodeFigure);
        }
    }
    const bool camera = caption != "Open" && cameraButtons();
    const int piecesOf = caption == "Image" && !camera ? pieces : 1;
    into.printedFigures.emplace_back(number, caption == "Image" ? pieces : 1);
    if (camera) {
        info->rows = info->columns = 1;
        info->rotation = 0;
        info->caption = " ";
    }
    info->pieces = piecesOf;
    info->figure = figure.get();
    ProgramSession* session = programSession();
    int fontHeight = session ? session->systemFontHeight() : 16;
    RECT buttonRect = camera ? RECT{0, 0, 26, fontHeight + 2} : RECT{0, 0, 64, fontHeight + 6};
    for (int p = 0; p < piecesOf; ++p) {
        const int id = figureButtonId(into.buttonsMade);
        if (id < 0)
            break;
        ++into.buttonsMade;
        auto button = std::make_unique<AButton>(
            buttonRect, camera ? "IMAGECAMERA" : caption, id, figure.get(),
            camera ? kCameraButtonStyle : kFigureButtonStyle);
        button->create(this, POINT{0, 0});
        into.pieces[button.get()] = caption == "Image" ? p : (caption == "Table" ? -1 : -2);
        info->buttons.push_back(std::move(button));
    }
    int bw = 64, bh = fontHeight + 6;
    if (!info->buttons.empty()) {
        CRect client;
        info->buttons.back()->GetClientRect(&client);
        if (client.Width() > 0) {
            bw = client.Width();
            bh = client.Height();
        }
    }
    if (piecesOf == 1) {
        const int grow = camera ? 2 : 5;
        bw += grow;
        bh += grow;
        for (auto& button : info->buttons)
            button->setRect(RECT{0, 0, bw, bh});
    }
    info->buttonWidth = bw;
    info->buttonHeight = bh;
    info->orderButtons();
    figure->width = bw * info->columns + 4;
    figure->height = bh * info->rows + (camera ? 4 : 8);
    // A caption too long for the room beside (one piece) or above (more) the buttons wraps; the
    // figure grows by the lines past the first.
    const CommandString::FigureRoom room = layout.figureRoom(figure->width);
    fonts_->setCurrentFont(fonts_->selectFont(10, kProportionalFamily, kBold));
    const int captionLine = fonts_->lineHeight();
    if (!camera)
        info->captionLines = wrapCaption(
            *fonts_, info->caption, room.right - room.left - (piecesOf > 1 ? 0 : figure->width));
    const int moreLines = std::max<int>(0, static_cast<int>(info->captionLines.size()) - 1);
    if (piecesOf > 1) {
        fonts_->setCurrentFont(fonts_->defaultFont());
        figure->height += fonts_->lineHeight() + 4 + moreLines * captionLine;
    } else if (moreLines > 0) {
        figure->height = std::max(figure->height, (moreLines + 1) * captionLine + 4);
    }
    figure->info = std::move(info);
    return figure;
}

std::string ArticleWnd::layoutText(LayoutContext&) { return node_.text(); }

std::unique_ptr<CommandStringHyperlink> ArticleWnd::makeHyperlink(int number)
{
    auto link = std::make_unique<ArticleHyperlink>();
    link->target = node_.findNodePath(number, DbNode::PathMatch::MatchingOnly);
    std::string name = link->target ? link->target->text() : std::string();
    if (name.empty() && link->target) {
        std::string heading = link->target->toDbNode().heading();
        name = heading;
        size_t end = heading.size();
        while (end > 0) {
            size_t colon = heading.rfind(':', end - 1);
            size_t start = colon == std::string::npos ? 0 : colon + 1;
            std::string part = heading.substr(start, end - start);
            if (part.find_first_not_of(' ') != std::string::npos) {
                name = part;
                break;
            }
            if (colon == std::string::npos)
                break;
            end = colon;
        }
    }
    link->text = std::string(1, kCsi) + " 10C" + kCsi + " 1mSee: " + name + kCsi + " 0m";
    return link;
}

std::unique_ptr<CommandStringMetalink> ArticleWnd::makeMetalink(int number)
{
    auto link = std::make_unique<ArticleMetalink>();
    FeatureStack* features = featureStack();
    Feature* feature = features ? features->currentFeature() : nullptr;
    if (feature && feature->type() == kMaintenanceFeature)
        return link;
    link->target = node_.findNodePath(number, DbNode::PathMatch::MatchingOnly);
    link->text = std::string(1, kCsi) + " 1m" + kCsi + " 4m";
    return link;
}

// Shows each button at its place and records the tops.
void ArticleWnd::placeFigureButtons()
{
    buttons_.clear();
    fonts_->selectFont(10, kProportionalFamily, kBold);
    int captionHeight = fonts_->lineHeight();
    const int margin = textMargin();
    forEachFigure<ImageFigure>(layout_.get(), [&](ImageFigure& figure, int x, int y) {
        if (!figure.info)
            return;
        ImgInfo& info = *figure.info;
        const int captionLines = std::max<int>(1, static_cast<int>(info.captionLines.size()));
        int top = y + (info.pieces > 1 ? captionLines * captionHeight + 4 : 0);
        for (size_t i = 0; i < info.buttons.size(); ++i) {
            AButton* button = info.buttons[i].get();
            int row = info.columns > 0 ? static_cast<int>(i) / info.columns : 0;
            int column = info.columns > 0 ? static_cast<int>(i) % info.columns : 0;
            int left = x + margin + column * info.buttonWidth;
            int buttonTop = top + row * info.buttonHeight;
            button->setRect(
                RECT{left, buttonTop, left + info.buttonWidth, buttonTop + info.buttonHeight});
            if (button->m_hWnd)
                button->SetWindowPos(nullptr, left, buttonTop, info.buttonWidth,
                                     info.buttonHeight,
                                     SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
            button->setPressed(button->controlId() == pressedId_ ? 1 : 0);
            auto piece = pieces_.find(button);
            buttons_.push_back({button, figure.number,
                                piece == pieces_.end() ? 0 : piece->second, buttonTop});
        }
    });
}

bool ArticleWnd::isFigureCommand(UINT id) { return figureButtonIndex(static_cast<int>(id)) >= 0; }

const ArticleWnd::FigureButton* ArticleWnd::figureButton(int id) const
{
    for (const FigureButton& b : buttons_)
        if (b.button->controlId() == id)
            return &b;
    return nullptr;
}

std::vector<std::pair<int, int>> ArticleWnd::figures() const
{
    std::vector<std::pair<int, int>> out;
    for (const FigureButton& b : buttons_) {
        if (!out.empty() && out.back().first == b.figureNumber && b.piece > 0)
            ++out.back().second;
        else
            out.push_back({b.figureNumber, 1});
    }
    return out;
}

void ArticleWnd::buildKeyboardLinks()
{
    int focusedKey = 0, focusedKind = -1;
    if (const AJumplink* focused = keyboardLinks_.linkAt(keyboardFocus_)) {
        focusedKey = focused->key;
        focusedKind = focused->kind;
    }
    keyboardLinks_.clear();
    if (!layout_)
        return;
    CommandStringCursor cursor(*layout_);
    LayoutWalk walk;
    walk.margin = walk.x = textMargin();
    CommandStringElement* lastLink = nullptr;
    int linksMet = 0;
    for (cursor.next(); !cursor.atEnd(); cursor.next()) {
        walk.take(cursor);
        if (cursor.kind() == TextItem && walk.link && followsTextLinks()) {
            if (walk.link != lastLink) {
                lastLink = walk.link;
                ++linksMet;
            }
            if (walk.inHyperlink)
                fonts_->setCurrentFont(fonts_->selectFont(10, kKeepFamily, kBold | kUnderline));
            else
                fonts_->setCurrentFont(walk.font);
            const std::string& text = cursor.item()->text();
            auto link = std::make_unique<KbJumpLink>();
            link->kind = walk.inHyperlink ? kTextLink : kMetaTextLink;
            link->rect = RECT{walk.x, walk.y, walk.x + fonts_->textWidth(text),
                              walk.y + fonts_->lineHeight()};
            link->key = walk.link->number + linksMet;
            link->text = text;
            keyboardLinks_.add(std::move(link));
        } else if (cursor.kind() == FigureItem) {
            auto* figure = dynamic_cast<ImageFigure*>(cursor.item()->figure());
            if (!figure || !figure->info)
                continue;
            for (const auto& button : figure->info->buttons) {
                auto link = std::make_unique<KbJumpLink>();
                link->kind = kChildButtonLink;
                link->rect = *button->rect();
                link->key = button->controlId();
                keyboardLinks_.add(std::move(link));
            }
        }
    }
    addNoteLinks(
        noteMarks(node_, layout_.get()),
        [this](const NoteMark& mark) {
            return mark.index + appCommandSeams().nodeAnnotationTextOffset(node_, mark.index);
        },
        textMargin() - 4, CommandStringCursor(*layout_).end());
    if (focusedKind >= 0)
        selectLink(focusedKey, focusedKind);
}

// Paints the band of the parent's client area that the window covers, walking only the items
// from the line above the band to two lines below it.
void ArticleWnd::OnPaint()
{
    CPaintDC dc(this);
    if (!layout_)
        return;
    RECT band = visibleBand(rect_.top);
    mouseAreas_.clear();
    BandPainter painter;
    painter.margin = textMargin();
    painter.linesBelow = 2;
    int linkFont = -1;
    painter.linkFont = [&](const LayoutWalk& walk) {
        if (!walk.inHyperlink)
            return walk.font;
        if (linkFont < 0) {
            fonts_->setCurrentFont(walk.font);
            linkFont = fonts_->selectFont(10, kKeepFamily, kBold | kUnderline);
        }
        return linkFont;
    };
    if (followsTextLinks()) {
        painter.linkArea = [this](const RECT& area, const LayoutWalk& walk) {
            if (walk.inHyperlink)
                mouseAreas_.add(std::make_unique<AHyperlink>(
                    area, static_cast<CommandStringHyperlink*>(walk.link)));
            else
                mouseAreas_.add(std::make_unique<AMetalink>(
                    area, static_cast<CommandStringMetalink*>(walk.link)));
        };
    }
    int captionFont = fonts_->selectFont(10, kProportionalFamily, kBold);
    painter.figure = [&](CDC& dc, CommandStringFigure& element, const LayoutWalk& walk) {
        auto* figure = dynamic_cast<ImageFigure*>(&element);
        if (!figure || !figure->info || figure->info->caption.empty())
            return;
        const ImgInfo& info = *figure->info;
        dc.SelectObject(fonts_->handle(captionFont));
        fonts_->setCurrentFont(captionFont);
        int lineHeight = fonts_->lineHeight();
        const std::vector<std::string> lines =
            info.captionLines.empty() ? std::vector<std::string>{info.caption} : info.captionLines;
        const int height = lineHeight * static_cast<int>(lines.size());
        int x = walk.x, y = walk.y;
        if (info.pieces <= 1) {
            x += figure->width;
            if (info.buttonHeight > height)
                y += (info.buttonHeight - height) / 2;
        }
        dc.SetTextColor(colors().windowText);
        for (const std::string& line : lines) {
            dc.TextOut(x, y, line.c_str(), static_cast<int>(line.size()));
            y += lineHeight;
        }
    };
    preparePainter(painter);
    paintBand(dc, *layout_, band, painter);
    paintOver(dc);
    drawNoteMarks(dc, noteMarks(node_, layout_.get()), band, &mouseAreas_);
    showLinkFocus(true);
}

BOOL ArticleWnd::OnSetCursor(CWnd*, UINT, UINT)
{
    POINT p{};
    GetCursorPos(&p);
    ScreenToClient(&p);
    if (isPlacingNote())
        SetCursor(LoadCursorA(nullptr, IDC_CROSS));
    else if (mouseAreas_.hitTest(p))
        SetCursor(linkCursor());
    else
        SetCursor(LoadCursorA(nullptr, IDC_ARROW));
    return TRUE;
}

void ArticleWnd::OnLButtonDown(UINT, CPoint point)
{
    if (isPlacingNote()) {
        placeNote(node_, layout_.get(), point.y, imageIdInOtherPane());
        if (!layout_)
            return;
        buildKeyboardLinks();
        Invalidate();
        return;
    }
    if (const AJumplink* area = mouseAreas_.hitTest(point))
        followArea(*area);
}

void ArticleWnd::followArea(const AJumplink& area)
{
    OpenData* data = openData();
    try {
        switch (area.kind) {
        case kHyperlinkArea: {
            auto& link = static_cast<const AHyperlink&>(area);
            if (link.link && link.link->target && links_)
                links_->followLink(link.link->target->toDbNode());
            break;
        }
        case kMetalinkArea: {
            auto& link = static_cast<const AMetalink&>(area);
            if (link.link && link.link->target && links_)
                links_->followLink(link.link->target->toDbNode());
            break;
        }
        case kAnnotationArea:
            if (appCommandSeams().editNodeAnnotation &&
                !appCommandSeams().editNodeAnnotation(node_, area.key))
                buildKeyboardLinks();
            Invalidate();
            break;
        case kFigureButtonArea: pressFigure(area.key); break;
        default: break;
        }
    } catch (const KezException& e) {
        if (data)
            data->handleDbError(&e);
        else
            e.report();
    }
}

BOOL ArticleWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    UINT id = LOWORD(wParam);
    if (isFigureCommand(id)) {
        pressFigure(static_cast<int>(id));
        return TRUE;
    }
    if (id == ID_START_PLACING_ANNOTATION) {
        startPlacing();
        return TRUE;
    }
    if (id == ID_END_PLACING_ANNOTATION) {
        endPlacingNote();
        return TRUE;
    }
    return GuiControl::OnCommand(wParam, lParam);
}

void ArticleWnd::startPlacing()
{
    if (!node_.empty() && node_.id() != -1)
        startPlacingNote();
}

void ArticleWnd::pressFigure(int id)
{
    PaneViews* panes = paneViews();
    if (isPlacingNote()) {
        endPlacingNote();
        if (CWnd* main = AfxGetMainWnd())
            main->SendMessage(WM_COMMAND, kCloseAnnotationPlaceCommand);
        UpdateWindow();
    }
    int maximized = panes ? panes->maximizedPane() : 0;
    if (id == pressedId_ && maximized == 0)
        return;
    if (const FigureButton* pressed = figureButton(pressedId_))
        pressed->button->setPressed(0);
    const FigureButton* chosen = figureButton(id);
    if (!chosen)
        return;
    chosen->button->setPressed(1);
    pressedId_ = id;
    if (chosen->piece == -2) {
        auto* figure = dynamic_cast<NodeFigure*>(figureForControl(id));
        if (figure && links_)
            links_->goTo(figure->target);
        return;
    }
    if (images_)
        images_->showImagePage(chosen->figureNumber, chosen->piece);
}

void ArticleWnd::scrollToFigure()
{
    auto* view = dynamic_cast<GuiView*>(GetParent());
    const FigureButton* pressed = figureButton(pressedId_);
    if (!view || !pressed || !hasScrollBar(view->m_hWnd, SB_VERT))
        return;
    view->ScrollToPosition(POINT{0, pressed->top});
}

std::string ArticleWnd::itemLines()
{
    std::string out;
    if (!layout_)
        return out;
    CommandStringCursor cursor(*layout_);
    for (cursor.next(); !cursor.atEnd(); cursor.next()) {
        const CommandStringItem* item = cursor.item();
        switch (cursor.kind()) {
        case XItem: out += "X\t" + std::to_string(cursor.value()); break;
        case LineItem: out += "Y\t" + std::to_string(cursor.value()); break;
        case FontItem: out += "Font\t" + std::to_string(cursor.value()); break;
        case TextItem: out += "Text\t" + item->text(); break;
        case HyperlinkItem: out += item->element() ? "Start Hyperlink" : "End Hyperlink"; break;
        case FigureItem: {
            auto* figure = dynamic_cast<ImageFigure*>(item->figure());
            int pieces = figure && figure->info ? figure->info->pieces : 1;
            out += pieces < 2 ? std::string("Figure") : std::to_string(pieces) + " Figures";
            int number = 0;
            if (figure && figure->info && !figure->info->buttons.empty())
                if (CommandStringFigure* registered =
                        figureForControl(figure->info->buttons.front()->controlId()))
                    number = registered->number;
            out += "\t" + std::to_string(number);
            break;
        }
        default: out += "Unknown"; break;
        }
        out += "\r\n";
    }
    return out;
}

}  // namespace kez
