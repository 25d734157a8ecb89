#pragma once
// What the control and dialog tests share: dialogs built from templates in memory, a dialog
// procedure that records the commands and notifications it gets, and a message log that keeps
// only the messages a table is about.

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <vector>

#include "platform/gui/Controls.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Modal.h"
#include "platform/resources/ResourceTemplates.h"
#include "tests/platform/GuiTestSupport.h"

namespace kez::test {

inline platform::DialogItemTemplate item(WORD atom, DWORD style, int id, short x, short y,
                                         short cx, short cy, const char* text = "")
{
    platform::DialogItemTemplate t;
    t.classAtom = atom;
    t.style = style | WS_CHILD | WS_VISIBLE;
    t.id = static_cast<DWORD>(id);
    t.x = x;
    t.y = y;
    t.cx = cx;
    t.cy = cy;
    t.title = text;
    return t;
}

inline platform::DialogTemplate dialogTemplate(std::vector<platform::DialogItemTemplate> items,
                                               short cx = 200, short cy = 120)
{
    platform::DialogTemplate t;
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
    t.x = 10;
    t.y = 10;
    t.cx = cx;
    t.cy = cy;
    t.title = "Test dialog";
    t.hasFont = true;
    t.pointSize = 8;
    t.face = "MS Sans Serif";
    t.items = std::move(items);
    return t;
}

// What a recording dialog procedure saw: WM_COMMAND ids and codes, WM_DRAWITEM actions.
struct Recording {
    std::vector<std::pair<int, int>> commands;  // id, notification code
    std::vector<std::pair<UINT, UINT>> drawItems;  // action, selected and focus states
    BOOL initDialogAnswer = TRUE;
    int focusOnInit = 0;                        // a control focused by WM_INITDIALOG itself
};

inline Recording* g_recording = nullptr;

inline INT_PTR recordingDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG) {
        if (g_recording && g_recording->focusOnInit)
            SetFocus(GetDlgItem(dialog, g_recording->focusOnInit));
        return g_recording ? g_recording->initDialogAnswer : TRUE;
    }
    if (message == WM_DRAWITEM && g_recording) {
        const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        g_recording->drawItems.push_back(
            {item->itemAction, item->itemState & (ODS_SELECTED | ODS_FOCUS)});
        return TRUE;
    }
    if (message == WM_COMMAND && g_recording) {
        g_recording->commands.emplace_back(LOWORD(wParam), HIWORD(wParam));
        return TRUE;
    }
    return FALSE;
}

class DialogTest : public GuiTest {
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        g_recording = &recording;
    }
    void TearDown() override
    {
        keys_.reset();
        GuiTest::TearDown();
        g_recording = nullptr;
    }
    HWND modeless(const platform::DialogTemplate& t, DLGPROC proc = recordingDialogProc)
    {
        platform::DialogTemplate visible = t;
        visible.style |= WS_VISIBLE;
        HWND dialog = platform::createDialogFromTemplate(nullptr, visible, nullptr, proc, 0);
        // The program's loop would hand the dialog its keys.
        keys_ = std::make_unique<platform::ModalLoops::FilterScope>(
            [dialog](MSG& msg) { return IsDialogMessageA(dialog, &msg) != FALSE; });
        platform::Robot::pump();
        return dialog;
    }
    int focusedId() const { return GetDlgCtrlID(GetFocus()); }

    Recording recording;

private:
    std::unique_ptr<platform::ModalLoops::FilterScope> keys_;
};

// Keeps the log's recording to the messages named.
inline void recordOnly(platform::MessageLog& log, std::initializer_list<UINT> messages)
{
    for (UINT m = 0; m < 0x1000; ++m)
        if (std::find(messages.begin(), messages.end(), m) == messages.end())
            log.ignore(m);
}

}  // namespace kez::test
