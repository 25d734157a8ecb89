#pragma once
// The folders the maintenance utility works on: the installation folder I (the installation
// key's "Path"), the backup folder B beside it, and the annotations and estimates folders of
// the settings file. Paths are joined with one separator; the parent of a path drops its last
// element and the separators before it, so "D:\Shop\Programs" has the backup folder
// "D:\Shop\KIVBackup" and "D:\Shop\Programs\" the folder "D:\Shop\Programs\KIVBackup".

#include <string>
#include <string_view>

namespace kez {

std::string parentPath(std::string_view path);
// The parent of the installation folder joined with "KIVBackup".
std::string backupFolderFor(std::string_view installation);

struct UtilityFolders {
    std::string installation;  // empty when the program is not installed
    std::string backup;

    // "Directories"/"Annotation", else I joined with "annotate".
    std::string annotations() const;
    // "Directories"/"Estimate", else I joined with "estimate" (the backups and restores).
    std::string estimates() const;
    // I joined with "kez.ini".
    std::string settingsFile() const;
};

// The estimates folder of the lock and merge dialogs: "Directories"/"Estimate" as it stands,
// else the relative "estimate", below the utility's current folder (an installation starts it
// in the installation folder).
std::string lockAndMergeEstimates();

// The host path of a folder or file (resolved without regard to case); the text itself when
// its drive cannot be reached, so that a later step fails on it.
std::string hostFolder(std::string_view path);

// This computer's name.
std::string computerName();

}  // namespace kez
