// The robot's answers for the common dialogs: each waits for its kind of dialog to be shown
// modally, then works it through the mouse and the keyboard.

#include <string>

#include "platform/gui/FileDialog.h"
#include "platform/gui/Robot.h"
#include "platform/gui/Window.h"

namespace platform {

namespace {

// Runs `answer` with the next modal dialog that has all the controls named.
void whenShown(std::initializer_list<int> controls, std::function<void(HWND)> answer)
{
    std::vector<int> ids(controls);
    Robot::onModal([ids, answer](HWND dialog) {
        for (int id : ids)
            if (!GetDlgItem(dialog, id))
                return;
        Robot::onModal({});
        answer(dialog);
    });
}

}  // namespace

void Robot::answerFileDialog(std::string name)
{
    whenShown({edt1, lst1, lst2}, [name](HWND dialog) {
        if (name.empty()) {
            click(dialog, IDCANCEL);
            return;
        }
        typeInto(dialog, edt1, name);
        click(dialog, IDOK);
    });
}

}  // namespace platform
