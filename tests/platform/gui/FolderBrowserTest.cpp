// The folder browser: the tree over the drive table, the callback's messages in order, a
// program that reworks the dialog from its callback (restyle, subclass, an edit of its own),
// the edit box and its validation, and the item lists.

#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>

#include "platform/gui/CommCtrl.h"
#include "platform/gui/FolderBrowser.h"
#include "platform/gui/shellallocator/ShellAllocator.h"
#include "platform/os/MessageBox.h"
#include "platform/os/Paths.h"
#include "tests/platform/controls/ControlTestSupport.h"
#include "tests/support/TempDir.h"

using namespace platform;
using namespace kez::test;

namespace {

// What the callback heard: the message and the path it carried.
struct Heard {
    UINT message;
    // For BFFM_SELCHANGED this is the path read from the item list, for BFFM_VALIDATEFAILEDA the
    // typed text as it was sent, and for other messages it is empty.
    std::string path;
    bool operator==(const Heard&) const = default;
};

// A refused item list, null included, gives "(none)", so tests can compare plain strings and a
// refusal never looks like an empty path.
std::string pathOf(PCIDLIST_ABSOLUTE list)
{
    // If the call reported success without writing a path, the comparison would fail on
    // "unchanged" rather than read uninitialised memory.
    char path[MAX_PATH] = "unchanged";
    return SHGetPathFromIDListA(list, path) ? path : "(none)";
}

class FolderBrowserTest : public DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        std::filesystem::create_directories(dir_.file("data/old"));
        std::filesystem::create_directories(dir_.file("notes"));
        // K: is backed by the temporary directory, so its tree is exactly the folders made above.
        // The drive table outlives the test, which is why TearDown takes both letters out again.
        Drives::define({'K', dir_.path(), DRIVE_FIXED, "KEZDATA", 7});
        Drives::define({'R', "", DRIVE_CDROM, "", 0});
        MessageBoxes::clearLog();
        info_.hwndOwner = topLevel();
        info_.pszDisplayName = name_;
        info_.lpszTitle = "Select Folder for Estimates";
        info_.lpfn = record;
        // The callback is static and has no object of its own; the browser hands this value back
        // as its data argument, and record casts it to the fixture.
        info_.lParam = reinterpret_cast<LPARAM>(this);
    }
    void TearDown() override
    {
        MessageBoxes::clearScript();
        DialogTest::TearDown();
        Drives::remove('K');
        Drives::remove('R');
    }

    // The answer matters for BFFM_VALIDATEFAILEDA, where nonzero keeps the dialog open and zero
    // lets it end.
    static int record(HWND dialog, UINT message, LPARAM lParam, LPARAM data)
    {
        auto* self = reinterpret_cast<FolderBrowserTest*>(data);
        // What lParam points at depends on the message: an item list for a selection, text for a
        // failed validation. It must not be dereferenced for the others.
        std::string path = message == BFFM_SELCHANGED ? pathOf(reinterpret_cast<PCIDLIST_ABSOLUTE>(lParam))
                           : message == BFFM_VALIDATEFAILEDA ? reinterpret_cast<const char*>(lParam)
                                                             : "";
        // Recorded before the selection is sent below: SendMessageA returns only after the browser
        // has called back here with BFFM_SELCHANGED, so recording later would put the two entries
        // in the wrong order.
        self->heard_.push_back({message, path});
        if (message == BFFM_INITIALIZED && !self->initial_.empty())
            SendMessageA(dialog, BFFM_SETSELECTIONA, TRUE, reinterpret_cast<LPARAM>(self->initial_.c_str()));
        return self->validateAnswer_;
    }

    // Runs the browser with `action` done by the robot once it shows; answers the path chosen.
    std::string browse(std::function<void(HWND)> action)
    {
        // The browser call blocks, so the action has to be in place before it. The hook is emptied
        // before the action runs; otherwise a message box opened by the action would count as
        // another modal and start the action again on the wrong window.
        Robot::onModal([this, action](HWND dialog) {
            Robot::onModal({});
            action(dialog);
        });
        PIDLIST_ABSOLUTE chosen = SHBrowseForFolderA(&info_);
        std::string path = chosen ? pathOf(chosen) : "(cancelled)";
        // The returned list belongs to the caller. It is freed only after its path has been copied
        // into the string.
        ILFree(chosen);
        return path;
    }

    TempDir dir_;
    BROWSEINFOA info_{};
    char name_[MAX_PATH] = {};
    std::vector<Heard> heard_;
    // Sent from record once the browser has started; left empty, the browser opens with no
    // selection.
    std::string initial_;
    int validateAnswer_ = 0;
};

