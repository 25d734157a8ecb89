#pragma once
// The library's application object, one per process for as long as the library is loaded: COM
// for the loading thread, the settings file of the installation, the data layer's host (a
// library: no current vehicle), and the window system's display so that message boxes show.

#include <cstddef>
#include <string>

#include "data/DataHost.h"
#include "platform/gui/Display.h"

namespace kez::fennix {

class CFennixApp {
public:
    // The registry's installation folder is read as at most this many bytes.
    static constexpr std::size_t kMaxFolderBytes = 4096;

    explicit CFennixApp(const platform::DisplayOptions& display);
    ~CFennixApp();
    CFennixApp(const CFennixApp&) = delete;
    CFennixApp& operator=(const CFennixApp&) = delete;

    // The installation folder's "kez.ini", or ".\kez.ini" when the registry names no folder.
    const std::string& profileFile() const { return profileFile_; }
    // Makes the profile functions read this application's settings file.
    void useProfile() const;

private:
    class LibraryHost : public DataHost {
    public:
        Mode mode() const override { return Mode::Library; }
    };

    bool comInitialised_ = false;
    bool displayStarted_ = false;
    std::string profileFile_;
    LibraryHost host_;
};

}  // namespace kez::fennix
