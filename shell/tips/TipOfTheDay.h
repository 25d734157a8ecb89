#pragma once
// The tip of the day: an install tip once after each new program version, a tip at every start
// unless switched off, and the next tip on request (command 32765). Settings, section "tip":
// "dataFileName" (the tip file, from the working folder), "DoNotShowTipsAtStartup",
// "lastTipNumber" (counted from 1), "ShowInstallTip" (the version whose install tip was shown).
// And the terms-and-conditions dialog, which shows "BRIMOLT_TNC.rtf" and can print it.

#include <functional>
#include <string>

#include "platform/framework/Dialog.h"
#include "resources/kez/ShellToolResources.h"
#include "shell/tips/TipFile.h"

namespace kez {

struct ShellServices;

inline constexpr char kTermsFile[] = "BRIMOLT_TNC.rtf";

class TipOfTheDay {
public:
    enum Mode { kInstallTip = 0, kTips = 2 };

    // `version`: the program's version text (none: the running application's).
    explicit TipOfTheDay(std::function<std::string()> version = {});
    virtual ~TipOfTheDay() = default;

    void show();
    // Command 32765 sets it before its call and clears it after.
    void setForced(bool forced);
    bool installTipShown() const { return installTipShown_; }

    // Runs the tip dialog modally; hands back its last tip number and check box state.
    virtual void runDialog(const std::string& path, int mode, int& tipNumber, int& checkState);

protected:
    // Enables or greys command 32765 in the main window's menu.
    virtual void enableCommand(bool enable);

private:
    std::function<std::string()> version_;
    bool installTipShown_ = false;
    bool forced_ = false;
};

class CTotdDisplay : public CDialog {
public:
    CTotdDisplay(std::string path, int mode, int tipNumber, int checkState, CWnd* parent = nullptr);
    int tipNumber() const { return tip_; }
    int checkState() const { return check_; }
    BOOL OnInitDialog() override;

protected:
    void OnNext();
    void OnPrevious();
    void OnCheck();
    void OnPrint();
    DECLARE_MESSAGE_MAP()

private:
    void load(bool forward);

    std::string path_;
    int mode_;
    int tip_;
    int check_;
    TipFile file_;
    bool loaded_ = false;
};

class TermsAndConditionsDialog : public CDialog {
public:
    // The title is string 12916 with the flag, else 12917.
    explicit TermsAndConditionsDialog(bool titleFlag, CWnd* parent = nullptr);
    BOOL OnInitDialog() override;

protected:
    void OnPrint();
    DECLARE_MESSAGE_MAP()

private:
    bool titleFlag_;
};

// Puts rich text into a rich-edit control.
void showRichText(HWND control, const std::string& rtf);

// The start-up tip and the terms dialog in the shell's services; command 32765 calls
// showTipsOnRequest.
void registerTips(ShellServices& services);
void showTipsOnRequest();

}  // namespace kez
