#pragma once
// The sample installation: everything a fresh shop PC would hold, written into one host folder.
// Each area of the system adds its files through a function called from
// writeSampleInstallation; the registry hive and the settings files are written last, so those
// functions can add their entries to them.

#include <cstdint>
#include <string>

#include "platform/os/Paths.h"
#include "tools/sample/SampleFiles.h"

namespace kez::sample {

inline constexpr const char* kInstallKey =
    "HKEY_LOCAL_MACHINE\\SOFTWARE\\Brimolt Corporation\\Brimolt for Windows\\CurrentVersion";

// A path as one word of a POSIX shell: in single quotes, a quote inside written '\''.
std::string shellQuoted(const std::string& path);

struct SampleInstallation {
    explicit SampleInstallation(std::string rootFolder);

    std::string root;  // absolute host path of the installation folder
    SampleRegistry registry;
    SampleIni settings;  // "kez.ini"
    SampleIni winIni;    // WIN.INI of the Windows folder

    std::string file(const std::string& relative) const { return root + "/" + relative; }
    std::string hivePath() const { return file("registry.reg"); }
    std::string windowsFolder() const { return file("windows"); }
    std::string settingsPath() const { return file("kez.ini"); }

    // An entry of the drive table in the hive.
    void defineDrive(const platform::Drive& drive);

    // Writes the hive, WIN.INI, "kez.ini" and "env.sh" (the environment that points the
    // programs at this installation).
    void writeConfiguration() const;
};

// The installation folder's registry values, the settings and the program's own folders.
void addBaseConfiguration(SampleInstallation& installation);
// The PDF printer (the default printer) that writes into the folder "spool".
inline constexpr const char* kSamplePrinter = "Kez PDF Printer";
void addSamplePrinter(SampleInstallation& installation);
// The floppy drive A: over the folder "floppy" and usage logs in "LogFiles".
void writeUsageLogSample(SampleInstallation& installation);
// A small file of tagged values ("sample.dat").
void writeTaggedValueSample(const SampleInstallation& installation);

struct SampleOptions {
    // The import disc in the DVD drive grows to this many bytes (0: as small as it is).
    std::int64_t importDiscBytes = 0;
};

// Everything, into `root` (created when missing).
void writeSampleInstallation(const std::string& root, const SampleOptions& options = {});

}  // namespace kez::sample
