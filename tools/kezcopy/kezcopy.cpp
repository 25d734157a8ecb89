// kezcopy: the copy wizard's work without its pages, in the installation that the registry hive
// (KEZ_REGISTRY) names.
//
//   kezcopy --list
//       lists the discs of the disc list, the DVD drives (with the disc each holds), the target
//       drives with their free space and the installed data copies.
//   kezcopy [--from D:] [--to F:] [--folder NAME] [--remove FOLDER]... [--network FOLDER]...
//           [DISC...]
//       removes the named installed copies, copies the named discs from the DVD drive (the first
//       one when --from is not given) into F:\NAME\DISC (NAME is BRIMOLTData unless given), prints
//       every action and its progress, and rewrites the data locations of the settings as the
//       wizard does. With --network it only records the network data folders.
//
// Messages that ask the user are printed and answered: Cancel where Cancel is offered (a missing
// disc is skipped, a failing file abandons its disc), OK otherwise. The exit code is 0 when every
// named disc was copied, 1 when one was not, 2 for a usage error.

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "copywizard/ActionLog.h"
#include "copywizard/ActionThread.h"
#include "copywizard/FileCopier.h"
#include "copywizard/WizardState.h"
#include "data/DataHost.h"
#include "platform/os/MessageBox.h"
#include "platform/os/Paths.h"
#include "platform/os/Registry.h"
#include "platform/os/Text.h"
#include "settings/ProfileFunctions.h"

namespace {

using namespace kez;

// Runs the copy wizard's work from a command line. main() enters the installation folder, sets its
// settings file and loads the disc list into a WizardState, then hands over to list() or copy().
// copy() puts the command line's choices into that shared state as marks on discs, installed
// copies and target devices, builds the copy plan from it and starts an ActionThread. ConsolePage
// turns the worker's log and progress into console output, and the exit code is read back from the
// page and the plan once the worker has ended.
struct Options {
    bool list = false;
    // Both drives are kept in the form driveRoot() returns, such as "f:\", and are empty when not
    // given.
    std::string from;
    std::string to;
    std::string folder = AvailableDevices::kDataFolder;
    std::vector<std::string> removals;
    std::vector<std::string> network;
    std::vector<std::string> discs;
};

// The stream picks the exit code: help asked for goes to stdout and gives 0, a wrong command line
// goes to stderr and gives 2.
int usage(std::FILE* out = stderr)
{
    std::fprintf(out,
                 "usage: kezcopy --list\n"
                 "       kezcopy [--from D:] [--to F:] [--folder NAME] [--remove FOLDER]...\n"
                 "               [--network FOLDER]... [DISC...]\n");
    return out == stderr ? 2 : 0;
}

int fail(const std::string& text)
{
    std::fprintf(stderr, "kezcopy: %s\n", text.c_str());
    return 1;
}

// "f", "f:" or "F:\" as the drive root "f:\".
std::string driveRoot(const std::string& text)
{
    // Each position is tested only when the text reaches it, so "f" and "f:" pass without a
    // backslash while "f:\data" fails on its length. The empty result is the refusal that parse()
    // tests for.
    if (text.empty() || text.size() > 3 || !std::isalpha(static_cast<unsigned char>(text[0])) ||
        (text.size() > 1 && text[1] != ':') || (text.size() == 3 && text[2] != '\\'))
        return {};
    // copy() compares this text with the device roots by plain equality, so the lower case and the
    // closing backslash both matter.
    return std::string(1, platform::asciiLower(text[0])) + ":\\";
}

bool parse(int argc, char** argv, Options& options)
{
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // Takes the next argument as the option's value and moves i past it, so the loop doesn't
        // see it again. It fails when the option is the last argument.
        auto value = [&](std::string& out) {
            if (i + 1 >= argc)
                return false;
            out = argv[++i];
            return true;
        };
        std::string text;
        if (arg == "--list")
            options.list = true;
        else if (arg == "--from" || arg == "--to") {
            if (!value(text) || driveRoot(text).empty())
                return false;
            (arg == "--from" ? options.from : options.to) = driveRoot(text);
        } else if (arg == "--folder") {
            if (!value(options.folder) || !isPlainFileName(options.folder))
                return false;
        } else if (arg == "--remove" || arg == "--network") {
            if (!value(text))
                return false;
            (arg == "--remove" ? options.removals : options.network).push_back(text);
        } else if (!arg.empty() && arg[0] == '-')
            return false;
        else
            options.discs.push_back(arg);
    }
    // --list stands apart from discs, removals and network folders. Named discs need --to, while a
    // run that only removes copies or records network folders needs no target.
    return !(options.list && (options.discs.size() || options.removals.size() ||
                              options.network.size())) &&
           (options.discs.empty() || !options.to.empty());
}

// Decimal gigabytes: 4,700,000,000 bytes print as 4.700, not as 4.377.
double gigabytes(std::int64_t bytes) { return static_cast<double>(bytes) / 1e9; }

