#include "shell/pages/HomePage.h"

#include "platform/gui/SystemMetrics.h"
#include "shell/app/KezApp.h"
#include "shell/features/Feature.h"
#include "shell/features/GuiView.h"
#include "shell/features/PageFactory.h"
#include "shell/frame/NamedBitmaps.h"
#include "shell/pages/HomeControls.h"

namespace kez {

void HomePage::fill()
{
    KezApp* app = KezApp::instance();
    GuiView* v = view();
    if (!app || !v)
        return;
    bool wide = ::GetSystemMetrics(SM_CXSCREEN) >= 1024;
    int width = wide ? 1024 : 640;
    x_ = 40;
    y_ = width / 20;
    for (const auto& feature : app->mainFeatures()) {
        if (feature->type() == kHomeFeature)
            continue;
        addFeatureButton(feature->titleControl(), featurePictureName(feature->type()),
                         feature->nameId());
    }
    CRect client;
    if (v->m_hWnd)
        v->GetClientRect(&client);
    POINT logo = wide ? POINT{client.right - 1000, client.bottom - 667}
                      : POINT{client.right - 776, client.bottom - 518};
    auto* picture = new PictureBox(RECT{logo.x, logo.y, logo.x + 100, logo.y + 100}, "BRIMOLT");
    v->addControl(picture);
    app->setHomePicture(picture);
    auto* ground = new ColorBox(RECT{0, 0, 100, 100}, RGB(255, 255, 255));
    v->addControl(ground);
    // Behind the buttons and titles it overlaps.
    if (ground->m_hWnd) {
        ground->ModifyStyle(0, WS_CLIPSIBLINGS);
        ground->SetWindowPos(&CWnd::wndBottom, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
}

void HomePage::addFeatureButton(GuiControl* titleControl, const std::string& pictureName,
                                UINT nameId)
{
    auto* title = dynamic_cast<TitleText*>(titleControl);
    if (!title) {
        delete titleControl;
        return;
    }
    RECT r = *title->rect();
    int h = r.bottom - r.top;
    const std::string& text = title->text();
    bool oneLine = text.empty() || text.find('\n', 1) == std::string::npos;
    int top = oneLine ? y_ + h / 2 : y_;
    title->offset(x_ + 2 * h + 8, top - r.top);
    int command = static_cast<int>(nameId) + 1000;
    view()->addControl(new PictureButton(RECT{x_, y_, x_ + 2 * h, y_ + 2 * h}, command, pictureName));
    view()->addControl(title);
    y_ += 3 * h;
}

void HomePage::reset()
{
    if (KezApp* app = KezApp::instance())
        app->setHomePicture(nullptr);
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
