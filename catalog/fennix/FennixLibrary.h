#pragma once
// What the loaded library holds: its application object, the APAA map and the handles given out
// to callers. Loading the shared library makes it; the exported functions make it on first use
// when nothing loaded it (the tests call them from the static library).
//
// Shop systems call the exports from worker threads: every exported call runs under one lock
// over all of this (and the data layer's devices and caches behind it), so calls from several
// threads, on their own handles or on one, take turns. A handle is never freed under a call that
// is using it: closing it then is refused and the handle stays open.

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "catalog/fennix/BrimoltCarMapping.h"
#include "catalog/fennix/BrimoltPartAccess.h"
#include "catalog/fennix/CFennixApp.h"
#include "platform/gui/Display.h"

namespace kez::fennix {

// The handles given out: a handle is a number, never the object's address, and a closed or
// never-issued handle finds nothing.
class HandleTable {
public:
    // A handle's object for the length of one call: while one is held, the handle cannot be
    // removed.
    class InUse {
    public:
        InUse() = default;
        explicit InUse(HandleTable& table, std::uintptr_t handle);
        ~InUse();
        InUse(const InUse&) = delete;
        InUse& operator=(const InUse&) = delete;

        explicit operator bool() const { return access_ != nullptr; }
        BrimoltPartAccess& operator*() const { return *access_; }
        BrimoltPartAccess* operator->() const { return access_; }

    private:
        int* users_ = nullptr;
        BrimoltPartAccess* access_ = nullptr;
    };

    std::uintptr_t add(std::unique_ptr<BrimoltPartAccess> access);
    BrimoltPartAccess* find(std::uintptr_t handle) const;
    InUse use(std::uintptr_t handle) { return InUse(*this, handle); }
    // The object, taken out of the table; null for an unknown handle and for one in use (which
    // stays in the table).
    std::unique_ptr<BrimoltPartAccess> remove(std::uintptr_t handle);
    bool empty() const { return open_.empty(); }

private:
    struct Entry {
        std::unique_ptr<BrimoltPartAccess> access;
        int users = 0;
    };

    // Handles start away from 0 and step by more than one, so a small or neighbouring number
    // is no handle.
    static constexpr std::uintptr_t kFirst = 0x4B1000;
    static constexpr std::uintptr_t kStep = 0x10;

    std::uintptr_t next_ = kFirst;
    std::map<std::uintptr_t, Entry> open_;
};

struct FennixLibrary {
    explicit FennixLibrary(const platform::DisplayOptions& display) : app(display) {}

    CFennixApp app;
    BrimoltCarMapping mapping;
    HandleTable handles;
};

// Zero-fills a caller's text buffer (kFennixTextSize bytes) and copies as much of the text as
// leaves its terminator.
void copyText(char* buffer, const std::string& text);

// Makes the library's objects (again after unloadFennix), in the current folder of the process.
void loadFennix(const platform::DisplayOptions& display);
// Closes every open handle and deletes the objects; the exports answer empty until loadFennix.
void unloadFennix();
// The loaded library; loads it first, with the display started when one can be, when nothing
// loaded it yet. std::logic_error after unloadFennix.
FennixLibrary& fennix();

}  // namespace kez::fennix
