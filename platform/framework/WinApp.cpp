#include "platform/framework/WinApp.h"

#include <condition_variable>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "platform/framework/Document.h"
#include "platform/framework/Menu.h"
#include "platform/gui/Display.h"
#include "platform/gui/Input.h"
#include "platform/gui/MessageBoxWindow.h"
#include "platform/gui/Shell.h"
#include "platform/os/MessageBox.h"
#include "platform/os/Paths.h"
#include "platform/os/Profile.h"
#include "platform/os/Registry.h"
#include "platform/os/StringTable.h"
#include "platform/resources/Modules.h"

IMPLEMENT_DYNCREATE(CWinThread, CCmdTarget)
IMPLEMENT_DYNAMIC(CWinApp, CWinThread)

BEGIN_MESSAGE_MAP(CWinApp, CWinThread)
    ON_COMMAND(ID_HELP, OnHelp)
    ON_COMMAND(ID_APP_EXIT, OnAppExit)
END_MESSAGE_MAP()

namespace fw {
void deleteTemporaryGdiObjects();
}

namespace {

CWinApp* g_app = nullptr;
HINSTANCE g_resourceHandle = nullptr;
thread_local CWinThread* t_thread = nullptr;

std::string baseName(const std::string& path)
{
    size_t slash = path.find_last_of("/\\");
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    size_t dot = name.rfind('.');
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

std::string folderOf(const std::string& path)
{
    size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Software\<key>\<app>\<section>, opened (or created) for the profile calls.
HKEY openSectionKey(const CWinApp& app, const char* section, bool create)
{
    std::string path = std::string("Software\\") + app.m_pszRegistryKey + "\\" +
                       (app.m_pszAppName ? app.m_pszAppName : "") + "\\" + (section ? section : "");
    HKEY key = nullptr;
    LONG r = create ? ::RegCreateKeyA(HKEY_CURRENT_USER, path.c_str(), &key)
                    : ::RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key);
    return r == ERROR_SUCCESS ? key : nullptr;
}

}  // namespace

std::string fw::loadResourceString(UINT id)
{
    char buffer[1024];
    int n = ::LoadStringA(AfxGetResourceHandle(), id, buffer, sizeof buffer);
    return std::string(buffer, static_cast<size_t>(n > 0 ? n : 0));
}

CWinApp* AfxGetApp() { return g_app; }

CWinThread* AfxGetThread() { return t_thread ? t_thread : g_app; }

CWnd* AfxGetMainWnd()
{
    CWinThread* thread = AfxGetThread();
    return thread ? thread->GetMainWnd() : nullptr;
}

HINSTANCE AfxGetInstanceHandle()
{
    return g_app && g_app->m_hInstance ? g_app->m_hInstance : ::GetModuleHandleA(nullptr);
}

HINSTANCE AfxGetResourceHandle() { return g_resourceHandle ? g_resourceHandle : AfxGetInstanceHandle(); }
void AfxSetResourceHandle(HINSTANCE instance) { g_resourceHandle = instance; }
const char* AfxGetAppName() { return g_app ? g_app->m_pszAppName : nullptr; }

int AfxMessageBox(const char* text, UINT type, UINT helpId)
{
    if (CWinApp* app = AfxGetApp())
        return app->DoMessageBox(text, type, helpId);
    return platform::showMessageBox(nullptr, text ? text : "", "", type, helpId);
}

int AfxMessageBox(UINT textId, UINT type, UINT helpId)
{
    if (helpId == static_cast<UINT>(-1))
        helpId = 0x30000 + textId;  // the framework's prompt help context
    return AfxMessageBox(fw::loadResourceString(textId).c_str(), type, helpId);
}

// --- CWinThread ---------------------------------------------------------------------------

struct CWinThread::ThreadStart {
    std::mutex mutex;
    std::condition_variable resumed;
    int suspendCount = 0;
    std::thread thread;
};

CWinThread::CWinThread() = default;

CWinThread::~CWinThread()
{
    if (m_start) {
        if (m_start->thread.joinable()) {
            if (m_start->thread.get_id() == std::this_thread::get_id())
                m_start->thread.detach();
            else
                m_start->thread.join();
        }
        delete m_start;
    }
}

CWnd* CWinThread::GetMainWnd() { return m_pMainWnd; }

BOOL CWinThread::InitInstance() { return FALSE; }

int CWinThread::ExitInstance()
{
    int code = m_nExitCode;
    CWnd::DeleteTempMap();
    CMenu::DeleteTempMap();
    fw::deleteTemporaryGdiObjects();
    return code;
}

BOOL CWinThread::IsIdleMessage(MSG* msg)
{
    // Mouse moves that do not move and the caret's blink do not start a new idle round.
    static thread_local POINT lastPoint{-1, -1};
    static thread_local UINT lastMessage = 0;
    if (msg->message == WM_MOUSEMOVE || msg->message == WM_NCMOUSEMOVE) {
        if (lastMessage == msg->message && lastPoint.x == msg->pt.x && lastPoint.y == msg->pt.y)
            return FALSE;
        lastPoint = msg->pt;
        lastMessage = msg->message;
        return TRUE;
    }
    return msg->message != WM_PAINT && msg->message != 0x0118 /*WM_SYSTIMER*/;
}

BOOL CWinThread::PreTranslateMessage(MSG* msg)
{
    CWnd* main = GetMainWnd();
    if (CWnd::WalkPreTranslateTree(main->GetSafeHwnd(), msg))
        return TRUE;
    // A message for a window outside the main window's tree (a modeless dialog's) still goes
    // through the main window, for its accelerators.
    if (main && main->m_hWnd && msg->hwnd != main->m_hWnd && !::IsChild(main->m_hWnd, msg->hwnd))
        return main->PreTranslateMessage(msg);
    return FALSE;
}

BOOL CWinThread::PumpMessage()
{
    if (!::GetMessageA(&m_msgCur, nullptr, 0, 0))
        return FALSE;
    AfxGetThreadState()->m_msgCur = m_msgCur;
    if (m_msgCur.message != WM_KICKIDLE && !PreTranslateMessage(&m_msgCur)) {
        ::TranslateMessage(&m_msgCur);
        ::DispatchMessageA(&m_msgCur);
    }
    return TRUE;
}

BOOL CWinThread::OnIdle(LONG count)
{
    if (count <= 0) {
        // Update the user interface: the main window and every child window.
        CWnd* main = GetMainWnd();
        if (main && main->m_hWnd && ::IsWindowVisible(main->m_hWnd)) {
            ::SendMessageA(main->m_hWnd, WM_IDLEUPDATECMDUI, TRUE, 0);
            CWnd::SendMessageToDescendants(main->m_hWnd, WM_IDLEUPDATECMDUI, TRUE, 0, TRUE, TRUE);
        }
        return TRUE;
    }
    if (count == 1) {
        CWnd::DeleteTempMap();
        CMenu::DeleteTempMap();
        fw::deleteTemporaryGdiObjects();
    }
    return FALSE;
}

int CWinThread::Run()
{
    bool idle = true;
    LONG idleCount = 0;
    MSG peek;
    for (;;) {
        while (idle && !::PeekMessageA(&peek, nullptr, 0, 0, PM_NOREMOVE)) {
            if (!OnIdle(idleCount++))
                idle = false;
        }
        do {
            if (!PumpMessage())
                return ExitInstance();
            if (IsIdleMessage(&m_msgCur)) {
                idle = true;
                idleCount = 0;
            }
        } while (::PeekMessageA(&peek, nullptr, 0, 0, PM_NOREMOVE));
    }
}

void CWinThread::ProcessWndProcException(const std::exception& e, const MSG*)
{
    AfxMessageBox(e.what(), MB_ICONERROR);
}

void CWinThread::runThread()
{
    t_thread = this;
    m_nThreadID = ::GetCurrentThreadId();
    {
        std::unique_lock lock(m_start->mutex);
        m_start->resumed.wait(lock, [this] { return m_start->suspendCount == 0; });
    }
    int code = 0;
    try {
        if (m_pfnThreadProc) {
            code = static_cast<int>(m_pfnThreadProc(m_pThreadParams));
        } else if (InitInstance()) {
            code = Run();
        } else {
            code = ExitInstance();
        }
    } catch (const fw::ThreadExit& exit) {
        code = static_cast<int>(exit.code);
    }
    m_nExitCode = code;
    t_thread = nullptr;
    CWnd::DeleteTempMap();
    CMenu::DeleteTempMap();
    fw::deleteTemporaryGdiObjects();
    if (m_bAutoDelete)
        delete this;
}

BOOL CWinThread::CreateThread(DWORD flags)
{
    if (m_start)
        return FALSE;
    m_start = new ThreadStart;
    m_start->suspendCount = (flags & CREATE_SUSPENDED) ? 1 : 0;
    m_start->thread = std::thread([this] { runThread(); });
    return TRUE;
}

DWORD CWinThread::ResumeThread()
{
    if (!m_start)
        return static_cast<DWORD>(-1);
    std::lock_guard lock(m_start->mutex);
    int previous = m_start->suspendCount;
    if (m_start->suspendCount > 0 && --m_start->suspendCount == 0)
        m_start->resumed.notify_all();
    return static_cast<DWORD>(previous);
}

void CWinThread::Join()
{
    if (m_start && m_start->thread.joinable())
        m_start->thread.join();
}

CWinThread* AfxBeginThread(CRuntimeClass* threadClass, int, UINT, DWORD flags, void*)
{
    auto* thread = dynamic_cast<CWinThread*>(threadClass->CreateObject());
    if (!thread)
        return nullptr;
    thread->CreateThread(flags);
    return thread;
}

CWinThread* AfxBeginThread(unsigned (*proc)(void*), void* param, int, UINT, DWORD flags, void*)
{
    auto* thread = new CWinThread;
    thread->m_pfnThreadProc = proc;
    thread->m_pThreadParams = param;
    thread->CreateThread(flags);
    return thread;
}

void AfxEndThread(UINT exitCode, BOOL)
{
    throw fw::ThreadExit{exitCode};
}

// --- CWinApp ------------------------------------------------------------------------------

CWinApp::CWinApp(const char* appName)
{
    if (appName) {
        m_appName = appName;
        m_pszAppName = m_appName.c_str();
    }
    g_app = this;
}

CWinApp::~CWinApp()
{
    if (g_app == this)
        g_app = nullptr;
}

void CWinApp::SetRegistryKey(const char* key)
{
    m_registryKey = key ? key : "";
    m_pszRegistryKey = m_registryKey.c_str();
}

void CWinApp::SetRegistryKey(UINT keyStringId) { SetRegistryKey(fw::loadResourceString(keyStringId).c_str()); }

void CWinApp::SetProfileName(const char* name)
{
    m_profileName = name ? name : "";
    m_pszProfileName = m_profileName.c_str();
}

BOOL CWinApp::InitApplication()
{
    if (!m_hInstance)
        m_hInstance = ::GetModuleHandleA(nullptr);
    std::string program = platform::programPath();
    m_exeName = baseName(program);
    m_pszExeName = m_exeName.c_str();
    if (!m_pszAppName) {
        m_appName = fw::loadResourceString(AFX_IDS_APP_TITLE);
        if (m_appName.empty())
            m_appName = m_exeName;
        m_pszAppName = m_appName.c_str();
    }
    if (!m_pszProfileName)
        SetProfileName((m_exeName + ".INI").c_str());
    if (!m_pszHelpFilePath) {
        m_helpFilePath = folderOf(program) + m_exeName + (m_eHelpType == afxHTMLHelp ? ".CHM" : ".HLP");
        m_pszHelpFilePath = m_helpFilePath.c_str();
    }
    platform::MessageBoxes::setDefaultCaption(m_pszAppName);
    // A program may give itself another title during its start-up (Kez takes its resource
    // library's): boxes without a caption follow it.
    platform::MessageBoxes::setDefaultCaptionSource([] {
        CWinApp* app = AfxGetApp();
        return app && app->m_pszAppName ? std::string(app->m_pszAppName) : std::string();
    });
    return TRUE;
}

UINT CWinApp::GetProfileInt(const char* section, const char* entry, int defaultValue)
{
    if (m_pszRegistryKey && *m_pszRegistryKey) {
        HKEY key = openSectionKey(*this, section, false);
        if (!key)
            return static_cast<UINT>(defaultValue);
        DWORD value = 0, type = 0, size = sizeof value;
        LONG r = ::RegQueryValueExA(key, entry, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
        ::RegCloseKey(key);
        return r == ERROR_SUCCESS && type == REG_DWORD ? value : static_cast<UINT>(defaultValue);
    }
    return ::GetPrivateProfileIntA(section, entry, defaultValue, m_pszProfileName);
}

CString CWinApp::GetProfileString(const char* section, const char* entry, const char* defaultValue)
{
    if (m_pszRegistryKey && *m_pszRegistryKey) {
        HKEY key = openSectionKey(*this, section, false);
        if (!key)
            return CString(defaultValue);
        char buffer[4096];
        DWORD type = 0, size = sizeof buffer;
        LONG r = ::RegQueryValueExA(key, entry, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size);
        ::RegCloseKey(key);
        if (r != ERROR_SUCCESS || type != REG_SZ)
            return CString(defaultValue);
        return CString(buffer, static_cast<int>(size > 0 && buffer[size - 1] == '\0' ? size - 1 : size));
    }
    std::string buffer(4096, '\0');
    DWORD n = ::GetPrivateProfileStringA(section, entry, defaultValue ? defaultValue : "", buffer.data(),
                                         static_cast<DWORD>(buffer.size()), m_pszProfileName);
    buffer.resize(n);
    return CString(std::move(buffer));
}

BOOL CWinApp::WriteProfileInt(const char* section, const char* entry, int value)
{
    if (m_pszRegistryKey && *m_pszRegistryKey) {
        HKEY key = openSectionKey(*this, section, true);
        if (!key)
            return FALSE;
        auto v = static_cast<DWORD>(value);
        LONG r = ::RegSetValueExA(key, entry, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), sizeof v);
        ::RegCloseKey(key);
        return r == ERROR_SUCCESS;
    }
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    return ::WritePrivateProfileStringA(section, entry, text, m_pszProfileName);
}

BOOL CWinApp::WriteProfileString(const char* section, const char* entry, const char* value)
{
    if (m_pszRegistryKey && *m_pszRegistryKey) {
        if (!entry) {
            std::string path = std::string("Software\\") + m_pszRegistryKey + "\\" + m_pszAppName;
            HKEY app = nullptr;
            if (::RegOpenKeyA(HKEY_CURRENT_USER, path.c_str(), &app) != ERROR_SUCCESS)
                return FALSE;
            LONG r = ::RegDeleteTreeA(app, section);
            ::RegCloseKey(app);
            return r == ERROR_SUCCESS;
        }
        HKEY key = openSectionKey(*this, section, value != nullptr);
        if (!key)
            return value == nullptr;
        LONG r = value ? ::RegSetValueExA(key, entry, 0, REG_SZ, reinterpret_cast<const BYTE*>(value),
                                          static_cast<DWORD>(std::strlen(value) + 1))
                       : ::RegDeleteValueA(key, entry);
        ::RegCloseKey(key);
        return r == ERROR_SUCCESS;
    }
    return ::WritePrivateProfileStringA(section, entry, value, m_pszProfileName);
}

HCURSOR CWinApp::LoadCursor(UINT id) const { return ::LoadCursorA(AfxGetResourceHandle(), MAKEINTRESOURCEA(id)); }
HCURSOR CWinApp::LoadStandardCursor(const char* id) const { return ::LoadCursorA(nullptr, id); }
HICON CWinApp::LoadIcon(UINT id) const { return ::LoadIconA(AfxGetResourceHandle(), MAKEINTRESOURCEA(id)); }
HICON CWinApp::LoadStandardIcon(const char* id) const { return ::LoadIconA(nullptr, id); }

void CWinApp::DoWaitCursor(int code)
{
    m_nWaitCursorCount += code;
    if (m_nWaitCursorCount < 0)
        m_nWaitCursorCount = 0;
    if (m_nWaitCursorCount > 0) {
        HCURSOR previous = ::SetCursor(::LoadCursorA(nullptr, IDC_WAIT));
        if (code > 0 && m_nWaitCursorCount == 1)
            m_hcurWaitCursorRestore = previous;
    } else {
        ::SetCursor(m_hcurWaitCursorRestore ? m_hcurWaitCursorRestore : ::LoadCursorA(nullptr, IDC_ARROW));
    }
}

int CWinApp::DoMessageBox(const char* prompt, UINT type, UINT helpId)
{
    HWND owner = nullptr;
    CWnd::GetSafeOwner(nullptr, &owner);
    if ((type & MB_ICONMASK) == 0) {
        switch (type & MB_TYPEMASK) {
        case MB_OK:
        case MB_OKCANCEL: type |= MB_ICONEXCLAMATION; break;
        case MB_YESNO:
        case MB_YESNOCANCEL: type |= MB_ICONQUESTION; break;
        default: break;
        }
    }
    if (helpId)
        type |= MB_HELP;
    return platform::showMessageBox(owner, prompt ? prompt : "", m_pszAppName ? m_pszAppName : "",
                                    type, helpId);
}

void CWinApp::WinHelp(DWORD_PTR data, UINT command)
{
    if (m_eHelpType != afxHTMLHelp) {
        WinHelpInternal(data, command);
        return;
    }
    switch (command) {
    case HELP_CONTEXT: HtmlHelp(data, HH_HELP_CONTEXT); break;
    case HELP_FINDER:
    case HELP_INDEX: HtmlHelp(0, HH_DISPLAY_TOPIC); break;  // the file's first page
    case HELP_QUIT: HtmlHelp(0, HH_CLOSE_ALL); break;
    default: HtmlHelp(data, command); break;
    }
}

void CWinApp::HtmlHelp(DWORD_PTR data, UINT command)
{
    WinHelpInternal(data, command);
    HtmlHelpA(m_pMainWnd ? m_pMainWnd->m_hWnd : nullptr, m_pszHelpFilePath ? m_pszHelpFilePath : "",
              command, data);
}

BOOL CWinApp::answerHelpRequest(LPARAM helpInfo, UINT windowHelpId)
{
    const auto* info = reinterpret_cast<const HELPINFO*>(helpInfo);
    if (info && info->dwContextId)
        WinHelp(info->dwContextId, HELP_CONTEXT);
    else
        WinHelp(windowHelpId ? 0x20000 + windowHelpId : 0, windowHelpId ? HELP_CONTEXT : HELP_FINDER);
    return TRUE;
}

void CWinApp::WinHelpInternal(DWORD_PTR data, UINT command)
{
    m_helpLog.push_back({command, data, m_pszHelpFilePath ? m_pszHelpFilePath : ""});
}

void CWinApp::OnHelp() { WinHelp(0, HELP_FINDER); }
void CWinApp::OnHelpIndex() { WinHelp(0, HELP_INDEX); }
void CWinApp::OnHelpFinder() { WinHelp(0, HELP_FINDER); }

void CWinApp::OnAppExit()
{
    if (m_pMainWnd && m_pMainWnd->m_hWnd)
        m_pMainWnd->SendMessage(WM_CLOSE);
}

int CWinApp::ExitInstance()
{
    if (m_pDocTemplate) {
        delete m_pDocTemplate;
        m_pDocTemplate = nullptr;
    }
    return CWinThread::ExitInstance();
}

BOOL CWinApp::OnIdle(LONG count)
{
    if (count <= 0) {
        CWinThread::OnIdle(count);
        if (m_pDocTemplate)
            m_pDocTemplate->OnIdle();
        return TRUE;
    }
    return CWinThread::OnIdle(count);
}

int CWinApp::Run()
{
    if (!m_pMainWnd)
        ::PostQuitMessage(0);  // no window and nothing to wait for
    return CWinThread::Run();
}

int AfxWinMain(int argc, char** argv)
{
    platform::DisplayOptions options = platform::Display::parseArguments(argc, argv);
    const char* display = std::getenv("DISPLAY");
    if (!platform::Display::start(options) && !options.headless && display && *display)
        std::fprintf(stderr, "%s: the display %s could not be opened or does not answer; running headless\n",
                     argc > 0 ? platform::namePart(argv[0]).c_str() : "program", display);
    CWinApp* app = AfxGetApp();
    if (!app)
        return 1;
    std::string commandLine;
    for (int i = 1; i < argc; ++i) {
        if (i > 1)
            commandLine += ' ';
        commandLine += argv[i];
    }
    static std::string storedCommandLine;
    storedCommandLine = commandLine;
    app->m_lpCmdLine = storedCommandLine.c_str();
    fw::setCommandArguments(argc, argv);

    int code = 0;
    try {
        if (!app->InitApplication() || !app->InitInstance()) {
            if (app->m_pMainWnd && app->m_pMainWnd->m_hWnd)
                app->m_pMainWnd->DestroyWindow();
            return app->ExitInstance();
        }
    } catch (...) {
        if (app->m_pMainWnd && app->m_pMainWnd->m_hWnd)
            app->m_pMainWnd->DestroyWindow();
        app->ExitInstance();
        throw;
    }
    code = app->Run();
    return code;
}

// --- CWaitCursor --------------------------------------------------------------------------

CWaitCursor::CWaitCursor()
{
    if (CWinApp* app = AfxGetApp())
        app->DoWaitCursor(1);
}

CWaitCursor::~CWaitCursor()
{
    if (CWinApp* app = AfxGetApp())
        app->DoWaitCursor(-1);
}

void CWaitCursor::Restore()
{
    if (CWinApp* app = AfxGetApp())
        app->DoWaitCursor(0);
}
