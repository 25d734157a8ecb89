#pragma once
// Access lists of registry keys. The hive file holds keys and values only; the access-allowed
// entries given to keys are recorded beside it, in "registry-security.txt", one entry a line:
//     <key path>	<trustee SID>	<access mask, hex>	<inheritance flags>
// Key paths are those of Registry ("HKEY_LOCAL_MACHINE\SOFTWARE\..."). Entries are kept in the
// order they were added, and an entry added twice is listed twice.

#include <optional>
#include <string>
#include <vector>

#include "platform/os/WinTypes.h"

namespace platform::firewall {

struct KeyAccessEntry {
    std::string trustee;
    DWORD mask = 0;
    DWORD inheritance = 0;
    friend bool operator==(const KeyAccessEntry&, const KeyAccessEntry&) = default;
};

// "MACHINE\SOFTWARE\x", "CURRENT_USER\...", "USERS\...", "CLASSES_ROOT\..." (the names the
// security functions take for keys) as a Registry path; none for any other root.
std::optional<std::string> registryPathOfSecurityName(const std::string& name);

// The key's access list; ERROR_FILE_NOT_FOUND when the key does not exist, another Win32 error
// when the record cannot be read.
LONG readKeyAccessList(const std::string& keyPath, std::vector<KeyAccessEntry>& entries);
// Replaces the key's access list; a Win32 error when the key does not exist or the record
// cannot be written.
LONG writeKeyAccessList(const std::string& keyPath, const std::vector<KeyAccessEntry>& entries);

}  // namespace platform::firewall
