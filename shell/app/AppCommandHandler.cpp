#include "shell/app/AppCommandHandler.h"

#include "platform/framework/Menu.h"
#include "platform/framework/WinApp.h"
#include "shell/app/ShellServices.h"
#include "shell/controls/AboutDlg.h"
#include "shell/settings/ProfileFunctions.h"

namespace kez {

BEGIN_MESSAGE_MAP(AppCommandHandler, CCmdTarget)
    ON_COMMAND(ID_APP_ABOUT, OnAbout)
END_MESSAGE_MAP()

AppCommandHandler::AppCommandHandler()
{
    annotationNavigation_ = getProfileInt("Options", "AnnotationNavigation", 0) != 0;
    if (!annotationNavigation_)
        if (CWnd* main = AfxGetMainWnd())
            if (CMenu* menu = main->GetMenu())
                menu->RemoveMenu(kAnnotationNavigatorCommand, MF_BYCOMMAND);
}

AppCommandHandler::~AppCommandHandler() = default;

void AppCommandHandler::showStartupTip()
{
    if (auto& tip = shellServices().showStartupTip)
        tip();
}

void AppCommandHandler::OnAbout()
{
    CAboutDlg about(AfxGetMainWnd());
    about.DoModal();
}

}  // namespace kez