TEST_F(FolderBrowserTest, TheCallbackHearsTheStartAndEverySelectionAndOkAnswersTheFolder)
{
    // The case differs from the folder on disk on purpose: the callback is expected to hear
    // "K:\data", as the directory is really named.
    initial_ = "k:\\DATA";
    std::string chosen = browse([&](HWND dialog) {
        EXPECT_EQ(windowText(GetDlgItem(dialog, kFolderBrowserTitle)), "Select Folder for Estimates");
        // No BIF_STATUSTEXT is set in this test, so the status line has to stay hidden.
        EXPECT_FALSE(IsWindowVisible(GetDlgItem(dialog, kFolderBrowserStatus)));
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, IDOK)));
        // A path that is not in the tree, or a drive without a disc, changes nothing.
        SendMessageA(dialog, BFFM_SETSELECTIONA, TRUE, reinterpret_cast<LPARAM>("K:\\nowhere"));
        SendMessageA(dialog, BFFM_SETSELECTIONA, TRUE, reinterpret_cast<LPARAM>("R:\\"));
        // The first part is the drive's label in the tree, the rest are folder names. The way
        // leads through "data", which is already selected and must not be reported a second time.
        Robot::pickTreeItem(dialog, kFolderBrowserTree, "KEZDATA (K:)/data/old");
        Robot::click(dialog, IDOK);
    });
    EXPECT_EQ(chosen, "K:\\data\\old");
    EXPECT_STREQ(name_, "old");
    // The list is exact: had either of the two refused paths changed the selection, there would be
    // a further BFFM_SELCHANGED entry.
    const std::vector<Heard> expected = {
        {BFFM_INITIALIZED, ""},
        {BFFM_SELCHANGED, "K:\\data"},
        {BFFM_SELCHANGED, "K:\\data\\old"},
    };
    EXPECT_EQ(heard_, expected);

    // Without a selection OK is disabled; the drive without a disc has no folders to open.
    heard_.clear();
    initial_.clear();
    chosen = browse([&](HWND dialog) {
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, IDOK)));
        HWND tree = GetDlgItem(dialog, kFolderBrowserTree);
        // TVM_GETCOUNT counts items at all levels, so a count equal to the number of drives shows
        // that no folders have been added below them yet.
        EXPECT_EQ(SendMessageA(tree, TVM_GETCOUNT, 0, 0), static_cast<LRESULT>(Drives::all().size()));
        for (auto item = SendMessageA(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0); item;
             item = SendMessageA(tree, TVM_GETNEXTITEM, TVGN_NEXT, item)) {
            char text[32] = {};
            TVITEMA get{TVIF_TEXT | TVIF_CHILDREN, reinterpret_cast<HTREEITEM>(item), 0, 0, text, sizeof text, 0, 0, 0, 0};
            SendMessageA(tree, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&get));
            // cChildren tells whether a drive can be opened, although its folders are not in the
            // tree yet. A drive with no label shows just its letter, hence "R:" here but "KEZDATA
            // (K:)" above.
            EXPECT_EQ(get.cChildren, std::string(text) == "R:" ? 0 : 1) << text;
        }
        Robot::click(dialog, IDCANCEL);
    });
    EXPECT_EQ(chosen, "(cancelled)");
    EXPECT_EQ(heard_, (std::vector<Heard>{{BFFM_INITIALIZED, ""}}));
}

// A program that reworks the browser from its callback: no context help, its own title, a
// subclass that catches OK and the changes of an edit it adds over the tree, the status line
// hidden, and OK enabled only for drive-letter paths.
struct Reworked {
    WNDPROC original = nullptr;
    std::string accepted;
    int editChanges = 0;
};
// A window procedure gets no user data, so the subclass reaches the test's state through this
// pointer. It points at a local of the test and must be set before the browser opens.
Reworked* g_reworked = nullptr;

LRESULT reworkedProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    // This also arrives when reworkingCallback fills the edit with SetDlgItemTextA, so OK follows
    // the text whether it was typed or came from a selection.
    if (message == WM_COMMAND && LOWORD(wParam) == kFolderBrowserEdit && HIWORD(wParam) == EN_CHANGE) {
        ++g_reworked->editChanges;
        EnableWindow(GetDlgItem(dialog, IDOK), GetWindowTextLengthA(GetDlgItem(dialog, kFolderBrowserEdit)) > 0);
        return 0;
    }
    if (message == WM_COMMAND && LOWORD(wParam) == IDOK) {
        g_reworked->accepted = windowText(GetDlgItem(dialog, kFolderBrowserEdit));
        // The message is not passed on, so the browser's own handling of OK never runs and the
        // typed text does not become its answer.
        EndDialog(dialog, IDOK);
        return 0;
    }
    // CallWindowProcA is needed because the value returned by SetWindowLongPtrA may be a handle
    // rather than a plain function address.
    return CallWindowProcA(g_reworked->original, dialog, message, wParam, lParam);
}

