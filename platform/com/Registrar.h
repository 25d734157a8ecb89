#pragma once
// The registrar: scripts that say which registry keys and values a server's registration writes,
// run forwards to register and backwards to unregister. A script:
//
//     HKCR
//     {
//         Kez.Shop.1 = s 'Shop Class'
//         {
//             CLSID = s '{6C1E0A41-2B7D-4F0E-9C55-0D2E7A9B1C02}'
//         }
//         NoRemove CLSID
//         {
//             ForceRemove {6C1E0A41-2B7D-4F0E-9C55-0D2E7A9B1C02} = s 'Shop Class'
//             {
//                 InprocServer32 = s '%MODULE%'
//                 {
//                     val ThreadingModel = s 'Apartment'
//                 }
//             }
//         }
//     }
//
// - A root key (HKCR, HKCU, HKLM, HKU or the full HKEY_ names) holds a block of keys; a key is
//   a name, optionally "= value" (its default value), optionally a block of named values
//   ("val Name = value") and subkeys.
// - Names may not hold control characters, nor key names a backslash.
// - Values: s 'text' (REG_SZ), d 'number' (REG_DWORD, decimal or 0x hexadecimal), b 'hex digits'
//   (REG_BINARY). In quoted text '' stands for one quote. Names with blanks or braces are quoted.
// - %NAME% is replaced by the caller's variable NAME (%MODULE% is the server's path; %% is one
//   percent sign) inside names and values, after the script is read, so a replaced text never
//   changes the script's structure. An unknown variable is an error.
// - Flags before a key name: NoRemove (unregistering leaves the key itself; its listed contents
//   are still removed), ForceRemove (registering deletes the key with everything under it
//   first; unregistering deletes it whole), Delete (registering deletes the key; unregistering
//   leaves it alone).
// - Registering creates every key and sets its values. Unregistering removes the listed named
//   values and then each key that has no subkeys left, innermost first, so keys that other
//   registrations share stay.
//
// A script that does not parse changes nothing and fails with DISP_E_EXCEPTION; a hive that
// cannot be written fails with REGDB_E_WRITEREGDB. The changes of one script are written to the
// hive at once.

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/com/ComTypes.h"
#include "platform/os/Registry.h"

namespace platform::com {

struct RegistrarVariable {
    std::string name;  // without percent signs; compared without regard to case
    std::string value;
};

enum class RegistrarMode { Register, Unregister };

// The hive edits a script makes, in order; error (when given) receives "line N: reason" for a
// script that does not parse.
HRESULT planRegistrarScript(std::string_view script, std::span<const RegistrarVariable> variables,
                            RegistrarMode mode, std::vector<RegistryEdit>& edits,
                            std::string* error = nullptr);

// Plans the script and applies its edits to the hive.
HRESULT runRegistrarScript(std::string_view script, std::span<const RegistrarVariable> variables,
                           RegistrarMode mode, std::string* error = nullptr);

}  // namespace platform::com
