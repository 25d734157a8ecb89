// The exported functions: each finds its handle in the table, keeps every exception of the data
// layer inside the library and copies texts into the caller's buffer with room for the
// terminator.

#include "catalog/fennix/Fennix.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "catalog/fennix/FennixLibrary.h"

namespace kez::fennix {

namespace {

std::unique_ptr<FennixLibrary>& instance()
{
    static std::unique_ptr<FennixLibrary> library;
    return library;
}

std::uintptr_t token(FennixHandle handle) { return reinterpret_cast<std::uintptr_t>(handle); }

BrimoltPartAccess* accessOf(FennixHandle handle)
{
    return handle ? fennix().handles.find(token(handle)) : nullptr;
}

}  // namespace

void copyText(char* buffer, const std::string& text)
{
    std::memset(buffer, 0, kFennixTextSize);
    std::memcpy(buffer, text.data(), std::min<std::size_t>(text.size(), kFennixTextSize - 1));
}

std::uintptr_t HandleTable::add(std::unique_ptr<BrimoltPartAccess> access)
{
    const std::uintptr_t handle = next_;
    next_ += kStep;
    open_.emplace(handle, std::move(access));
    return handle;
}

BrimoltPartAccess* HandleTable::find(std::uintptr_t handle) const
{
    auto it = open_.find(handle);
    return it == open_.end() ? nullptr : it->second.get();
}

std::unique_ptr<BrimoltPartAccess> HandleTable::remove(std::uintptr_t handle)
{
    auto it = open_.find(handle);
    if (it == open_.end())
        return nullptr;
    std::unique_ptr<BrimoltPartAccess> access = std::move(it->second);
    open_.erase(it);
    return access;
}

void loadFennix(const platform::DisplayOptions& display)
{
    instance().reset();
    instance() = std::make_unique<FennixLibrary>(display);
}

void unloadFennix() { instance().reset(); }

FennixLibrary& fennix()
{
    if (!instance())
        loadFennix({});
    return *instance();
}

}  // namespace kez::fennix

using namespace kez::fennix;

extern "C" {

int32_t mapAPAAtoBRIMOLT(int32_t code)
{
    try {
        return fennix().mapping.mapAPAAtoBRIMOLT(code);
    } catch (...) {
        return -1;
    }
}

int32_t getAPAAMatch(char* text, int32_t* id)
{
    try {
        if (text)
            std::memset(text, 0, kFennixTextSize);
        if (!text || !id)
            return 0;
        *id = 0;
        bool more = false;
        auto match = fennix().mapping.nextMatch(more);
        if (!match)
            return 0;
        copyText(text, match->text);
        *id = match->id;
        return more ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

FennixHandle openPartsDatabase(int32_t carId)
{
    try {
        FennixLibrary& library = fennix();
        library.app.useProfile();
        const auto locations = library.handles.empty() ? BrimoltPartAccess::Locations::Reload
                                                       : BrimoltPartAccess::Locations::Keep;
        auto access = BrimoltPartAccess::open(carId, locations);
        if (!access)
            return nullptr;
        return reinterpret_cast<FennixHandle>(library.handles.add(std::move(access)));
    } catch (...) {
        return nullptr;
    }
}

void closePartsDatabase(FennixHandle handle)
{
    try {
        if (handle)
            fennix().handles.remove(token(handle));
    } catch (...) {
    }
}

int32_t selectComponent(FennixHandle handle, int32_t index)
{
    try {
        BrimoltPartAccess* access = accessOf(handle);
        return access ? access->selectComponent(index) : -1;
    } catch (...) {
        return -1;
    }
}

int32_t reselectComponent(FennixHandle handle, int32_t index)
{
    try {
        BrimoltPartAccess* access = accessOf(handle);
        return access ? access->reselectComponent(index) : 0;
    } catch (...) {
        return 0;
    }
}

int32_t searchComponent(FennixHandle handle, const char* text)
{
    try {
        BrimoltPartAccess* access = accessOf(handle);
        return access && text ? access->searchComponent(text) : 0;
    } catch (...) {
        return 0;
    }
}

int32_t getSubComponent(FennixHandle handle, char* text, int32_t* index)
{
    try {
        if (text)
            std::memset(text, 0, kFennixTextSize);
        BrimoltPartAccess* access = accessOf(handle);
        if (!access || !text || !index)
            return 0;
        bool more = false;
        auto child = access->nextSubComponent(more);
        if (!child)
            return 0;
        copyText(text, child->name);
        *index = child->index;
        return more ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

int32_t getPLData(FennixHandle handle, char* text)
{
    try {
        if (text)
            std::memset(text, 0, kFennixTextSize);
        BrimoltPartAccess* access = accessOf(handle);
        if (!access || !text)
            return 0;
        bool more = false;
        auto record = access->nextRecord(more);
        if (!record)
            return 0;
        copyText(text, *record);
        return more ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

}  // extern "C"