int reworkingCallback(HWND dialog, UINT message, LPARAM lParam, LPARAM)
{
    if (message == BFFM_INITIALIZED) {
        SetWindowLongA(dialog, GWL_STYLE, GetWindowLongA(dialog, GWL_STYLE) & ~DS_CONTEXTHELP);
        SetWindowLongA(dialog, GWL_EXSTYLE, GetWindowLongA(dialog, GWL_EXSTYLE) & ~WS_EX_CONTEXTHELP);
        SetWindowTextA(dialog, "Find Data Discs");
        // The old procedure has to be stored before further messages are sent, because from here
        // on they pass through reworkedProc, which forwards through it.
        g_reworked->original = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrA(dialog, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(reworkedProc)));
        ShowWindow(GetDlgItem(dialog, kFolderBrowserStatus), SW_HIDE);
        RECT tree;
        GetWindowRect(GetDlgItem(dialog, kFolderBrowserTree), &tree);
        // The edit is 23 high and starts 27 above the tree, which leaves a gap of 4: with the tree
        // at 100 it covers 73 to 96. The point is in screen coordinates and must be converted for
        // a child window; the width is a difference and needs no conversion.
        POINT at{tree.left, tree.top - 27};
        ScreenToClient(dialog, &at);
        // For a child window the menu argument is its control id, which is what lets GetDlgItem,
        // the subclass and the robot find this edit.
        HWND edit = CreateWindowExA(WS_EX_CLIENTEDGE, WC_EDITA, "", WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL,
                                    at.x, at.y, tree.right - tree.left, 23, dialog,
                                    reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(kFolderBrowserEdit)),
                                    nullptr, nullptr);
        SendMessageA(edit, WM_SETFONT, SendMessageA(dialog, WM_GETFONT, 0, 0), TRUE);
        // Sent last, because it calls back with BFFM_SELCHANGED at once and that branch writes to
        // the edit, which must already exist.
        SendMessageA(dialog, BFFM_SETSELECTIONA, TRUE, reinterpret_cast<LPARAM>("K:\\notes"));
    } else if (message == BFFM_SELCHANGED) {
        char path[MAX_PATH] = {};
        // "K:\notes" has its colon at index 1, while a network path has a backslash there. An
        // emptied path disables OK and clears both the status line and the edit.
        if (!SHGetPathFromIDListA(reinterpret_cast<PCIDLIST_ABSOLUTE>(lParam), path) || path[1] != ':')
            path[0] = '\0';
        SendMessageA(dialog, BFFM_ENABLEOK, 0, path[0] != '\0');
        SendMessageA(dialog, BFFM_SETSTATUSTEXTA, 0, reinterpret_cast<LPARAM>(path));
        SetDlgItemTextA(dialog, kFolderBrowserEdit, path);
    }
    return 0;
}

TEST_F(FolderBrowserTest, ACallbackCanReworkTheDialogAndSubclassIt)
{
    Reworked reworked;
    g_reworked = &reworked;
    info_.lpfn = reworkingCallback;
    // BIF_STATUSTEXT would show the status line, so finding it hidden below proves the callback's
    // ShowWindow took effect; its text is still set and readable.
    info_.ulFlags = BIF_RETURNONLYFSDIRS | BIF_STATUSTEXT;
    std::string chosen = browse([&](HWND dialog) {
        EXPECT_EQ(windowText(dialog), "Find Data Discs");
        EXPECT_FALSE(GetWindowLongA(dialog, GWL_EXSTYLE) & WS_EX_CONTEXTHELP);
        EXPECT_FALSE(IsWindowVisible(GetDlgItem(dialog, kFolderBrowserStatus)));
        EXPECT_EQ(windowText(GetDlgItem(dialog, kFolderBrowserStatus)), "K:\\notes");
        EXPECT_EQ(windowText(GetDlgItem(dialog, kFolderBrowserEdit)), "K:\\notes");
        // The edit takes part in the dialog's keyboard: Tab from it reaches the tree.
        SetFocus(GetDlgItem(dialog, kFolderBrowserEdit));
        Robot::key(VK_TAB);
        EXPECT_EQ(GetFocus(), GetDlgItem(dialog, kFolderBrowserTree));
        Robot::typeInto(dialog, kFolderBrowserEdit, "");
        Robot::key(VK_DELETE);
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, IDOK)));
    });
    EXPECT_GT(reworked.editChanges, 0);
    EXPECT_EQ(chosen, "(cancelled)");  // nobody pressed OK

    // g_reworked still points at this object. Its original procedure is filled in again when the
    // second browser starts.
    reworked = {};
    // There is no such folder on K:, so this text can reach accepted only through the edit, not
    // through a selection in the tree.
    Robot::answerFolderBrowser("K:\\new folder");
    PIDLIST_ABSOLUTE list = SHBrowseForFolderA(&info_);
    EXPECT_EQ(reworked.accepted, "K:\\new folder");
    // The subclass ended the dialog itself: the browser answers its own selection.
    EXPECT_EQ(pathOf(list), "K:\\notes");
    // The list is freed here through the shell's allocator, as a program may do in place of
    // ILFree. The allocator reference itself must be released too.
    IMalloc* allocator = nullptr;
    ASSERT_EQ(SHGetMalloc(&allocator), S_OK);
    allocator->Free(list);
    allocator->Release();
    g_reworked = nullptr;
}

