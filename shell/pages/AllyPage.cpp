/*
 * Builds the partner page from a fixed table, one row per entry, and marks the page as shown in
 * the session. fill sets the start position and creates each text, and addPartnerRow places it
 * beside its button and moves the position down. The view holds the controls until reset deletes
 * them.
 */
#include "shell/pages/AllyPage.h"

#include "platform/gui/SystemMetrics.h"
#include "resources/kez/HelpTopics.h"
#include "resources/kez/PageViewResources.h"
#include "shell/controls/Colors.h"
#include "shell/controls/NamedBitmaps.h"
#include "shell/features/GuiView.h"
#include "shell/features/PageFactory.h"
#include "shell/owncontrols/AButton.h"
#include "shell/owncontrols/ColorView.h"
#include "shell/owncontrols/TocText.h"
#include "shell/services/AppServices.h"
#include "shell/services/ProgramSession.h"

namespace kez {

namespace {

// One row of the page. The button and the text share the command, so either stands for the same
// partner.
struct Partner {
    int command;
    const char* bitmap;
    const char* description;
};

// The maker's own service first, then the partners.
const Partner kPartners[] = {
    {ID_PARTNER_BRNET, kPartnerBitmaps[0],
     "Brimolt Net: diagnostic and repair information online,\nupdated every day, for the "
     "vehicles on your data discs\nand many more."},
    {ID_PARTNER_PARTSPRO, kPartnerBitmaps[1],
     "PartsPro: parts prices and stock from your local\nsuppliers, ordered from the estimate."},
    {ID_PARTNER_TOOLCAT, kPartnerBitmaps[2],
     "ToolCat: the special tools the repair procedures\nname, with their sources."},
    {ID_PARTNER_FLEETLINK, kPartnerBitmaps[3],
     "FleetLink: service schedules and histories of the\nfleets you maintain, shared with "
     "their\nmanagers."},
    {ID_PARTNER_SHOPDESK, kPartnerBitmaps[4],
     "ShopDesk: appointments, work orders and invoices\nfor the shop, fed by your "
     "estimates\nand labor times."},
};

constexpr int kButtonWidth = 170;
constexpr int kButtonHeight = 60;
// Measured from the button's left edge: a button from 20 to 190 puts the text at 198, leaving a
// gap of 8 pixels.
constexpr int kTextOffset = 178;

}  // namespace

void AllyPage::fill()
{
    GuiView* v = view();
    if (!v)
        return;
    v->beginUpdate();
    if (ProgramSession* session = programSession())
        session->setAllyPageShown(1);
    // Only two layouts exist. At 1024 the first row starts at 51 and the font height is 18; at 640
    // they are 32 and 11.
    int width = ::GetSystemMetrics(SM_CXSCREEN) >= 1024 ? 1024 : 640;
    x_ = 20;
    y_ = width / 20;
    LOGFONTA font{};
    font.lfHeight = width / 55;
    font.lfWeight = 700;
    font.lfPitchAndFamily = 0x20;
    for (const Partner& partner : kPartners) {
        auto* text = new TocText(RECT{0, 0, 1200, 36}, partner.description, partner.command,
                                 &font, RGB(0, 0, 0), "", 0, TocText::kWordWrap, 0,
                                 colors().window, false);
        addPartnerRow(text, partner.bitmap, partner.command);
    }
    // The ground covers the pane without enlarging the scroll area.
    RECT content = *v->contentRect();
    // Adding the ground may change the content rectangle, so the one saved after the rows is put
    // back.
    v->addControl(new ColorView(RECT{0, 0, 100, 100}, colors().window));
    v->setContentRect(content);
    v->endUpdate();
}

// Expects a text whose rectangle already has its final height, since both its place and the
// distance to the next row come from it. The text is handed to the view here and also joins the
// focus list.
void AllyPage::addPartnerRow(TocText* text, const std::string& bitmapName, int commandId)
{
    RECT r = *text->rect();
    int h = r.bottom - r.top;
    const std::string& description = text->text();
    // The search starts at index 1, so a line break at the very beginning does not count as a
    // second line.
    bool severalLines = description.size() > 1 && description.find('\n', 1) != std::string::npos;
    // A single line is lowered by half its height to sit nearer the middle of the button; longer
    // texts start level with the button's top.
    int top = severalLines ? y_ : y_ + h / 2;
    text->offset(x_ + kTextOffset - r.left, top - r.top);
    view()->addControl(new AButton(RECT{x_, y_, x_ + kButtonWidth, y_ + kButtonHeight},
                                   bitmapName, commandId, nullptr,
                                   AButton::kPushButton | AButton::kBitmapButton));
    view()->addControl(text);
    focusList()->add(text);
    // The step depends on the text, not on the button: a height of 36 moves the next row down by
    // 108, which clears the 60-pixel button.
    y_ += 3 * h;
}

// The focus list is reset even without a view, so it does not keep pointers to deleted texts.
void AllyPage::reset()
{
    if (GuiView* v = view())
        v->deleteAllControls();
    focusList()->reset(true);
}

int AllyPage::helpId() const { return IDH_PARTNER_PAGE; }

void registerAllyPage()
{
    PageFactory::instance().registerPage(
        kAllyPageType, [](Feature* feature, GuiView* view, FeatureCommands*, int) -> Page* {
            return new AllyPage(view, feature);
        });
}

}  // namespace kez
