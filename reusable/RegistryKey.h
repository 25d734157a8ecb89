#pragma once
// The reusable library's registry key: a handle shared by reference count between copies, closed
// with the last one when the library opened it. Registry failures never throw: an open or create
// that fails gives an invalid key, queries answer false, and the Win32 code stays in the last
// error of the key the call was made through.

#include <memory>
#include <string>

#include "platform/os/Registry.h"

namespace BRReusable {

// One registry handle; closed on destruction when valid and owned.
class KeyRep {
public:
    KeyRep(HKEY handle, bool owned) : handle_(handle), owned_(owned) {}
    ~KeyRep();
    KeyRep(const KeyRep&) = delete;
    KeyRep& operator=(const KeyRep&) = delete;

    HKEY handle() const { return handle_; }
    bool owned() const { return owned_; }

    static HKEY invalidHandle();

private:
    HKEY handle_;
    bool owned_;
};

class RegistryKey {
public:
    RegistryKey(HKEY handle, bool owned);

    // The process-wide roots (not owned: never closed).
    static const RegistryKey& localMachine();
    static const RegistryKey& currentUser();
    static const RegistryKey& classesRoot();

    bool isOpen() const;
    RegistryKey openSubKey(const std::string& path, REGSAM access, DWORD options = 0) const;
    RegistryKey createSubKey(const std::string& path, REGSAM access,
                             DWORD options = REG_OPTION_NON_VOLATILE) const;

    // True only for a REG_BINARY value; a null buffer asks for the size alone.
    bool queryBinary(const std::string& name, void* buffer, DWORD* length) const;
    // True only for a REG_DWORD value; the output is left alone otherwise.
    bool queryDword(const std::string& name, DWORD& value) const;
    bool setBinary(const std::string& name, const void* data, DWORD length) const;
    // REG_SZ reads and writes (the catalog library's additions).
    bool queryString(const std::string& name, std::string& value) const;
    bool setString(const std::string& name, const std::string& value) const;

    LONG lastError() const { return lastError_; }
    HKEY handle() const { return key_->handle(); }

private:
    explicit RegistryKey(std::shared_ptr<KeyRep> key) : key_(std::move(key)) {}

    mutable LONG lastError_ = ERROR_SUCCESS;
    std::shared_ptr<KeyRep> key_;
};

}  // namespace BRReusable
