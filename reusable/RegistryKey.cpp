/*
 * Wraps Win32 registry calls so that a failure shows as a false result or an invalid key. Subkeys
 * are opened or created from one of the roots or from another key, and values are then read or
 * written through the key returned. Copies of a key share one KeyRep, which closes an owned handle
 * when the last copy goes. The result of an open, create, query or set stays in the lastError_ of
 * the key that made the call, so after a failed open the code is in the parent, not in the key
 * returned.
 */
#include "reusable/RegistryKey.h"

#include <vector>

#include "platform/os/ByteCodec.h"

namespace BRReusable {

// The marker is 32 bits of ones widened with zeros, so in a 64-bit build it differs from a handle
// of -1.
HKEY KeyRep::invalidHandle()
{
    return reinterpret_cast<HKEY>(static_cast<std::uintptr_t>(0xFFFFFFFFu));
}

KeyRep::~KeyRep()
{
    if (owned_ && handle_ != invalidHandle())
        RegCloseKey(handle_);
}

RegistryKey::RegistryKey(HKEY handle, bool owned)
{
    // Until the KeyRep exists nothing owns the handle, so a failed allocation has to close it
    // here.
    try {
        key_ = std::make_shared<KeyRep>(handle, owned);
    } catch (...) {
        if (owned && handle != KeyRep::invalidHandle())
            RegCloseKey(handle);
        throw;
    }
}

const RegistryKey& RegistryKey::localMachine()
{
    static const RegistryKey key(HKEY_LOCAL_MACHINE, false);
    return key;
}

const RegistryKey& RegistryKey::currentUser()
{
    static const RegistryKey key(HKEY_CURRENT_USER, false);
    return key;
}

const RegistryKey& RegistryKey::classesRoot()
{
    static const RegistryKey key(HKEY_CLASSES_ROOT, false);
    return key;
}

bool RegistryKey::isOpen() const { return key_->handle() != KeyRep::invalidHandle(); }

RegistryKey RegistryKey::openSubKey(const std::string& path, REGSAM access, DWORD options) const
{
    // lastError_ keeps its earlier value here because no call was made.
    if (!isOpen())
        return RegistryKey(KeyRep::invalidHandle(), true);
    HKEY result = nullptr;
    lastError_ = RegOpenKeyExA(key_->handle(), path.c_str(), options, access, &result);
    return RegistryKey(lastError_ == ERROR_SUCCESS ? result : KeyRep::invalidHandle(), true);
}

RegistryKey RegistryKey::createSubKey(const std::string& path, REGSAM access, DWORD options) const
{
    if (!isOpen())
        return RegistryKey(KeyRep::invalidHandle(), true);
    HKEY result = nullptr;
    // TRUE lets child processes inherit the handle.
    SECURITY_ATTRIBUTES security{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    lastError_ = RegCreateKeyExA(key_->handle(), path.c_str(), 0, nullptr, options, access,
                                 &security, &result, nullptr);
    return RegistryKey(lastError_ == ERROR_SUCCESS ? result : KeyRep::invalidHandle(), true);
}

bool RegistryKey::queryBinary(const std::string& name, void* buffer, DWORD* length) const
{
    if (name.empty() || !length || !isOpen())
        return false;
    DWORD type = REG_NONE;
    lastError_ = RegQueryValueExA(key_->handle(), name.c_str(), nullptr, &type,
                                  static_cast<BYTE*>(buffer), length);
    // A value of another type gives false although lastError_ is ERROR_SUCCESS.
    return lastError_ == ERROR_SUCCESS && type == REG_BINARY;
}

bool RegistryKey::queryDword(const std::string& name, DWORD& value) const
{
    if (!isOpen())
        return false;
    BYTE buffer[256];
    DWORD size = sizeof buffer;
    DWORD type = REG_NONE;
    lastError_ = RegQueryValueExA(key_->handle(), name.c_str(), nullptr, &type, buffer, &size);
    if (lastError_ != ERROR_SUCCESS || type != REG_DWORD)
        return false;
    value = platform::getLE32(buffer);
    return true;
}

bool RegistryKey::setBinary(const std::string& name, const void* data, DWORD length) const
{
    if (!isOpen())
        return false;
    lastError_ = RegSetValueExA(key_->handle(), name.c_str(), 0, REG_BINARY,
                                static_cast<const BYTE*>(data), length);
    return lastError_ == ERROR_SUCCESS;
}

bool RegistryKey::queryString(const std::string& name, std::string& value) const
{
    if (!isOpen())
        return false;
    DWORD type = REG_NONE;
    DWORD size = 0;
    lastError_ = RegQueryValueExA(key_->handle(), name.c_str(), nullptr, &type, nullptr, &size);
    if (lastError_ != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ))
        return false;
    // The extra zero byte ends the text even if it was stored without a terminator; a value that
    // grew since its size was asked fails the second call.
    std::vector<BYTE> buffer(size + 1, 0);
    lastError_ = RegQueryValueExA(key_->handle(), name.c_str(), nullptr, &type, buffer.data(), &size);
    if (lastError_ != ERROR_SUCCESS)
        return false;
    value.assign(reinterpret_cast<const char*>(buffer.data()));
    return true;
}

bool RegistryKey::setString(const std::string& name, const std::string& value) const
{
    if (!isOpen())
        return false;
    // size() + 1 stores the terminator as part of the value.
    lastError_ = RegSetValueExA(key_->handle(), name.c_str(), 0, REG_SZ,
                                reinterpret_cast<const BYTE*>(value.c_str()),
                                static_cast<DWORD>(value.size() + 1));
    return lastError_ == ERROR_SUCCESS;
}

}  // namespace BRReusable
