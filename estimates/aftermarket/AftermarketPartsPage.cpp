/*
 * Displays one catalog element as a laid-out list of links and part lines, and lets the user put
 * those parts into the estimate. The page replaces its control for each element; the control reads
 * the element's items, turns them into command-string text with numbered row figures, parses that
 * into a layout and paints it. Following a link goes through the feature's navigator and can
 * delete the control doing the work, so such calls come last. A row's check box, quantity entry
 * and spin control are real child windows found again by control id, and their notifications lead
 * to edits of the current estimate. Printing builds a separate text from the same items.
 */
#include "estimates/aftermarket/AftermarketPartsPage.h"

#include <algorithm>
#include <cstdlib>

#include "data/KezException.h"
#include "estimates/CurrentEstimate.h"
#include "estimates/Estimate.h"
#include "estimates/EstimateQuantity.h"
#include "estimates/aftermarket/AftermarketPartsFeature.h"
#include "estimates/aftermarket/CollIterator.h"
#include "estimates/partslabor/PnlCtrl.h"
#include "html/print/PrinterManager.h"
#include "pages/CommandStringCursor.h"
#include "pages/LayoutContext.h"
#include "pages/PrintMarkup.h"
#include "pages/gdi/GdiFont.h"
#include "platform/com/Bstr.h"
#include "platform/com/ComError.h"
#include "platform/framework/GdiWrappers.h"
#include "platform/gdi/ClassicLook.h"
#include "platform/framework/WinApp.h"
#include "platform/gdi/SystemMetrics.h"
#include "platform/gui/controls/UpDown.h"
#include "platform/os/MessageBox.h"
#include "resources/kez/AftermarketResources.h"
#include "resources/kez/KezResources.h"
#include "resources/kez/PartsLaborResources.h"
#include "settings/ProfileFunctions.h"
#include "shell/controls/Colors.h"
#include "shell/controls/NamedBitmaps.h"
#include "shell/features/GuiView.h"
#include "shell/frame/MainFrame.h"
#include "shell/owncontrols/AButton.h"
#include "shell/owncontrols/AEdit.h"
#include "shell/owncontrols/ITButton.h"
#include "shell/services/AppServices.h"
#include "shell/services/MainWindowBars.h"
#include "shell/services/OpenData.h"
#include "shell/services/ProgramSession.h"

