/*
 * Builds the Home page inside a GuiView and empties it again. fill() walks the main features and
 * has addFeatureButton() stack a picture button and title for each, with y_ as the running
 * position, then adds the logo and a white ground. The logo's pointer is also lent to the
 * ProgramSession, so reset() must take it back before the controls go.
 */
#include "shell/pages/HomePage.h"

#include "platform/gui/SystemMetrics.h"
#include "resources/kez/FeatureCommands.h"
#include "shell/controls/NamedBitmaps.h"
#include "shell/features/Feature.h"
#include "shell/features/GuiView.h"
#include "shell/features/PageFactory.h"
#include "shell/owncontrols/AButton.h"
#include "shell/owncontrols/ColorView.h"
#include "shell/owncontrols/FeatureTitle.h"
#include "shell/owncontrols/TocText.h"
#include "shell/pages/ADib.h"
#include "shell/services/AppServices.h"
#include "shell/services/FeatureStack.h"
#include "shell/services/ProgramSession.h"

namespace kez {

void HomePage::fill()
{
    FeatureStack* features = featureStack();
    ProgramSession* session = programSession();
    GuiView* v = view();
    if (!features || !session || !v)
        return;
    // Every path from here must reach endUpdate(), so the early return comes first.
    v->beginUpdate();
    int width = ::GetSystemMetrics(SM_CXSCREEN) < 1024 ? 640 : 1024;
    x_ = 40;
    // The first row starts at 32 in the 640 layout and at 51 in the 1024 one.
    y_ = width / 20;
    for (const auto& feature : features->mainFeatures()) {
        if (feature->type() == kHomeFeature)
            continue;
        addFeatureButton(feature->titleControl(), featurePictureName(feature->type()),
                         feature->nameId());
    }
    // The logo places itself at the bottom right; neither it nor the white ground enlarges the
    // scroll area.
    RECT content = *v->contentRect();
    CRect client;
    if (v->m_hWnd)
        v->GetClientRect(&client);
    SIZE logo = width == 1024 ? ADib::kWidePicture : ADib::kNarrowPicture;
    LONG left = client.right - logo.cx, top = client.bottom - logo.cy;
    auto* picture = new ADib(RECT{left, top, left + 100, top + 100}, "BRIMOLT");
    v->addControl(picture);
    session->setHomePicture(picture);
    v->addControl(new ColorView(RECT{0, 0, 100, 100}, RGB(255, 255, 255)));
    v->setContentRect(content);
    v->endUpdate();
}

// Takes charge of titleControl: it goes to the view, or is deleted here when it is not a TocText.
void HomePage::addFeatureButton(GuiControl* titleControl, const std::string& pictureName,
                                UINT nameId)
{
    auto* title = dynamic_cast<TocText*>(titleControl);
    if (!title) {
        delete titleControl;
        return;
    }
    RECT r = *title->rect();
    int h = r.bottom - r.top;
    const std::string& text = title->text();
    // The search starts at index 1, so a leading line break does not make a title two-line.
    bool oneLine = text.empty() || text.find('\n', 1) == std::string::npos;
    // Centres a one-line title beside a button 2h high: with h = 20 and y_ = 51 the button spans
    // 51 to 91, the title starts at 61 and the next row at 111.
    int top = oneLine ? y_ + h / 2 : y_;
    title->offset(x_ + 2 * h + 8, top - r.top);
    int command = static_cast<int>(nameId) + ID_FEATURE_BUTTON_OFFSET;
    view()->addControl(new AButton(RECT{x_, y_, x_ + 2 * h, y_ + 2 * h}, pictureName, command,
                                   nullptr, AButton::kPushButton | AButton::kBitmapButton));
    view()->addControl(title);
    if (ControlFocusList* focus = focusList())
        focus->add(title);
    y_ += 3 * h;
}

void HomePage::reset()
{
    // The session and the focus list hold pointers to controls of the view, so both let go before
    // the controls are deleted.
    if (ProgramSession* session = programSession())
        session->setHomePicture(nullptr);
    if (ControlFocusList* focus = focusList())
        focus->reset(true);
    if (GuiView* v = view())
        v->deleteAllControls();
}

void registerHomePage()
{
    PageFactory::instance().registerPage(
        kHomePageType, [](Feature* feature, GuiView* view, FeatureCommands*, int) -> Page* {
            return new HomePage(view, feature);
        });
}

}  // namespace kez
