#pragma once
// The application object and threads.
//
// A program has one static object of a CWinApp subclass; its constructor runs before main and
// records it (AfxGetApp). AfxWinMain then runs InitInstance; when that answers TRUE, Run is the
// message loop, which ends with ExitInstance's answer as the exit code. ExitInstance runs in
// every case: after a FALSE InitInstance, and after an exception out of InitInstance (which is
// then thrown on to the caller of AfxWinMain).
//
// The loop: each message is offered to PreTranslateMessage (the app's, which walks the windows
// from the target up to the main window first) before it is dispatched. When the queue is
// empty, OnIdle(0), OnIdle(1)... run until one answers FALSE or a message arrives. OnIdle(0)
// updates the user interface: the main window and all its descendants get WM_IDLEUPDATECMDUI,
// so tool bars, status bars and any child window with a handler for it update their items
// through CCmdUI, and temporary objects are deleted.
//
// Profile: with m_pszRegistryKey unset, GetProfileInt/String and WriteProfileInt/String work on
// the private INI file m_pszProfileName (by default the program name + ".INI" in the Windows
// folder); with a key, on HKEY_CURRENT_USER\Software\<key>\<app name>.

#include <string>
#include <vector>

#include "platform/framework/CmdTarget.h"
#include "platform/framework/String.h"
#include "platform/framework/Wnd.h"

class CWinThread;
class CWinApp;

inline constexpr UINT AFX_IDS_APP_TITLE = 0xE000;   // 57344
inline constexpr UINT AFX_IDS_IDLEMESSAGE = 0xE001; // 57345
inline constexpr UINT ID_FILE_NEW = 0xE100;          // 57600
inline constexpr UINT ID_FILE_OPEN = 0xE101;         // 57601
inline constexpr UINT ID_FILE_CLOSE = 0xE102;
inline constexpr UINT ID_FILE_SAVE = 0xE103;         // 57603
inline constexpr UINT ID_FILE_SAVE_AS = 0xE104;
inline constexpr UINT ID_APP_ABOUT = 0xE140;         // 57664
inline constexpr UINT ID_APP_EXIT = 0xE141;          // 57665
inline constexpr UINT ID_HELP_INDEX = 0xE142;
inline constexpr UINT ID_HELP_FINDER = 0xE143;
inline constexpr UINT ID_HELP_USING = 0xE144;
inline constexpr UINT ID_CONTEXT_HELP = 0xE145;
inline constexpr UINT ID_HELP = 0xE146;              // 57670
inline constexpr UINT ID_DEFAULT_HELP = 0xE147;
inline constexpr UINT ID_NEXT_PANE = 0xE150;
inline constexpr UINT ID_PREV_PANE = 0xE151;
inline constexpr UINT ID_INDICATOR_EXT = 0xE700;
inline constexpr UINT ID_INDICATOR_CAPS = 0xE701;    // 59137
inline constexpr UINT ID_INDICATOR_NUM = 0xE702;     // 59138
inline constexpr UINT ID_INDICATOR_SCRL = 0xE703;    // 59139
inline constexpr UINT ID_INDICATOR_OVR = 0xE704;     // 59140
inline constexpr UINT ID_INDICATOR_REC = 0xE705;
inline constexpr UINT ID_VIEW_TOOLBAR = 0xE800;      // 59392
inline constexpr UINT ID_VIEW_STATUS_BAR = 0xE801;   // 59393
inline constexpr UINT ID_SEPARATOR = 0;

// AfxBeginThread flags and priorities.
inline constexpr DWORD CREATE_SUSPENDED = 0x00000004;
inline constexpr int THREAD_PRIORITY_NORMAL = 0;

// WinHelp commands.
inline constexpr UINT HELP_CONTEXT = 0x0001;
inline constexpr UINT HELP_QUIT = 0x0002;
inline constexpr UINT HELP_INDEX = 0x0003;
inline constexpr UINT HELP_FINDER = 0x000B;
inline constexpr UINT HELP_CONTENTS = 0x0003;

class CWinThread : public CCmdTarget {
    DECLARE_DYNCREATE(CWinThread)
public:
    CWinThread();
    ~CWinThread() override;