namespace kez {

using platform::com::Bstr;
using platform::com::ComError;
using platform::com::ComPtr;
using platform::com::checkResult;

namespace {

constexpr int kTitleSplit = 200;
// Starting capacity only; the string grows past it when a list is longer.
constexpr size_t kReservedText = 20000;
// The supplier box in the title bar's client area: from x 250 to 15 pixels short of the right
// edge, at y 15 with its drop-down list reaching y 150, under a label 15 pixels high.
constexpr int kSupplierLeft = 250;
constexpr int kSupplierRightGap = 15;
constexpr int kSupplierTop = 15;
constexpr int kSupplierDropBottom = 150;

std::string bstrText(ICatalogElement* element)
{
    Bstr title;
    checkResult(element->get_title(title.out()), element, ICatalogElement::iid);
    return title.ansi();
}

std::string partText(IQSPartLine2* line, HRESULT (IQSPartLine::*get)(BSTR*))
{
    // The getter hands back a string that the caller must free, and attach() takes it over once
    // the call is known to have succeeded. The getter belongs to the base interface, hence the
    // base iid for the error.
    BSTR text = nullptr;
    checkResult((line->*get)(&text), line, IQSPartLine::iid);
    return Bstr::attach(text).ansi();
}

std::string specText(IQSPartLine2* line, HRESULT (IQSPartLine2::*get)(BSTR*))
{
    // Same steps as partText(), for getters that only the derived interface has; the iid must name
    // that interface.
    BSTR text = nullptr;
    checkResult((line->*get)(&text), line, IQSPartLine2::iid);
    return Bstr::attach(text).ansi();
}

ListedPartLine listedLine(IQSPartLine2* line)
{
    // Any getter that fails throws out of here, so a half-read line never reaches the list.
    ListedPartLine listed;
    listed.part = CatalogPartLine::read(line);
    listed.alternativePartNumber = partText(line, &IQSPartLine::get_AlternativePartNumber);
    listed.quickNote = partText(line, &IQSPartLine::get_QuickNote);
    listed.techNote = partText(line, &IQSPartLine::get_TechNote);
    return listed;
}

Estimate* estimate() { return currentEstimate().estimate(true); }

}  // namespace

// ---- Row figures ----

AftermarketPartsImageControl::AftermarketPartsImageControl(AftermarketPartsPageControl& parent,
                                                           const AftermarketPartsRowData& row,
                                                           int controlId)
    : parent_(parent), row_(row)
{
    // Measured before the kind is tested, because arrow rows also need the font height:
    // drawArrow() centres their bitmap with it.
    const QuantityEntry entry = QuantityEntry::measure();
    fontHeight_ = entry.fontHeight;
    // Only kind 2 has controls. Other rows take no room in the layout and leave the three window
    // pointers null, which the methods below test for.
    if (row_.kind != 2) {
        width = height = 0;
        return;
    }
    number = controlId;
    std::string quantity = "0";
    if (Estimate* shown = estimate()) {
        quantity = catalogPartQuantity(*shown, row_.part);
        inEstimate_ = findCatalogPart(*shown, row_.part) != nullptr;
    }
    // The layout reserves space for the check box alone; the entry and its spin control are placed
    // by column in placeControls().
    width = height = kSide;
    // Created hidden at 0,0 because the position is not known until the layout is painted.
    std::uint32_t flags = AButton::kCheckBox | AButton::kHidden;
    if (inEstimate_)
        flags |= AButton::kChecked;
    addBox_ = std::make_unique<AButton>(RECT{0, 0, kSide, kSide}, "", controlId, this, flags);
    addBox_->create(&parent, POINT{0, 0});
    editWidth_ = entry.width;
    // The entry and the spin control take the row's id plus a fixed offset, so a notification from
    // either can be traced to its row.
    quantityEdit_ = std::make_unique<AEdit>(RECT{0, 0, editWidth_, entry.height},
                                            controlId + PnlRowIds::kEditOffset, this,
                                            ES_AUTOHSCROLL);
    quantityEdit_->create(&parent, POINT{0, 0});
    quantityEdit_->setFont(QuantityEntry::kFontSize, 0, false);
    quantityEdit_->SetWindowText(quantity.c_str());
    quantitySpin_ = std::make_unique<ASpinControl>(
        RECT{0, 0, PnlSpinBox::kWidth, PnlSpinBox::kHeight}, controlId + PnlRowIds::kSpinOffset,
        this, PnlSpinBox::kStyle);
    quantitySpin_->create(&parent, POINT{0, 0});
    // The low word is the upper limit and the high word the lower one, giving a range from 0 to
    // kHighest.
    quantitySpin_->SendMessage(UDM_SETRANGE, 0, MAKELPARAM(PnlSpinBox::kHighest, 0));
    quantitySpin_->SendMessage(UDM_SETPOS, 0, MAKELPARAM(quantitySpinPosition(quantity), 0));
}

AftermarketPartsImageControl::~AftermarketPartsImageControl()
{
    // The handle is tested as well as the pointer, since a window may already have been destroyed
    // along with its parent.
    for (CWnd* window : {static_cast<CWnd*>(addBox_.get()), static_cast<CWnd*>(quantityEdit_.get()),
                         static_cast<CWnd*>(quantitySpin_.get())})
        if (window && window->m_hWnd)
            window->DestroyWindow();
}

void AftermarketPartsImageControl::placeControls(int x, int y)
{
    if (!addBox_ || !addBox_->m_hWnd)
        return;
    // The box was laid out at column addStart, so dividing its x by that column gives the pixels
    // per column. With x 120, addStart 40 and qtyStart 46 the unit is 3, the box goes to 126 and
    // the entry to 47 * 3 = 141. An addStart of zero gives a unit of 0 rather than a division by
    // zero.
    int unit = row_.addStart > 0 ? x / row_.addStart : 0;
    int left = x + 2 * unit;
    addBox_->SetWindowPos(nullptr, left, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    // The control's own rectangle is kept in step with the window that was just moved.
    addBox_->setRect(RECT{left, y, left + kSide, y + kSide});
    addBox_->ShowWindow(SW_SHOW);
    int editLeft = (row_.qtyStart + 1) * unit;
    int editHeight = fontHeight_ + 6;
    quantityEdit_->SetWindowPos(nullptr, editLeft, y, editWidth_, editHeight,
                                SWP_NOZORDER | SWP_NOACTIVATE);
    quantityEdit_->setRect(RECT{editLeft, y, editLeft + editWidth_, y + editHeight});
    // The quantity shows only for a part that is in the estimate; the check box is visible either
    // way.
    quantityEdit_->ShowWindow(inEstimate_ ? SW_SHOW : SW_HIDE);
    quantitySpin_->SetWindowPos(nullptr, editLeft + editWidth_, y, PnlSpinBox::kWidth, editHeight,
                                SWP_NOZORDER | SWP_NOACTIVATE);
    quantitySpin_->ShowWindow(inEstimate_ ? SW_SHOW : SW_HIDE);
}

bool AftermarketPartsImageControl::drawArrow(HDC dc, int x, int y)
{
    HBITMAP bitmap = findBitmap(row_.state == 1 ? "ARROWREAD" : "ARROW");
    if (bitmap) {
        SIZE size = bitmapSize(bitmap);
        // A bitmap lower than the text line is centred on it: 8 pixels against a font height of 14
        // moves it down by 3. A taller one starts at the line's top. Its right edge ends one pixel
        // short of x.
        int top = size.cy < fontHeight_ ? y + (fontHeight_ - size.cy) / 2 : y;
        platform::gui::drawBitmap(dc, bitmap, x - 1 - size.cx, top);
    }
    // Tells OnPaint() whether the link text after this arrow takes the visited colour. The answer
    // does not depend on the bitmap having been found.
    return row_.kind == 0 && row_.state == 1;
}

void AftermarketPartsImageControl::showQuantity(bool on, const std::string& text)
{
    // Recorded even if the windows are missing, because placeControls() reads it at each paint to
    // decide what to show.
    inEstimate_ = on;
    if (!quantityEdit_ || !quantityEdit_->m_hWnd)
        return;
    if (on) {
        quantityEdit_->SetWindowText(text.c_str());
        quantitySpin_->SendMessage(UDM_SETPOS, 0, MAKELPARAM(quantitySpinPosition(text), 0));
    }
    quantityEdit_->ShowWindow(on ? SW_SHOW : SW_HIDE);
    quantitySpin_->ShowWindow(on ? SW_SHOW : SW_HIDE);
}

// Returns false only after handleDbError(), when this row may already be deleted; the caller must
// then touch neither the row nor its page control.
bool AftermarketPartsImageControl::addToEstimate()
{
    OpenData* data = openData();
    MainWindowBars* bars = mainWindowBars();
    try {
        Estimate* shown = estimate();
        if (!shown || !data || !bars)
            return true;
        CatalogVehicleStamp stamp;
        AftermarketPartsFeature& feature = parent_.feature();
        // Without a current car the part is stamped with the catalog's description of the vehicle,
        // cut to 160 characters. The catalog's vehicle id goes along in both cases.
        stamp.noCurrentCar = data->ensureVehicle(false) == 0;
        if (stamp.noCurrentCar)
            stamp.text = feature.vehicleDescription().substr(0, 160);
        stamp.id = feature.currentCatalogVehicleId();
        if (addCatalogPart(*shown, row_.part, bars->titleCaption(), stamp) == PartEdit::ReadOnly) {
            // The click has already checked the box, so a read-only estimate needs it cleared
            // again to match what the estimate holds.
            addBox_->SendMessage(BM_SETCHECK, BST_UNCHECKED);
            return true;
        }
    } catch (const std::exception&) {
        // A catalog or data failure: no message; the application forgets the vehicle and shows
        // Home, which takes this page and its rows away.
        addBox_->SendMessage(BM_SETCHECK, BST_UNCHECKED);
        if (data)
            data->handleDbError(nullptr);
        return false;
    }
    showQuantity(true, "1");
    return true;
}

void AftermarketPartsImageControl::removeFromEstimate()
{
    if (Estimate* shown = estimate()) {
        // A read-only estimate refuses the removal; the box is checked again and the quantity
        // stays visible.
        if (removeCatalogPart(*shown, row_.part) == PartEdit::ReadOnly) {
            addBox_->SendMessage(BM_SETCHECK, BST_CHECKED);
            return;
        }
    }
    showQuantity(false, "");
}

// ---- The page control ----

BEGIN_MESSAGE_MAP(AftermarketPartsPageControl, MarkupWnd)
    ON_WM_CREATE()
    ON_WM_PAINT()
    ON_WM_SETCURSOR()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONDBLCLK()
    ON_WM_VSCROLL()
END_MESSAGE_MAP()

AftermarketPartsPageControl::AftermarketPartsPageControl(AftermarketPartsFeature& feature,
                                                         ICatalogElement* element)
    : MarkupWnd(RECT{0, 0, 1000, 500}, 0), feature_(feature), element_(element)
{
}

AftermarketPartsPageControl::~AftermarketPartsPageControl()
{
    // These two are children of the main frame, not of this control, so they would stay in the
    // title bar if they were not destroyed here.
    for (CWnd* window : {static_cast<CWnd*>(supplierLabel_.get()),
                         static_cast<CWnd*>(supplierBox_.get())})
        if (window && window->m_hWnd)
            window->DestroyWindow();
    // The link areas point at metalinks owned by the layout, and the layout was built on the
    // device, so they go in that order.
    links_.clear();
    layout_.reset();
    device_.reset();
}

int AftermarketPartsPageControl::OnCreate(CREATESTRUCTA* cs)
{
    if (GuiControl::OnCreate(cs) == -1)
        return -1;
    // Order matters: buildText() needs the fonts and the width to work out its columns, and
    // relayout() needs the text.
    fonts_ = makeFonts();
    width_ = fitWidth();
    createSupplierBox();
    buildText();
    relayout();
    placeSupplierBox();
    if (supplierBox_ && supplierBox_->m_hWnd) {
        for (const std::string& name : feature_.configurationNames())
            supplierBox_->AddString(name.c_str());
        // Searches from the start of the list and matches by prefix; if nothing matches, the
        // selection is left as it is.
        supplierBox_->SelectString(-1, feature_.activeConfigurationName().c_str());
    }
    return 0;
}

void AftermarketPartsPageControl::createSupplierBox()
{
    MainWindowBars* bars = mainWindowBars();
    CMainFrame* main = bars ? bars->mainFrame() : nullptr;
    if (!main || !main->m_hWnd)
        return;
    supplierLabel_ = std::make_unique<CStatic>();
    supplierLabel_->Create("Current Supplier:", WS_CHILD | WS_VISIBLE, RECT{0, 0, 10, 10}, main);
    supplierBox_ = std::make_unique<CComboBox>();
    // With the main frame as parent, the selection notice travels the command route and arrives in
    // AftermarketPartsPage::OnCmdMsg(), not in this control.
    supplierBox_->Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_DROPDOWNLIST,
                         RECT{0, 0, 10, 10}, main, IDC_AFT_SUPPLIER);
    auto font = reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT));
    supplierLabel_->SendMessage(WM_SETFONT, font);
    supplierBox_->SendMessage(WM_SETFONT, font);
}

