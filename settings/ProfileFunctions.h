#pragma once
// Every setting of the programs goes through these functions into the settings file ("kez.ini").
// The file is recorded once at start-up; before that, reads answer their default and writes do
// nothing. Sections and keys compare without case; a value written is seen by the next read.

#include <optional>
#include <string>
#include <vector>

#include "platform/os/Profile.h"

namespace kez {

int getProfileInt(const std::string& section, const std::string& key, int defaultValue);
std::string getProfileString(const std::string& section, const std::string& key,
                             const std::string& defaultValue);
// The keys of a section, in file order (empty without a settings file).
std::vector<std::string> getProfileKeys(const std::string& section);
// Nonzero on success.
int writeProfileInt(const std::string& section, const std::string& key, int value);
int writeProfileString(const std::string& section, const std::string& key,
                       const std::string& value);
int deleteProfileEntry(const std::string& section, const std::string& key);
// Writes and deletes several keys in one replacement of the file: all of them or none.
int writeProfileChanges(const std::vector<platform::ProfileChange>& changes);

// The settings file these functions use; empty until recorded.
void setProfileFile(const std::string& path);
void clearProfileFile();
std::string profileFile();

// Where a program's settings file lies: WIN.INI section "BRIMOLT" key "INIFile" when it is set and
// differs from the default name (letter case counts: "KEZ.INI" is a name of its own); otherwise the
// default name, the program file's name with ".ini", in the program's folder.
std::string settingsFileLocation(const std::string& programFile);

// What keeps a program from taking its settings from this file: it, or the WIN.INI that may name
// it, could be changed by a user other than root and the running one, or is no regular file (a
// FIFO would hold its reader). None when both are safe (or absent).
std::optional<std::string> settingsFileProblem(const std::string& settingsFile);

}  // namespace kez