    CWnd* m_pMainWnd = nullptr;
    BOOL m_bAutoDelete = TRUE;  // the object deletes itself when its thread ends
    DWORD m_nThreadID = 0;
    MSG m_msgCur{};

    // A worker made by AfxBeginThread: starts its thread (suspended with CREATE_SUSPENDED).
    BOOL CreateThread(DWORD flags = 0);
    // Lets a thread made with CREATE_SUSPENDED run; answers the previous suspend count.
    DWORD ResumeThread();
    // Waits for the thread to end (the caller owns the object: m_bAutoDelete must be FALSE).
    void Join();
    CWnd* GetMainWnd();

    virtual BOOL InitInstance();
    virtual int ExitInstance();
    virtual int Run();
    virtual BOOL PreTranslateMessage(MSG* msg);
    // Runs one message: FALSE when it was WM_QUIT.
    virtual BOOL PumpMessage();
    virtual BOOL OnIdle(LONG count);
    virtual BOOL IsIdleMessage(MSG* msg);
    virtual void ProcessWndProcException(const std::exception& e, const MSG* msg);

    int m_nExitCode = 0;

protected:
    friend CWinThread* AfxBeginThread(CRuntimeClass*, int, UINT, DWORD, void*);
    friend CWinThread* AfxBeginThread(unsigned (*)(void*), void*, int, UINT, DWORD, void*);
    void runThread();
    unsigned (*m_pfnThreadProc)(void*) = nullptr;
    void* m_pThreadParams = nullptr;
    struct ThreadStart;
    ThreadStart* m_start = nullptr;
};

class CWinApp : public CWinThread {
    DECLARE_DYNAMIC(CWinApp)
public:
    // `appName`: the application's name; null takes string 57344, else the program name.
    explicit CWinApp(const char* appName = nullptr);
    ~CWinApp() override;

    // Members the framework fills in before InitInstance (the strings are owned by the app;
    // a program that replaces one assigns a string of its own and restores the old pointer
    // before it ends, or calls the setters).
    const char* m_pszAppName = nullptr;
    const char* m_pszExeName = nullptr;
    const char* m_pszProfileName = nullptr;
    const char* m_pszRegistryKey = nullptr;
    const char* m_pszHelpFilePath = nullptr;
    HINSTANCE m_hInstance = nullptr;
    int m_nCmdShow = SW_SHOWNORMAL;
    const char* m_lpCmdLine = "";
    int m_nWaitCursorCount = 0;
    HCURSOR m_hcurWaitCursorRestore = nullptr;
    enum HelpType { afxWinHelp = 0, afxHTMLHelp = 1 };
    HelpType m_eHelpType = afxWinHelp;

    // Uses the registry instead of the INI file, under Software\<key>\<app name>.
    void SetRegistryKey(const char* key);
    void SetRegistryKey(UINT keyStringId);
    // Replaces the profile file name (the app keeps its own copy).
    void SetProfileName(const char* name);
    void EnableHtmlHelp() { m_eHelpType = afxHTMLHelp; }

    UINT GetProfileInt(const char* section, const char* entry, int defaultValue);
    CString GetProfileString(const char* section, const char* entry, const char* defaultValue = nullptr);
    BOOL WriteProfileInt(const char* section, const char* entry, int value);
    // A null value deletes the entry; a null entry deletes the section.
    BOOL WriteProfileString(const char* section, const char* entry, const char* value);

    HCURSOR LoadCursor(UINT id) const;
    HCURSOR LoadStandardCursor(const char* id) const;
    HICON LoadIcon(UINT id) const;
    HICON LoadStandardIcon(const char* id) const;