void AftermarketPartsPageControl::placeSupplierBox()
{
    MainWindowBars* bars = mainWindowBars();
    CMainFrame* main = bars ? bars->mainFrame() : nullptr;
    if (!supplierBox_ || !supplierBox_->m_hWnd || !main || !main->titleBar().m_hWnd)
        return;
    CRect bar;
    // The bar's client area is converted through screen coordinates into those of the main frame,
    // because the frame is the parent that positions the box.
    main->titleBar().GetClientRect(&bar);
    main->titleBar().ClientToScreen(&bar);
    main->ScreenToClient(&bar);
    int left = bar.left + kSupplierLeft;
    // A bar 800 pixels wide leaves 800 - 250 - 15 = 535 for the box; one narrower than 265 gives
    // zero instead of a negative width.
    int width = std::max(0, static_cast<int>(bar.Width()) - kSupplierLeft - kSupplierRightGap);
    int top = bar.top + kSupplierTop;
    // For a combo box the height passed here includes the dropped list.
    supplierBox_->SetWindowPos(nullptr, left, top, width, kSupplierDropBottom - kSupplierTop,
                               SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    supplierLabel_->SetWindowPos(nullptr, left, top - kSupplierTop, width, kSupplierTop,
                                 SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    main->titleBar().Invalidate();
    supplierLabel_->Invalidate();
    supplierBox_->Invalidate();
}

void AftermarketPartsPageControl::supplierChanged()
{
    if (!supplierBox_ || !supplierBox_->m_hWnd)
        return;
    int chosen = supplierBox_->GetCurSel();
    // A negative index means that nothing is selected.
    if (chosen < 0)
        return;
    CString name;
    supplierBox_->GetLBText(chosen, name);
    feature_.selectConfiguration(static_cast<const char*>(name));
    // Posted because the refresh rebuilds the page and deletes this control together with the
    // combo box whose notification is still being handled.
    if (CWnd* main = AfxGetMainWnd(); main && main->m_hWnd)
        main->PostMessage(WM_COMMAND, AftermarketPartsFeature::kRefreshCommand);
}

int AftermarketPartsPageControl::fitWidth()
{
    CWnd* parent = GetParent();
    if (!parent)
        return 0;
    CRect client;
    parent->GetClientRect(&client);
    int width = client.Width();
    // Inside a GuiView the width of a vertical scroll bar and one pixel are left free whether or
    // not the bar is showing. A client width of 800 with a 17-pixel bar gives 782.
    if (dynamic_cast<GuiView*>(parent))
        width -= GetSystemMetrics(SM_CXVSCROLL) + 1;
    width = std::max(width, 0);
    rect_.right = rect_.left + width;
    return width;
}

void AftermarketPartsPageControl::reapplyFont()
{
    GuiControl::reapplyFont();
    // The text is rebuilt, not just laid out again, because its column count depends on the font's
    // character width.
    buildText();
    relayout();
}

void AftermarketPartsPageControl::parentResized(int, int)
{
    int width = fitWidth();
    // Rebuilding reads the catalog again, so it happens only for a real change to a usable width.
    // The supplier box is moved in any case, since it follows the title bar.
    if (width != width_ && width > 0) {
        width_ = width;
        buildText();
        relayout();
    }
    placeSupplierBox();
}

bool AftermarketPartsPageControl::loadItems(std::vector<ComPtr<IQSData>>& collected)
{
    try {
        // The collection is kept in items_ because choose() later looks up a clicked link in it by
        // position.
        checkResult(element_->get(items_.out()), element_.get(), ICatalogElement::iid);
        LONG count = 0;
        if (items_)
            checkResult(items_->get_Count(&count), items_.get(), IDataCollection::iid);
        // An empty element is no error: the caller gets false without a message, while a COM
        // failure is reported first.
        if (count < 1)
            return false;
        collected = listItems(items_.get());
        return true;
    } catch (const ComError& error) {
        feature_.report({IDS_AFT_CATALOG_FAILED, comFailureText(error)});
        return false;
    }
}

bool AftermarketPartsPageControl::buildText()
{
    CWaitCursor wait;
    // Cleared before anything can fail, so a failed read leaves neither rows nor a printable list
    // behind.
    rowData_.clear();
    layout_.reset();
    listsPartLines_ = false;
    std::vector<ComPtr<IQSData>> collected;
    if (!loadItems(collected))
        return false;
    AftermarketListOptions options;
    options.noEstimate = getProfileInt("Options", "NoEWS", 0) == 1;
    try {
        options.stockIndicator = feature_.showsStockIndicator();
        fonts_->setCurrentFont(fonts_->defaultFont());
        // The line width counted in widths of the digit "2": 700 pixels at 7 pixels a digit is 100
        // units. The lower bound of 1 avoids dividing by zero.
        int units = width_ / std::max(1, fonts_->textWidth("2"));
        // The list calls this for each figure it writes. The row is stored and its number, counted
        // from 1, returned; makeRowFigure() uses that number to find the row again during parsing.
        AftermarketListText list(options, [this](int kind, int state, const ListedPartLine* line) {
            AftermarketPartsRowData row;
            row.kind = kind;
            row.state = state;
            if (line)
                row.part = line->part;
            rowData_.push_back(row);
            return static_cast<int>(rowData_.size());
        });
        int position = 0;
        for (const auto& item : collected) {
            // Counts each item, including those that add nothing to the list, because the number
            // must match the item's place in the collection when choose() asks for it.
            ++position;
            // An item is either a query, shown as a link to follow, or a part line. One that
            // offers neither interface is passed over, as are part lines of other types than the
            // two handled below.
            if (auto query = item.as<IQSQuery>()) {
                Bstr text;
                LONG value = 0;
                checkResult(query->get_text(text.out()), query.get(), IQSQuery::iid);
                checkResult(query->get_value(&value), query.get(), IQSQuery::iid);
                list.appendQuery(text.ansi(), value, feature_.wasVisited(query.get()), position);
            } else if (auto line = item.as<IQSPartLine2>()) {
                LineTypes type = PartLineType;
                checkResult(line->get_LineType(&type), line.get(), IQSPartLine2::iid);
                if (type == PartLineType)
                    list.appendPartLine(listedLine(line.get()), units);
                else if (type == SpecLineType)
                    list.appendSpecLine(specText(line.get(), &IQSPartLine2::get_ExtendedDescription),
                                        specText(line.get(), &IQSPartLine2::get_Specification),
                                        partText(line.get(), &IQSPartLine::get_TechNote));
            }
        }
        // The add-column figures of the list carry the columns their controls sit in.
        for (AftermarketPartsRowData& row : rowData_) {
            row.addStart = list.columns().addStart;
            row.addWidth = list.columns().addWidth;
            row.qtyStart = list.columns().qtyStart;
            row.qtyWidth = list.columns().qtyWidth;
        }
        listsPartLines_ = list.listsPartLines();
        text_.clear();
        text_.reserve(kReservedText);
        appendCommandStringCode(text_, 'C', 1);
        appendCommandStringNewLines(text_, 2);
        text_ += list.text();
    } catch (const ComError& error) {
        feature_.report({IDS_AFT_CATALOG_FAILED, comFailureText(error)});
        return false;
    }
    return true;
}

std::unique_ptr<CommandStringFigure> AftermarketPartsPageControl::makeRowFigure(int number)
{
    // Figure numbers start at 1; one outside the stored rows gives no figure.
    if (number < 1 || number > static_cast<int>(rowData_.size()))
        return nullptr;
    const AftermarketPartsRowData& row = rowData_[static_cast<size_t>(number - 1)];
    // Only rows with controls use up an id. Rows of kinds 0, 2 and 2 get 0, the first row id and
    // the one after it.
    int id = row.kind == 2 ? nextControlId_++ : 0;
    return std::make_unique<AftermarketPartsImageControl>(*this, row, id);
}

void AftermarketPartsPageControl::relayout()
{
    // Without fonts or text there is nothing to lay out, as after a first read that failed.
    if (!fonts_ || text_.empty())
        return;
    CWaitCursor wait;
    fonts_->setCurrentFont(fonts_->defaultFont());
    lineHeight_ = fonts_->lineHeight();
    int margin = 3 * fonts_->textWidth("0");
    int width = std::max(1, width_ - margin);
    CRect client;
    GetClientRect(&client);
    // The new layout keeps using this device, so the two are made together and later stored
    // together.
    auto device = std::make_unique<LayoutContext>(LayoutSurface::Window, *fonts_, width,
                                                  std::max(1, static_cast<int>(client.Height())));
    auto made = std::make_unique<CommandString>(*device);
    made->setFigureFactory([this](int number) { return makeRowFigure(number); });
    // The link number is the item's position in the collection, which OnLButtonDown() passes on to
    // choose().
    made->setMetalinkFactory([](int number) {
        auto link = std::make_unique<CommandStringMetalink>();
        link->number = number;
        link->flag = 1;
        return link;
    });
    // The old layout goes first: its rows destroy their windows, which frees the control ids that
    // parsing hands out again from the first one.
    layout_.reset();
    nextControlId_ = PnlRowIds::kFirstRowId;
    try {
        made->parse(text_);
    } catch (const CommandStringException& e) {
        // Text that cannot be parsed leaves no layout, and OnPaint() then draws nothing.
        platform::showMessageBox(m_hWnd, e.what(), "", MB_OK | MB_ICONERROR, 0);
        return;
    }
    layout_ = std::move(made);
    device_ = std::move(device);
    CommandStringCursor cursor(*layout_);
    int height = cursor.end() + 2 * lineHeight_ + rect_.top;
    fitToLayout(RECT{rect_.left, rect_.top, rect_.right, height},
                {RECT{0, 0, rect_.right, height}, SIZE{rect_.right, height + 10}, true},
                Redraw::Yes);
    Invalidate();
}

std::vector<AftermarketPartsImageControl*> AftermarketPartsPageControl::rows() const
{
    return figuresOf<AftermarketPartsImageControl>(layout_.get());
}

void AftermarketPartsPageControl::OnPaint()
{
    // Constructed before the layout test, because even an empty paint has to validate the window
    // or Windows would keep asking for it.
    CPaintDC dc(this);
    if (!layout_)
        return;
    RECT band = visibleBand(0);
    const ColorTable& c = colors();
    dc.FillSolidRect(&band, c.window);
    dc.SetBkMode(TRANSPARENT);
    // The clickable areas are collected afresh during each paint, so they match what was last
    // drawn.
    links_.clear();
    CommandStringCursor cursor(*layout_);
    HGDIOBJ oldFont = nullptr;
    int current = fonts_->defaultFont();
    auto select = [&](int number) {
        if (HFONT handle = fonts_->handle(number)) {
            HGDIOBJ was = dc.SelectObject(handle);
            // Only the font that was in the DC at the start is remembered, for putting back at the
            // end; later changes replace this control's own fonts.
            if (!oldFont)
                oldFont = was;
            current = number;
        }
    };
    select(current);
    int x = 0, y = 0;
    CommandStringMetalink* link = nullptr;
    bool visited = false;
    for (cursor.next(); !cursor.atEnd(); cursor.next()) {
        switch (cursor.kind()) {
        case XItem: x = cursor.value(); break;
        case LineItem: y = cursor.value(); break;
        case FontItem: select(cursor.value()); break;
        case MetalinkItem:
            link = cursor.item()->metalink();
            // The visited state comes from the arrow drawn ahead of a link and lasts until that
            // link ends.
            if (!link)
                visited = false;
            break;
        case TextItem: {
            const std::string& text = cursor.item()->text();
            dc.SetTextColor(!link ? c.windowText : visited ? c.visitedLink : c.jump);
            dc.TextOut(x, y, text.c_str(), static_cast<int>(text.size()));
            if (link) {
                // The measuring font must be the one just drawn with, or the area would not fit
                // the text. A link broken into several text items gets an area for each.
                fonts_->setCurrentFont(current);
                RECT area{x, y, x + fonts_->textWidth(text), y + fonts_->lineHeight()};
                links_.add(std::make_unique<AMetalink>(area, link));
            }
            break;
        }
        case FigureItem:
            if (auto* row = dynamic_cast<AftermarketPartsImageControl*>(cursor.item()->figure())) {
                // Row controls are positioned while painting, since this walk is where their x and
                // y become known.
                if (row->row().kind == 2)
                    row->placeControls(x, y);
                else
                    visited = row->drawArrow(dc, x, y);
            }
            break;
        default: break;
        }
    }
    if (oldFont)
        dc.SelectObject(oldFont);
}

BOOL AftermarketPartsPageControl::OnSetCursor(CWnd*, UINT, UINT)
{
    POINT p{};
    GetCursorPos(&p);
    ScreenToClient(&p);
    SetCursor(links_.hitTest(p) ? linkCursor() : LoadCursorA(nullptr, IDC_ARROW));
    // Handled here, so default processing does not put another cursor over the link hand.
    return TRUE;
}

void AftermarketPartsPageControl::OnLButtonDown(UINT, CPoint point)
{
    auto* area = dynamic_cast<AMetalink*>(links_.hitTest(point));
    if (area && area->link)
        choose(area->link->number);  // may delete this control: nothing follows
}

void AftermarketPartsPageControl::choose(int position)
{
    try {
        if (!items_)
            return;
        ComPtr<IQSData> data;
        checkResult(items_->get_Item(position, data.out()), items_.get(), IDataCollection::iid);
        // An item that is not a query leads nowhere, and choosing it does nothing.
        ComPtr<IQSQuery> query = data ? data.as<IQSQuery>() : ComPtr<IQSQuery>();
        if (!query)
            return;
        // Marked before moving on, so that the link is drawn as visited when the user comes back
        // to this list.
        feature_.markVisited(query.get());
        ComPtr<ICatalogElement> next;
        // Giving the query to the current element yields the element it leads to. The local
        // pointer holds that element while the page is rebuilt around it.
        checkResult(element_->put(query.get(), next.out()), element_.get(), ICatalogElement::iid);
        AftermarketPartsFeature& feature = feature_;
        feature.navigateTo(next.get());
    } catch (const ComError& error) {
        feature_.report({IDS_AFT_CATALOG_FAILED, comFailureText(error)});
    }
}

// ---- Part rows ----

void AftermarketPartsPageControl::addClicked(int id)
{
    auto* row = dynamic_cast<AftermarketPartsImageControl*>(figureForControl(id));
    if (!row || !row->addBox())
        return;
    // The click has already changed the box, so its state now is what the user wants: checked adds
    // the part, unchecked removes it.
    if (row->addBox()->SendMessage(BM_GETCHECK) == BST_CHECKED) {
        if (!row->addToEstimate())
            return;  // this control may be gone: nothing follows
    } else {
        row->removeFromEstimate();
    }
    // Moves the focus off the check box and back to the view.
    if (CWnd* parent = GetParent())
        parent->SetFocus();
}

// Runs unvalidated on each change of the text, and validated when the entry is left or the page is
// about to go. An unvalidated run always leaves quantityValid_ false, which is how canLeave()
// knows that a check is still due.
void AftermarketPartsPageControl::applyQuantity(int editId, bool validate, bool removeAtZero)
{
    auto* row = dynamic_cast<AftermarketPartsImageControl*>(figureForControl(editId));
    if (!row || !row->quantityEdit())
        return;
    AEdit* edit = row->quantityEdit();
    CString typed;
    edit->GetWindowText(typed);
    std::string text = static_cast<const char*>(typed);
    // Each keystroke reaches the line; the line's quantity before the typing began is what a
    // refused quantity leaves on it.
    Estimate* held = currentEstimate().estimate(false);
    // Taken at the first change after a valid state, or on moving to another entry. If the line
    // holds 2 and the user types several characters, the first change stores "2" and the later
    // ones leave it alone, so a refusal can go back to 2.
    if (!validate && (quantityValid_ || lastQuantityEdit_ != editId))
        checkedQuantity_ = held ? catalogPartQuantity(*held, row->row().part) : "0";
    lastQuantityEdit_ = editId;
    QuantityAction action = quantityAction(text, validate, removeAtZero);
    quantityValid_ = validate && action != QuantityAction::Refuse;
    if (action == QuantityAction::Refuse) {
        // The typed text may already have reached the line, so the remembered quantity is written
        // back if it differs. The entry itself keeps what was typed, selected and ready to be
        // corrected.
        if (held && !held->info().isReadOnly() &&
            catalogPartQuantity(*held, row->row().part) != checkedQuantity_)
            setCatalogPartQuantity(*held, row->row().part, checkedQuantity_);
        platform::showMessageBox(m_hWnd, fw::loadResourceString(IDS_PNL_BAD_QUANTITY), "",
                                 MB_OK | MB_HELP, IDH_PNL_BAD_QUANTITY);
        edit->SetFocus();
        setEditSelection(edit, 0, -1);
        return;
    }
    Estimate* shown = estimate();
    if (!shown)
        return;
    if (shown->info().isReadOnly()) {
        // A read-only estimate keeps its quantity: the entry shows it again.
        std::string kept = catalogPartQuantity(*shown, row->row().part);
        // Setting the text raises another change notice that re-enters this method. The texts are
        // then equal, so the message appears once.
        if (kept != text) {
            edit->SetWindowText(kept.c_str());
            showReadOnlyEstimateMessage(this);
        }
        // Nothing is left to check in a read-only estimate, so the page may be left.
        quantityValid_ = true;
        return;
    }
    if (action == QuantityAction::Remove) {
        // Setting the check by message raises no click, so addClicked() does not run and the
        // removal is done explicitly.
        row->addBox()->SendMessage(BM_SETCHECK, BST_UNCHECKED);
        row->removeFromEstimate();
        return;
    }
    setCatalogPartQuantity(*shown, row->row().part, text);
}

void AftermarketPartsPageControl::quantityLeft(int editId)
{
    HWND focus = ::GetFocus();
    // When the focus goes to a window outside this control, the check is put off; canLeave() makes
    // up for it before the page goes.
    if (!focus || ::GetParent(focus) != m_hWnd)
        return;
    int rowId = editId - PnlRowIds::kEditOffset;
    int focusId = ::GetDlgCtrlID(focus);
    // Moving to the check box or spin control of the same row still counts as editing that row, so
    // no check is made yet.
    if (focusId == rowId || focusId == rowId + PnlRowIds::kSpinOffset)
        return;
    applyQuantity(editId, true, true);
}

bool AftermarketPartsPageControl::canLeave()
{
    if (quantityValid_)
        return true;
    // Validates the last entry typed in, which may show the message and take the focus back. The
    // page can go only if the quantity then passes.
    applyQuantity(lastQuantityEdit_, true, true);
    return quantityValid_;
}

void AftermarketPartsPageControl::spinMoved(int spinId)
{
    auto* row = dynamic_cast<AftermarketPartsImageControl*>(figureForControl(spinId));
    if (!row || !row->quantityEdit())
        return;
    // Only the low word is the position; the high word reports an error.
    int position = LOWORD(row->quantitySpin()->SendMessage(UDM_GETPOS));
    CString typed;
    row->quantityEdit()->GetWindowText(typed);
    int next = aftermarketSpinQuantity(static_cast<const char*>(typed), position);
    // Changing the text raises EN_CHANGE, so the new number reaches the estimate along the same
    // path as typing.
    row->quantityEdit()->SetWindowText(std::to_string(next).c_str());
    row->quantityEdit()->SetFocus();
    setEditSelection(row->quantityEdit(), 0, -1);
    // The spin control is set to the number actually written, so its next step starts from there.
    row->quantitySpin()->SendMessage(UDM_SETPOS, 0, MAKELPARAM(next, 0));
}

void AftermarketPartsPageControl::OnVScroll(UINT code, UINT, CScrollBar* bar)
{
    // A spin control reports its moves to its parent as a thumb position. A null bar would be the
    // window's own scroll bar, which is of no interest here.
    if (code != SB_THUMBPOSITION || !bar)
        return;
    spinMoved(::GetDlgCtrlID(reinterpret_cast<CWnd*>(bar)->m_hWnd));
}

BOOL AftermarketPartsPageControl::OnCommand(WPARAM wParam, LPARAM lParam)
{
    int id = LOWORD(wParam);
    int code = HIWORD(wParam);
    // Check boxes and entries have separate id ranges, one shifted by kEditOffset. Notices within
    // them end here, including kinds that are not acted on.
    if (id >= PnlRowIds::kFirstRowId && id <= PnlRowIds::kLastRowId) {
        if (code == BN_CLICKED)
            addClicked(id);
        return TRUE;
    }
    if (id >= PnlRowIds::kFirstRowId + PnlRowIds::kEditOffset &&
        id <= PnlRowIds::kLastRowId + PnlRowIds::kEditOffset) {
        if (code == EN_CHANGE)
            applyQuantity(id, false, false);
        else if (code == EN_KILLFOCUS)
            quantityLeft(id);
        return TRUE;
    }
    return GuiControl::OnCommand(wParam, lParam);
}

bool AftermarketPartsPageControl::buildPrintText(LayoutContext& printer, std::string& text)
{
    // The items are read from the catalog again rather than taken from the screen, and links are
    // left out because only part and specification lines mean something on paper.
    std::vector<ComPtr<IQSData>> collected;
    if (!loadItems(collected))
        return false;
    AftermarketListOptions options;
    options.printed = true;
    try {
        options.stockIndicator = feature_.showsStockIndicator();
        printer.font().setCurrentFont(printer.font().defaultFont());
        // Columns are worked out from the printer's width and font, so they can differ from those
        // on screen.
        int units = printer.width() / std::max(1, printer.font().textWidth("2"));
        // No callback is passed, as a printed list has no row controls to create.
        AftermarketListText list(options, nullptr);
        for (const auto& item : collected) {
            auto line = item.as<IQSPartLine2>();
            if (!line)
                continue;
            LineTypes type = PartLineType;
            checkResult(line->get_LineType(&type), line.get(), IQSPartLine2::iid);
            if (type == PartLineType)
                list.appendPartLine(listedLine(line.get()), units);
            else if (type == SpecLineType)
                list.appendSpecLine(specText(line.get(), &IQSPartLine2::get_ExtendedDescription),
                                    specText(line.get(), &IQSPartLine2::get_Specification),
                                    partText(line.get(), &IQSPartLine::get_TechNote));
        }
        // The caller's text is touched only after the lines were read without error. The element's
        // title goes in first as a cell of its own, then the list.
        text.clear();
        text.reserve(kReservedText);
        appendCommandStringCode(text, 'C', 16);
        appendCommandStringCode(text, 'm', 1);
        std::string title;
        appendCommandStringText(title, bstrText(element_.get()));
        std::string cellText;
        commandStringCell(cellText, title, 0, 100, 0);
        text += cellText;
        appendCommandStringNewLines(text, 2);
        appendCommandStringCode(text, 'm', 0);
        appendCommandStringCode(text, 'C', 10);
        text += list.text();
    } catch (const ComError& error) {
        feature_.report({IDS_AFT_CATALOG_FAILED, comFailureText(error)});
        return false;
    }
    return true;
}

void AftermarketPartsPageControl::print(PrinterManager& printer, const std::string& title)
{
    LayoutContext page = printer.pageInfo();
    std::string text;
    // An empty element prints nothing and says nothing; a catalog failure has already been
    // reported by then.
    if (buildPrintText(page, text))
        printer.printTitledText(text, title, 2);
}

// ---- The page ----

AftermarketPartsPage::AftermarketPartsPage(GuiView* view, AftermarketPartsFeature* feature)
    : Page(view, feature, kAftermarketPageType), owner_(feature)
{
}

AftermarketPartsPage::~AftermarketPartsPage() = default;

void AftermarketPartsPage::reset()
{
    if (GuiView* shown = view()) {
        // Opens an update that this method does not close. showElement() must call endUpdate() on
        // each path where a view exists.
        shown->beginUpdate();
        shown->deleteAllControls();
    }
    // deleteAllControls() has just deleted the control, so the pointer must not outlive it.
    control_ = nullptr;
    if (MainWindowBars* bars = mainWindowBars()) {
        bars->setTitleBitmap("");
        bars->setTitleLine(0, "");
    }
}

void AftermarketPartsPage::showElement(ICatalogElement* element)
{
    reset();
    GuiView* shown = view();
    MainWindowBars* bars = mainWindowBars();
    if (!shown || !element || !owner_) {
        if (shown)
            shown->endUpdate();
        return;
    }
    std::string title, vehicle;
    try {
        title = bstrText(element);
        vehicle = owner_->vehicleDescription();
    } catch (const ComError& error) {
        // The failure is reported but the page is still built, with whatever part of the title and
        // vehicle text was obtained.
        owner_->report({IDS_AFT_CATALOG_FAILED, comFailureText(error)});
    }
    if (bars) {
        bars->setTitleCaption(title.c_str());
        bars->setTitleSplit(kTitleSplit);
        bars->setTitleLine(0, vehicle.c_str());
    }
    // Held by the view from here on; control_ is only a shortcut that reset() clears.
    control_ = new AftermarketPartsPageControl(*owner_, element);
    shown->addControl(control_);
    shown->endUpdate();
}

void AftermarketPartsPage::print(PrinterManager* printer, const std::string& title)
{
    if (!control_ || !printer)
        return;
    std::string heading = title;
    // An empty title is replaced by the vehicle, the program's name and, if there is a session,
    // its version. If the catalog cannot describe the vehicle, that part is simply missing.
    if (heading.empty()) {
        try {
            heading = owner_->vehicleDescription();
        } catch (const ComError&) {
        }
        heading += fw::loadResourceString(IDS_PROGRAM_NAME);
        if (ProgramSession* session = programSession())
            heading += session->version();
    }
    control_->print(*printer, heading);
}

bool AftermarketPartsPage::canLeave() { return !control_ || control_->canLeave(); }

// A list made only of links gives nothing to print, so the answer depends on part lines having
// been listed.
bool AftermarketPartsPage::canPrint() const { return control_ && control_->listsPartLines(); }

BOOL AftermarketPartsPage::OnCmdMsg(UINT nID, int nCode, void* pExtra,
                                    AFX_CMDHANDLERINFO* pHandlerInfo)
{
    // A non-null handler info means the framework is only asking who would handle the command, so
    // the supplier is changed just on a real dispatch.
    if (nID == IDC_AFT_SUPPLIER && nCode == CBN_SELCHANGE &&
        !pHandlerInfo && control_) {
        control_->supplierChanged();
        return TRUE;
    }
    // Back stays at the page while a quantity entry holds no quantity.
    if (nID == AftermarketPartsPageControl::kBackCommand && nCode == CN_COMMAND && !pHandlerInfo &&
        control_ && !control_->canLeave())
        return TRUE;
    return Page::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

}  // namespace kez
