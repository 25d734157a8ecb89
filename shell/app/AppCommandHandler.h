#pragma once
// The last link of the command route: the commands that belong to the whole application rather
// than to a feature or a page. Made once at start-up after the main window exists.
//
// The handlers here are those whose work the shell has; the application commands of the
// features, help, printing and dialogs join this table as their parts come.

#include "platform/framework/CmdTarget.h"

namespace kez {

inline constexpr UINT kAnnotationNavigatorCommand = 32928;

class AppCommandHandler : public CCmdTarget {
public:
    // Reads "Options"/"AnnotationNavigation": 0 removes the annotation navigator from the menu.
    AppCommandHandler();
    ~AppCommandHandler() override;

    void showStartupTip();
    bool annotationNavigation() const { return annotationNavigation_; }

protected:
    void OnAbout();
    DECLARE_MESSAGE_MAP()

private:
    bool annotationNavigation_ = false;
};

}  // namespace kez