    // The wait cursor: +1 shows it (counting), -1 takes one away (the arrow comes back at 0),
    // 0 shows it again if the count is above 0.
    virtual void DoWaitCursor(int code);
    // Shows a message box; its Help button calls WinHelp/HtmlHelp with the help id.
    virtual int DoMessageBox(const char* prompt, UINT type, UINT helpId);
    virtual void WinHelp(DWORD_PTR data, UINT command = HELP_CONTEXT);
    // The framework's HTML Help call: records the request (see helpLog()) and hands the
    // application's help file with the command and its data to HtmlHelpA (Shell.h), owned by
    // the main window. WinHelp translates its commands to HTML Help's when HTML Help is on.
    virtual void HtmlHelp(DWORD_PTR data, UINT command = 0x000F /*HH_HELP_CONTEXT*/);
    // A window's answer to WM_HELP (a message box's Help button, F1): the help context of the
    // HELPINFO, else the window's own help id `windowHelpId` (0: the help contents).
    BOOL answerHelpRequest(LPARAM helpInfo, UINT windowHelpId);
    // The help call that help ids reach; the default records it (see helpLog()).
    virtual void WinHelpInternal(DWORD_PTR data, UINT command = HELP_CONTEXT);

    virtual BOOL InitApplication();
    int ExitInstance() override;
    BOOL OnIdle(LONG count) override;
    int Run() override;

    // Document templates and shell commands (see Document.h).
    void AddDocTemplate(class CDocTemplate* docTemplate);
    void ParseCommandLine(class CCommandLineInfo& info);
    BOOL ProcessShellCommand(class CCommandLineInfo& info);
    class CDocTemplate* GetFirstDocTemplate() const { return m_pDocTemplate; }

    void OnFileNew();
    void OnFileOpen();
    void OnAppExit();
    void OnHelp();
    void OnHelpIndex();
    void OnHelpFinder();

    // The help requests made so far (command, data), for tests.
    struct HelpRequest { UINT command; DWORD_PTR data; std::string file; };
    const std::vector<HelpRequest>& helpLog() const { return m_helpLog; }

protected:
    class CDocTemplate* m_pDocTemplate = nullptr;
    std::vector<HelpRequest> m_helpLog;
    std::string m_appName, m_exeName, m_profileName, m_registryKey, m_helpFilePath;
    DECLARE_MESSAGE_MAP()
};

// The application object, or null before it is made and after it is destroyed.
CWinApp* AfxGetApp();
// The main window of the calling thread (a worker's own, else the application's).
CWnd* AfxGetMainWnd();
HINSTANCE AfxGetInstanceHandle();
// The module resources are loaded from (the program's, or a resource library).
HINSTANCE AfxGetResourceHandle();
void AfxSetResourceHandle(HINSTANCE instance);
const char* AfxGetAppName();
CWinThread* AfxGetThread();

int AfxMessageBox(const char* text, UINT type = 0, UINT helpId = 0);
int AfxMessageBox(UINT textId, UINT type = 0, UINT helpId = static_cast<UINT>(-1));

// Starts a worker: a CWinThread subclass made by name (its InitInstance, then Run, then
// ExitInstance run in the new thread), or a function.
CWinThread* AfxBeginThread(CRuntimeClass* threadClass, int priority = THREAD_PRIORITY_NORMAL,
                           UINT stackSize = 0, DWORD flags = 0, void* security = nullptr);
CWinThread* AfxBeginThread(unsigned (*proc)(void*), void* param,
                           int priority = THREAD_PRIORITY_NORMAL, UINT stackSize = 0,
                           DWORD flags = 0, void* security = nullptr);
// Ends the calling worker thread (from inside its InitInstance/Run).
[[noreturn]] void AfxEndThread(UINT exitCode, BOOL deleteObject = TRUE);

// Runs the application object: the program's main() calls it. Takes --headless and
// --screenshot out of the arguments first (see platform/gui/Display.h).
int AfxWinMain(int argc, char** argv);

// Shows the wait cursor for the life of the object.
class CWaitCursor {
public:
    CWaitCursor();
    ~CWaitCursor();
    CWaitCursor(const CWaitCursor&) = delete;
    CWaitCursor& operator=(const CWaitCursor&) = delete;
    void Restore();
};

namespace fw {
// A string resource from the current resource handle (empty when there is none).
std::string loadResourceString(UINT id);
// What AfxEndThread throws to end a worker's thread.
struct ThreadExit {
    UINT code;
};
// The program's arguments (ParseCommandLine reads them); AfxWinMain records them.
void setCommandArguments(int argc, char** argv);
}  // namespace fw