TEST_F(FolderBrowserTest, TheEditBoxTakesTypedFoldersAndValidatesThem)
{
    info_.ulFlags = BIF_RETURNONLYFSDIRS | BIF_EDITBOX | BIF_NEWDIALOGSTYLE;
    // Each case starts with K:\data selected, which makes "old" mean K:\data\old and ".." mean
    // K:\.
    initial_ = "K:\\data";
    struct Case {
        const char* typed;
        UINT flags;
        int validateAnswer;
        const char* chosen;
        // Whether the browser itself shows a message box. With BIF_VALIDATE the callback is told
        // instead, so no box is expected.
        bool warned;
    } cases[] = {
        {"old", 0, 0, "K:\\data\\old", false},
        {"K:\\notes", 0, 0, "K:\\notes", false},
        {"..", 0, 0, "K:\\", false},
        {"missing", 0, 0, "(cancelled)", true},            // stays open, then nobody answers
        {"missing", BIF_VALIDATE, 1, "(cancelled)", false},  // the callback keeps it open
        {"missing", BIF_VALIDATE, 0, "(cancelled)", false},  // the callback ends it
    };
    for (const Case& c : cases) {
        info_.ulFlags = BIF_EDITBOX | c.flags;
        validateAnswer_ = c.validateAnswer;
        heard_.clear();
        MessageBoxes::clearLog();
        std::string chosen = browse([&](HWND dialog) {
            EXPECT_EQ(windowText(GetDlgItem(dialog, kFolderBrowserEdit)), "K:\\data") << c.typed;
            Robot::typeInto(dialog, kFolderBrowserEdit, c.typed);
            Robot::click(dialog, IDOK);
        });
        EXPECT_EQ(chosen, c.chosen) << c.typed;
        EXPECT_EQ(MessageBoxes::log().size(), c.warned ? 1u : 0u) << c.typed;
        // The callback gets the text as typed, "missing", not a path joined to the selected
        // folder. The log was cleared for this case, so an earlier failure cannot match.
        bool validated = !heard_.empty() && heard_.back() == Heard{BFFM_VALIDATEFAILEDA, "missing"};
        EXPECT_EQ(validated, (c.flags & BIF_VALIDATE) != 0) << c.typed;
    }
}

TEST_F(FolderBrowserTest, TheRobotPicksThroughTheTreeAndItemListsAreChecked)
{
    Robot::answerFolderBrowser("K:\\data\\old");
    PIDLIST_ABSOLUTE list = SHBrowseForFolderA(&info_);
    EXPECT_EQ(pathOf(list), "K:\\data\\old");
    ILFree(list);
    Robot::answerFolderBrowser("");
    EXPECT_EQ(SHBrowseForFolderA(&info_), nullptr);

    // Item lists made here round-trip; a malformed one is refused.
    list = itemListOf("C:\\estimates");
    // C: is not a drive this fixture defines: an item list only carries the path.
    EXPECT_EQ(pathOf(list), "C:\\estimates");
    ILFree(list);
    // An item starts with a 16-bit size that counts itself. Here the size is 5, so the item holds
    // "C:x" without a closing zero, and the next two bytes read as 121, not as the zero that ends
    // a list.
    const unsigned char unterminated[] = {5, 0, 'C', ':', 'x', 'y', 0, 0};
    // A size of 2 covers just the size field, leaving no room for a path.
    const unsigned char tooShort[] = {2, 0, 0, 0};
    EXPECT_EQ(pathOf(reinterpret_cast<PCIDLIST_ABSOLUTE>(unterminated)), "(none)");
    EXPECT_EQ(pathOf(reinterpret_cast<PCIDLIST_ABSOLUTE>(tooShort)), "(none)");
    EXPECT_EQ(pathOf(nullptr), "(none)");
    // MAX_PATH characters need one more place for the closing zero than a MAX_PATH buffer has.
    EXPECT_EQ(itemListOf(std::string(MAX_PATH, 'x')), nullptr);
}

}  // namespace