void list(WizardState& state)
{
    AvailableDiscs& discs = state.getAvailableDiscs();
    std::printf("Discs:\n");
    for (int i = 0; i < discs.count(); ++i) {
        const auto& d = discs.disc(i);
        std::printf("  %-12s %-32s %7.3f GB %5zu files\n", d.name.c_str(), d.label.c_str(),
                    gigabytes(d.size), d.files.size());
    }
    std::vector<std::string> dvdDrives;
    AvailableDiscs::listDvdDrives(dvdDrives);
    std::printf("DVD drives:\n");
    for (const auto& drive : dvdDrives) {
        FileCopier copier;
        // A disc is recognised by its id file being found under the drive's root, so each drive is
        // tried against the whole disc list.
        copier.setSourceRoot(drive);
        std::string inserted = "(no disc of the list)";
        for (int i = 0; i < discs.count(); ++i)
            if (copier.sourceExists(discs.disc(i).idFile))
                inserted = "holds " + discs.disc(i).name;
        std::printf("  %s %s\n", drive.c_str(), inserted.c_str());
    }
    AvailableDevices& devices = state.getAvailableDevices();
    devices.findDevices(true);
    std::printf("Target drives:\n");
    for (int i = 0; i < devices.count(); ++i) {
        const auto& d = devices.device(i);
        bool network = GetDriveTypeA(d.root.c_str()) == DRIVE_REMOTE;
        std::printf("  %s%s  (%6.3f GB Free Space)%s\n", d.root.c_str(), d.folder.c_str(),
                    gigabytes(d.freeSpace), network ? " network" : "");
    }
    InstalledDiscs& installed = state.getInstalledDiscs();
    installed.findInstalled(true);
    std::printf("Installed data:\n");
    for (int i = 0; i < installed.count(); ++i) {
        const auto& c = installed.disc(i);
        std::printf("  %s (%s) %s\n", c.description.c_str(), c.folder.c_str(),
                    c.settingsKey.empty() ? "registry DataLocation" : c.settingsKey.c_str());
    }
}

// The progress page on standard output: each log line as it is written and completed, and the
// progress of the current action in steps of 10%.
class ConsolePage : public ActionLog {
public:
    using ActionLog::ActionLog;

protected:
    // The log arrives as one growing text. What was already printed is kept in shown_, so only the
    // part after it is written; a log that no longer begins with shown_ is printed whole on a new
    // line.
    void logChanged() override
    {
        // The current line is shown without its "In Progress", which its completion replaces.
        std::string text = log();
        const std::string inProgress = "In Progress";
        // A log ending in "A In Progress" is remembered as "A ". When the line becomes "A Done",
        // "A " is still its beginning and just "Done" is added to the console line.
        if (text.size() >= inProgress.size() &&
            text.compare(text.size() - inProgress.size(), inProgress.size(), inProgress) == 0)
            text.resize(text.size() - inProgress.size());
        std::string added = text.compare(0, shown_.size(), shown_) == 0
                                ? text.substr(shown_.size())
                                : "\n" + text;
        // Carriage returns are dropped from the printed part alone. shown_ keeps them, as it must
        // match the start of the next log text.
        for (size_t at; (at = added.find('\r')) != std::string::npos;)
            added.erase(at, 1);
        std::fputs(added.c_str(), stdout);
        std::fflush(stdout);
        shown_ = text;
        // The percentages start again after a log change, because the next progress belongs to
        // another action.
        step_ = 0;
    }

    void progressChanged() override
    {
        // An action without a range has no percentage, and the division below would be by zero.
        if (progressRange() <= 0)
            return;
        // 10LL widens the product to 64 bits, so large positions don't overflow. Position 37 of
        // 120 gives 370 / 120 = 3, printed as "30% ".
        int step = static_cast<int>(10LL * progressPos() / progressRange());
        // A step is printed once, when it is first reached. A jump from step 2 to step 5 prints
        // "50% " and leaves out 30 and 40.
        if (step > step_ && step <= 10) {
            std::printf("%d%% ", step * 10);
            std::fflush(stdout);
        }
        step_ = std::max(step_, step);
    }

private:
    std::string shown_;
    int step_ = 0;
};

int answerFromTheCommandLine(HWND, const std::string& text, const std::string&, UINT type, DWORD)
{
    // The mask leaves the button set and drops icon and other flags: MB_OKCANCEL with a warning
    // icon is 0x31, and 0x31 & 0xF is 1, which is MB_OKCANCEL.
    bool cancelOffered = (type & MB_TYPEMASK) == MB_OKCANCEL;
    std::fprintf(stderr, "\nkezcopy: %s (answered: %s)\n", text.c_str(),
                 cancelOffered ? "Cancel" : "OK");
    return cancelOffered ? IDCANCEL : IDOK;
}

