#pragma once
// The usage logs of the main program, one file per day named "%m%d%Y.AUL" in the log folder,
// and their housekeeping: logs left in the installation folder are moved into the log folder,
// old logs are cleared, and logs are copied to the floppy drive A: (smallest first, asking for
// a new disc when the next does not fit) and then marked by the extension ".bUL".
// Sizes and free space are 64-bit.

#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

namespace kez {

// The log folder: the installation folder joined with "LogFiles", with a separator at the end.
std::string usageLogFolder(const std::string& installation);
// Today's log name.
std::string usageLogName(std::time_t day);

// Usage logs of the installation folder are moved into the log folder, replacing logs of the
// same name.
void moveStrayLogs(const std::string& installation, const std::string& logFolder);
// Deletes the marked logs.
void deleteBackedUpLogs(const std::string& logFolder);
// Deletes every usage log but today's and every marked log; the number deleted.
int clearUsageLogs(const std::string& logFolder, std::time_t today);

// Makes every folder of a path that is missing, from the top ("A:" first for "A:\"); true when
// all exist. The first that cannot be made is named through `tell` ("Could not create directory
// '%s'").
bool createFolderPath(const std::string& path, const std::function<void(const std::string&)>& tell);

// What the copy to the floppy asks of its dialog.
class FloppyBackupUser {
public:
    virtual ~FloppyBackupUser() = default;
    // "No floppy in Drive A:": true for Retry.
    virtual bool retryWithoutFloppy() = 0;
    // A message of the Part's texts (the caption is the dialog's).
    virtual void tell(const std::string& text, bool icon) = 0;
    // The prompt for a new disc: true for OK.
    virtual bool askForNewDisc(const std::string& prompt) = 0;
    // The file being copied, and the share done so far (0 to 100).
    virtual void progress(const std::string& from, const std::string& to, int percent) = 0;
    // The copy starts: the dialog shows its full size.
    virtual void starting() {}
};

enum class FloppyBackupResult {
    NothingToCopy,    // told "There are no files to backup"
    NotStarted,       // no floppy (Cancel) or a drive that cannot take the logs; told why
    Complete,         // ends with "Operation has been completed successfully"
    Incomplete,       // ends with "Operation was incomplete"
};

// The copy to the floppy. Retry at "No floppy in Drive A:" goes on without looking again: the
// drive's folder is made, and when that fails too the copy is incomplete. The last message
// (floppyBackupEnd) is the caller's, once its window has its compact size again.
FloppyBackupResult backupLogsToFloppy(const std::string& installation, const std::string& logFolder,
                                      FloppyBackupUser& user);
// The message that ends a copy that was Complete or Incomplete; empty for the others, which
// have told their end already.
std::string floppyBackupEnd(FloppyBackupResult result);

// The text of a failed copy to the disc (string 103).
extern const char* const kDiscCopyProblem;

}  // namespace kez
