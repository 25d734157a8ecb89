// The pane layouts of the main window: one pane, two panes side by side or one above the other,
// three panes, and either pane maximized.

#include "platform/framework/Frame.h"
#include "shell/app/KezApp.h"
#include "shell/features/GuiView.h"
#include "shell/frame/KezSplitter.h"

namespace kez {

void KezApp::OnTilePanes() {}
void KezApp::OnMaximizeFirstPane() {}
void KezApp::OnMaximizeSecondPane() {}
void KezApp::OnUpdatePaneCommands(CCmdUI* cmdUI) { cmdUI->Enable(FALSE); }
void KezApp::onFrameSize() {}

}  // namespace kez
