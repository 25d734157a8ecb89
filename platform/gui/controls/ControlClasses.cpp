// The window system's own control classes, registered together the first time a class name is
// looked up, as Windows has them from the start.

#include <mutex>

#include "platform/gui/internal/Control.h"

namespace platform::gui {

void registerButtonClass();
void registerStaticClass();
void registerDialogClass();
void registerEditClass();
void registerListBoxClass();
void registerComboBoxClass();
void registerScrollBarClass();
void registerCommonControlClasses();

void registerControlClasses()
{
    static std::once_flag once;
    std::call_once(once, [] {
        registerButtonClass();
        registerStaticClass();
        registerEditClass();
        registerListBoxClass();
        registerComboBoxClass();
        registerScrollBarClass();
        registerDialogClass();
        registerCommonControlClasses();
    });
}

}  // namespace platform::gui