int copy(WizardState& state, const Options& options)
{
    AvailableDiscs& discs = state.getAvailableDiscs();
    // Names must match the disc list exactly, including case. An unknown name ends the run before
    // the worker is started.
    for (const auto& name : options.discs) {
        bool known = false;
        for (int i = 0; i < discs.count(); ++i)
            known = known || discs.disc(i).name == name;
        if (!known)
            return fail("the disc list names no disc " + name);
    }
    // The mark is assigned for each disc, not just set for the named ones, so a mark left in the
    // state doesn't add a disc to the copy.
    for (int i = 0; i < discs.count(); ++i) {
        auto& d = discs.disc(i);
        d.selected = std::find(options.discs.begin(), options.discs.end(), d.name) !=
                     options.discs.end();
    }
    std::string source = options.from;
    if (source.empty()) {
        std::vector<std::string> dvdDrives;
        AvailableDiscs::listDvdDrives(dvdDrives);
        if (!dvdDrives.empty())
            source = dvdDrives.front();
    }
    discs.setSourceDrive(source);

    InstalledDiscs& installed = state.getInstalledDiscs();
    installed.findInstalled(true);
    for (int i = 0; i < installed.count(); ++i) {
        auto& c = installed.disc(i);
        // The mark is cleared first, so just the folders given with --remove, compared without
        // regard to case, are removed.
        c.remove = false;
        for (const auto& folder : options.removals)
            c.remove = c.remove || platform::equalsIgnoreCase(c.folder, folder);
        // Measuring walks a folder, so it is done for the copies to be removed and not for the
        // others.
        if (c.remove)
            c.size = measureFolder(c.folder, c.entryCount);
    }
    for (const auto& folder : options.removals) {
        bool known = false;
        for (int i = 0; i < installed.count(); ++i)
            known = known || platform::equalsIgnoreCase(installed.disc(i).folder, folder);
        if (!known)
            return fail("no installed copy lies in " + folder);
    }

    AvailableDevices& devices = state.getAvailableDevices();
    devices.findDevices(true);
    // Without --to there is nothing to find, and a run that only removes copies or records network
    // folders goes on.
    bool targetFound = options.to.empty();
    for (int i = 0; i < devices.count(); ++i) {
        auto& d = devices.device(i);
        d.selected = d.root == options.to;
        targetFound = targetFound || d.selected;
    }
    if (!targetFound)
        return fail(options.to + " is not a fixed or network drive");
    CopyPlan& plan = state.getCopyPlan();
    // build() takes no arguments, so the marks on discs, installed copies and devices have to be
    // in the state before it runs. The folder name is set afterwards, on the devices the plan then
    // holds.
    plan.build();
    for (int i = 0; i < plan.deviceCount(); ++i)
        plan.device(i).folder = options.folder;
    state.setNetworkDataFolders(options.network);

    // The presenter is in place before the worker starts, so a message raised during the copy is
    // answered and doesn't wait for a user.
    platform::MessageBoxes::setPresenter(answerFromTheCommandLine);
    // The worker uses the page from its own thread. The page is declared first, so it is destroyed
    // after the worker.
    ConsolePage page(state);
    ActionThread worker(page);
    if (!worker.start())
        return fail("the copy worker could not be started");
    // The page and the plan are read below only after the worker has finished.
    worker.wait();
    std::printf("\n");

    int result = page.configured() ? 0 : 1;
    // A run with --network only records folders, so its plan entries are not held against the exit
    // code.
    if (options.network.empty()) {
        for (int i = 0; i < plan.entryCount(); ++i) {
            auto entry = plan.entry(i);
            if (!entry.disc.copied) {
                std::fprintf(stderr, "kezcopy: %s was not copied\n", entry.disc.name.c_str());
                result = 1;
            }
        }
    }
    return result;
}

}  // namespace

int main(int argc, char** argv)
{
    Options options;
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0))
        return usage(stdout);
    if (argc == 1 || !parse(argc, argv, options))
        return usage();
    if (auto problem = platform::Registry::hiveProblem())
        return fail(*problem);
    auto installFolder = platform::Registry::readString(kInstallationKey, "Path");
    if (!installFolder)
        return fail("the registry hive " + platform::Registry::hivePath() +
                    " names no installation folder");
    // Relative paths resolve inside the installation from here on.
    if (!SetCurrentDirectoryA(installFolder->c_str()))
        return fail("cannot enter the installation folder " + *installFolder);
    const std::string settings = platform::joinPath(*installFolder, "kez.ini");
    if (auto problem = settingsFileProblem(settings))
        return fail(*problem);
    setProfileFile(settings);

    WizardState state(platform::joinPath(*installFolder, AvailableDiscs::kDiscListFile));
    state.setInstallFolder(*installFolder);
    AvailableDiscs& discs = state.getAvailableDiscs();
    platform::MessageBoxes::setQuiet(true);
    if (!discs.loadDiscList())
        return fail("Unable to load XML file: " + discs.loadError());
    if (options.list) {
        list(state);
        return 0;
    }
    return copy(state, options);
}
