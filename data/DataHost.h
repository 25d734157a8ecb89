#pragma once
// What the data locations and connections need of the program around them: the current vehicle,
// going back to the previous feature, the program's release date, the disc wait dialog, the wait
// cursor and ending the program. The application implements it; the headless default serves
// tools and tests without a window system (message boxes go through the platform's boxes, the
// replacement-vehicle choice through the VehicleChooser).

#include <functional>
#include <cstddef>
#include <optional>
#include <string>

#include "data/Car.h"

namespace kez {

class FindDlg;

// The installation's registry key: values "Path" (the installation folder) and "ReleaseDate".
inline constexpr const char* kInstallationKey =
    "HKEY_LOCAL_MACHINE\\SOFTWARE\\Brimolt Corporation\\Brimolt for Windows\\CurrentVersion";

// The registry's installation folder ("Path" under kInstallationKey) when it fits in `maxBytes`
// bytes with its terminator: none when the key cannot be opened, an empty text when the key opens
// but the value cannot be read (missing, not text, or longer).
std::optional<std::string> installationPathValue(std::size_t maxBytes);

// The release date of the program: month 1 to 12, day, four-digit year.
struct ReleaseDate {
    int month = 0;
    int day = 0;
    int year = 0;
};

// What entering a feature came to: it shows its page, it failed or refused (its own message
// explained why), or, going back, the worksheet stayed current and was not entered again.
enum class FeatureEntry { Shown, Failed, WorksheetStays };

class DataHost {
public:
    // Kez itself; the repair-data library of the catalog (no current vehicle); the shop-system
    // server (no current vehicle and no disc dialog: a missing disc fails at once).
    enum class Mode { Program, Library, Server };

    virtual ~DataHost() = default;

    virtual Mode mode() const { return Mode::Program; }
    bool hasCurrentVehicle() const { return mode() == Mode::Program; }
    bool hasDiscDialog() const { return mode() != Mode::Server; }

    // A renumbered vehicle becomes the current vehicle and joins the vehicle history.
    virtual void setCurrentCar(const Car&) {}
    // Back to the previous feature; with `forgetVehicle` the current vehicle is cleared too.
    // The program answers the result of entering that feature.
    virtual FeatureEntry goBackFeature(bool /*forgetVehicle*/) { return FeatureEntry::Shown; }
    // The registry's "ReleaseDate" of the installation; nothing when it is missing or unreadable.
    virtual std::optional<ReleaseDate> releaseDate();
    // Runs the disc wait dialog modally and answers its dialog result: in its window when one
    // is set (setDiscDialogWindow), else as if the user cancelled.
    virtual int runDiscDialog(FindDlg& dialog);
    virtual void showWaitCursor(bool /*show*/) {}
    // Ends the program with the exit code. Must not return (tests throw from it).
    [[noreturn]] virtual void endProgram(int exitCode);
};

// The process-wide host; null restores the headless default.
DataHost& dataHost();
void setDataHost(DataHost* host);

// The disc wait dialog's window, set by programs with a window system: it shows the dialog
// modally and answers its dialog result. DataHost::runDiscDialog uses it when one is set.
using DiscDialogWindow = std::function<int(FindDlg&)>;
void setDiscDialogWindow(DiscDialogWindow window);

// Shows the wait cursor for its lifetime.
class WaitCursor {
public:
    WaitCursor() { dataHost().showWaitCursor(true); }
    ~WaitCursor() { dataHost().showWaitCursor(false); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

}  // namespace kez
