// The exported functions: each runs under the library's lock, finds its handle in the table,
// keeps every exception of the data layer inside the library and copies texts into the caller's
// buffer with room for the terminator.

#include "catalog/fennix/Fennix.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <string>

#include "catalog/fennix/FennixLibrary.h"
#include "data/ConnectionManager.h"

namespace kez::fennix {

namespace {

// What the exports share. Made once and never destroyed: a thread of the caller may still be in
// a call, or make one, while the process ends and the library's objects are deleted.
struct Loaded {
    std::recursive_mutex lock;
    std::unique_ptr<FennixLibrary> library;
    bool unloaded = false;  // by unloadFennix: no call loads the library again
};

Loaded& loaded()
{
    static Loaded* state = new Loaded;
    return *state;
}

std::uintptr_t token(FennixHandle handle) { return reinterpret_cast<std::uintptr_t>(handle); }

// Runs one exported call under the lock with the loaded library; `empty` when the library was
// unloaded or the call failed.
template <class Result, class Body>
Result exported(Result empty, Body body)
{
    try {
        std::lock_guard guard(loaded().lock);
        if (loaded().unloaded)
            return empty;
        return body(fennix());
    } catch (...) {
        return empty;
    }
}

// The same for a call on a handle; an unknown or closed handle gets `empty`.
template <class Body>
std::int32_t onHandle(FennixHandle handle, std::int32_t empty, Body body)
{
    return exported(empty, [&](FennixLibrary& library) {
        HandleTable::InUse access = library.handles.use(token(handle));
        return access ? body(*access) : empty;
    });
}

}  // namespace

void copyText(char* buffer, const std::string& text)
{
    std::memset(buffer, 0, kFennixTextSize);
    std::memcpy(buffer, text.data(), std::min<std::size_t>(text.size(), kFennixTextSize - 1));
}

HandleTable::InUse::InUse(HandleTable& table, std::uintptr_t handle)
{
    auto it = table.open_.find(handle);
    if (it == table.open_.end())
        return;
    users_ = &it->second.users;
    access_ = it->second.access.get();
    ++*users_;
}

HandleTable::InUse::~InUse()
{
    if (users_)
        --*users_;
}

std::uintptr_t HandleTable::add(std::unique_ptr<BrimoltPartAccess> access)
{
    const std::uintptr_t handle = next_;
    next_ += kStep;
    open_.emplace(handle, Entry{std::move(access), 0});
    return handle;
}

BrimoltPartAccess* HandleTable::find(std::uintptr_t handle) const
{
    auto it = open_.find(handle);
    return it == open_.end() ? nullptr : it->second.access.get();
}

std::unique_ptr<BrimoltPartAccess> HandleTable::remove(std::uintptr_t handle)
{
    auto it = open_.find(handle);
    if (it == open_.end() || it->second.users > 0)
        return nullptr;
    std::unique_ptr<BrimoltPartAccess> access = std::move(it->second.access);
    open_.erase(it);
    return access;
}

void loadFennix(const platform::DisplayOptions& display)
{
    std::lock_guard guard(loaded().lock);
    loaded().library.reset();
    // The handles read the data layer's devices until they are closed. Made before the
    // library's objects, the devices are deleted after them when the process ends with
    // handles open.
    connectionManager();
    loaded().library = std::make_unique<FennixLibrary>(display);
    loaded().unloaded = false;
}

void unloadFennix()
{
    std::lock_guard guard(loaded().lock);
    loaded().library.reset();
    loaded().unloaded = true;
}

FennixLibrary& fennix()
{
    std::lock_guard guard(loaded().lock);
    if (loaded().unloaded)
        throw std::logic_error("the parts-data library was unloaded");
    if (!loaded().library)
        loadFennix({});
    return *loaded().library;
}

}  // namespace kez::fennix

using namespace kez::fennix;

extern "C" {

int32_t mapAPAAtoBRIMOLT(int32_t code)
{
    return exported<int32_t>(-1, [&](FennixLibrary& library) {
        return library.mapping.mapAPAAtoBRIMOLT(code);
    });
}

int32_t getAPAAMatch(char* text, int32_t* id)
{
    if (text)
        std::memset(text, 0, kFennixTextSize);
    return exported<int32_t>(0, [&](FennixLibrary& library) {
        if (!text || !id)
            return 0;
        *id = 0;
        bool more = false;
        auto match = library.mapping.nextMatch(more);
        if (!match)
            return 0;
        copyText(text, match->text);
        *id = match->id;
        return more ? 1 : 0;
    });
}

FennixHandle openPartsDatabase(int32_t carId)
{
    return exported<FennixHandle>(nullptr, [&](FennixLibrary& library) -> FennixHandle {
        library.app.useProfile();
        const auto locations = library.handles.empty() ? BrimoltPartAccess::Locations::Reload
                                                       : BrimoltPartAccess::Locations::Keep;
        auto access = BrimoltPartAccess::open(carId, locations);
        if (!access)
            return nullptr;
        return reinterpret_cast<FennixHandle>(library.handles.add(std::move(access)));
    });
}

void closePartsDatabase(FennixHandle handle)
{
    exported<int>(0, [&](FennixLibrary& library) {
        library.handles.remove(token(handle));
        return 0;
    });
}

int32_t selectComponent(FennixHandle handle, int32_t index)
{
    return onHandle(handle, -1,
                    [&](BrimoltPartAccess& access) { return access.selectComponent(index); });
}

int32_t reselectComponent(FennixHandle handle, int32_t index)
{
    return onHandle(handle, 0,
                    [&](BrimoltPartAccess& access) { return access.reselectComponent(index); });
}

int32_t searchComponent(FennixHandle handle, const char* text)
{
    return onHandle(handle, 0, [&](BrimoltPartAccess& access) {
        return text ? access.searchComponent(text) : 0;
    });
}

int32_t getSubComponent(FennixHandle handle, char* text, int32_t* index)
{
    if (text)
        std::memset(text, 0, kFennixTextSize);
    return onHandle(handle, 0, [&](BrimoltPartAccess& access) {
        if (!text || !index)
            return 0;
        bool more = false;
        auto child = access.nextSubComponent(more);
        if (!child)
            return 0;
        copyText(text, child->name);
        *index = child->index;
        return more ? 1 : 0;
    });
}

int32_t getPLData(FennixHandle handle, char* text)
{
    if (text)
        std::memset(text, 0, kFennixTextSize);
    return onHandle(handle, 0, [&](BrimoltPartAccess& access) {
        if (!text)
            return 0;
        bool more = false;
        auto record = access.nextRecord(more);
        if (!record)
            return 0;
        copyText(text, *record);
        return more ? 1 : 0;
    });
}

}  // extern "C"
