#pragma once
// Handing files to the desktop: ShellExecuteA runs programs and opens documents, HtmlHelpA shows
// help files. Both open documents through one call (platform::Desktop::open): with a display the
// desktop's own opener (xdg-open) gets the file; off-screen the request is only recorded, so
// tests see what would have opened. With KEZ_DESKTOP_LOG set, each request is also appended to
// the file it names as a line "KIND FILE" (kinds as in DesktopRequest below).
//
// ShellExecuteA (verb null or "open"): the file relative to `directory` when it names no
// folder. A missing file answers SE_ERR_FNF (2), a missing folder SE_ERR_PNF (3). A program (a
// host file this user may execute) starts in a process of its own with the parameters (split
// at blanks, "double quotes" keep blanks), apart from the caller, which never waits for it; a
// program that cannot start answers ERROR_BAD_FORMAT (11). A document needs a program for its
// extension in the hive's classes (FindExecutableA, System.h), else SE_ERR_NOASSOC (31); it
// then goes to the desktop. Success answers a value above 32.
//
// HtmlHelpA: commands that show a help file (HH_DISPLAY_TOPIC, HH_DISPLAY_TOC,
// HH_DISPLAY_SEARCH, HH_HELP_CONTEXT) hand the file (the part before "::") and its topic to the
// desktop and answer the caller's window. The help files are HTML pages whose topics are
// anchors: the topic of HH_HELP_CONTEXT is the context number ("#2104"), of HH_DISPLAY_TOPIC
// the part after "::" or the name the data points to. A missing file answers null; as the help
// viewer does, a box says so naming the file, once a process for each file. A help file the
// desktop's opener cannot be started for (none installed) is named the same way, with the
// opener. Other commands are only recorded.

#include <functional>
#include <string>
#include <vector>

#include "platform/gdi/GuiTypes.h"
#include "platform/os/System.h"

inline constexpr LONG ERROR_BAD_FORMAT = 11;

HINSTANCE ShellExecuteA(HWND owner, const char* verb, const char* file, const char* parameters,
                        const char* directory, int show);

inline constexpr UINT HH_DISPLAY_TOPIC = 0x0000;
inline constexpr UINT HH_DISPLAY_TOC = 0x0001;
inline constexpr UINT HH_DISPLAY_SEARCH = 0x0003;
inline constexpr UINT HH_HELP_CONTEXT = 0x000F;
inline constexpr UINT HH_CLOSE_ALL = 0x0012;

// The full-text search request of HH_DISPLAY_SEARCH.
struct HH_FTS_QUERY {
    int cbStruct;
    BOOL fUniCodeStrings;
    const char* pszSearchQuery;
    LONG iProximity;
    BOOL fStemmedSearch;
    BOOL fTitleOnly;
    BOOL fExecute;
    const char* pszWindow;
};
inline constexpr LONG HH_FTS_DEFAULT_PROXIMITY = -1;

HWND HtmlHelpA(HWND caller, const char* file, UINT command, DWORD_PTR data);

namespace platform {

struct DesktopRequest {
    std::string kind;        // "run" (a program), "open" (a document), "url" or "help"
    std::string file;        // as the caller named it
    std::string parameters;  // "run": the parameters
    UINT command = 0;        // "help": the command and its data
    DWORD_PTR data = 0;
    std::string topic;       // "help": the topic it shows, an anchor of the page ("2104")
};

class Desktop {
public:
    // The program a display hands documents, help files and addresses to.
    static constexpr const char* kOpener = "/usr/bin/xdg-open";
    // How a file or address reaches the desktop; false when the opener cannot be started. By
    // default the opener above on a display, and nothing (but true) off-screen; a test steers it,
    // an empty one restores the default.
    using Opener = std::function<bool(const std::string& target)>;
    static void setOpener(Opener opener);

    // Hands a host file to the desktop's opener (with a display) or records it (off-screen);
    // false when the opener cannot be started.
    static bool open(const std::string& hostFile);
    // The same for a help file, shown at a topic (an anchor of the page) when one is given.
    static bool openHelp(const std::string& hostFile, const std::string& topic);
    // Hands a web address to the desktop's browser as one argument (with a display) and records
    // it as a "url" request; false when the opener cannot be started.
    static bool openUrl(const std::string& url);
    // Hands an existing document (a Windows-style or host path) to the desktop's opener and
    // records it as an "open" request; false for a missing file, a folder or a program (a file
    // this user may execute, or a desktop launcher), which are never handed on.
    static bool openDocument(const std::string& file);
    // Every request of ShellExecuteA and HtmlHelpA, oldest first.
    static const std::vector<DesktopRequest>& requests();
    static void clearRequests();
};

}  // namespace platform
