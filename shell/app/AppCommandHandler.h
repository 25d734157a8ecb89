#pragma once
// The last link of the command route: the commands that belong to the whole application rather
// than to a feature or a page (help, printing, options dialogs, annotation placing, data
// locations, folders). Made once at start-up after the main window exists.
//
// The commands of the feature stack and the vehicle (340, 341, 347-349, 351, 352, 354, 300,
// 32700, 32701) are taken earlier on the route by the feature stack's own command target;
// handlers whose work lives in parts built elsewhere reach it through AppCommandSeams.

#include <string>

#include "platform/framework/CmdTarget.h"
#include "shell/services/ShellCommands.h"

namespace kez {

class GuiView;
class Page;

class AppCommandHandler : public CCmdTarget {
public:
    // Reads "Options"/"AnnotationNavigation": 0 removes the annotation navigator from the menu.
    AppCommandHandler();
    ~AppCommandHandler() override;

    void showStartupTip();
    bool annotationNavigation() const { return annotationNavigation_; }

    // The page a print or an annotation acts on: with the splitters, the first pane's page, but
    // the second pane's when the first has none, when the first is of type 3 or when the second
    // pane is maximized; otherwise the current view's page.
    static Page* printPage();

protected:
    void OnShowTips();
    void OnHelpFile(UINT id);
    void OnTrainingFile(UINT id);
    void OnContextHelp();
    void OnHelpContents();
    void OnHelpSearch();
    void OnUsingHelp();
    void OnWhatsNew();
    void OnChart();
    void OnAbout();
    void OnSeamDialog(UINT id);
    void OnCoverage();
    void OnAnnotationNavigator();
    void OnNothing(UINT id);
    void OnMessageOfTheDay();
    void OnPrint();
    void OnPrintSetup();
    void OnImageSettings();
    void OnPanelOptions();
    void OnOnlineSetup();
    void OnBackRelayed();
    void OnGoBack();
    void OnPlaceAnnotation();
    void OnEndPlaceAnnotation();

    void OnUpdateHelpFile(CCmdUI* ui);
    void OnUpdateIndex(CCmdUI* ui);
    void OnUpdateFeatureMenu(CCmdUI* ui);
    void OnUpdateFeatureCommand(CCmdUI* ui);
    void OnUpdatePrint(CCmdUI* ui);
    void OnUpdatePrintSetup(CCmdUI* ui);
    void OnUpdateLinkWindow(CCmdUI* ui);
    void OnUpdatePlaceAnnotation(CCmdUI* ui);
    void OnUpdateAtoZ(CCmdUI* ui);
    void OnUpdateAnnotationNavigator(CCmdUI* ui);
    void OnUpdateFax(CCmdUI* ui);
    void OnUpdateCustomerFields(CCmdUI* ui);
    void OnUpdateAftermarketParts(CCmdUI* ui);
    void OnUpdateWhereAmI(CCmdUI* ui);
    DECLARE_MESSAGE_MAP()

private:
    bool annotationNavigation_ = false;
};

// The full path of the program file.
std::string programPath();
// The file beside the program, else on the last listed data location that holds it; empty
// (after message 41013) when none has it.
std::string findProgramFile(const std::string& name);
// The help file's table of contents, with no owner window.
void openHelpFile(const std::string& name);
// The file opened with the shell's default action.
void runProgramFile(const std::string& name);

}  // namespace kez
