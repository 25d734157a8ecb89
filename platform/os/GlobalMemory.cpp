#include "platform/os/GlobalMemory.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>

#include "platform/os/LastError.h"

namespace {

struct Block {
    std::unique_ptr<unsigned char[]> data;
    std::size_t size = 0;
    bool movable = false;
    unsigned locks = 0;
};

struct Blocks {
    std::mutex mutex;
    std::map<HGLOBAL, Block> byHandle;
    std::uintptr_t nextHandle = 0x10000;  // movable handles: numbers, never addresses
};

Blocks& blocks()
{
    static auto* b = new Blocks;
    return *b;
}

Block* find(Blocks& b, HGLOBAL memory)
{
    auto it = b.byHandle.find(memory);
    if (it == b.byHandle.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return &it->second;
}

std::unique_ptr<unsigned char[]> allocate(std::size_t bytes, bool zero)
{
    // Zero-byte blocks still get an address of their own.
    auto data =
        std::unique_ptr<unsigned char[]>(new (std::nothrow) unsigned char[bytes ? bytes : 1]);
    if (data && zero)
        std::memset(data.get(), 0, bytes ? bytes : 1);
    return data;
}

}  // namespace

HGLOBAL GlobalAlloc(UINT flags, std::size_t bytes)
{
    Block block;
    block.data = allocate(bytes, flags & GMEM_ZEROINIT);
    if (!block.data) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    block.size = bytes;
    block.movable = flags & GMEM_MOVEABLE;
    auto& b = blocks();
    std::lock_guard lock(b.mutex);
    HGLOBAL handle = block.movable ? reinterpret_cast<HGLOBAL>(b.nextHandle += 8)
                                   : static_cast<HGLOBAL>(block.data.get());
    b.byHandle.emplace(handle, std::move(block));
    return handle;
}

HGLOBAL GlobalFree(HGLOBAL memory)
{
    if (!memory)
        return nullptr;
    auto& b = blocks();
    std::lock_guard lock(b.mutex);
    if (!find(b, memory))
        return memory;
    b.byHandle.erase(memory);
    return nullptr;
}

void* GlobalLock(HGLOBAL memory)
{
    auto& b = blocks();
    std::lock_guard lock(b.mutex);
    Block* block = find(b, memory);
    if (!block)
        return nullptr;
    if (block->movable)
        ++block->locks;
    return block->data.get();
}

BOOL GlobalUnlock(HGLOBAL memory)
{
    auto& b = blocks();
    std::lock_guard lock(b.mutex);
    Block* block = find(b, memory);
    if (!block)
        return FALSE;
    if (block->locks > 0 && --block->locks > 0)
        return TRUE;
    SetLastError(ERROR_SUCCESS);
    return FALSE;
}

std::size_t GlobalSize(HGLOBAL memory)
{
    auto& b = blocks();
    std::lock_guard lock(b.mutex);
    Block* block = find(b, memory);
    return block ? block->size : 0;
}

HGLOBAL GlobalReAlloc(HGLOBAL memory, std::size_t bytes, UINT flags)
{
    auto& b = blocks();
    std::lock_guard lock(b.mutex);
    Block* block = find(b, memory);
    if (!block)
        return nullptr;
    // A fixed block's handle is its address, so it cannot move.
    if (!block->movable && bytes > block->size) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    if (block->movable) {
        auto data = allocate(bytes, flags & GMEM_ZEROINIT);
        if (!data) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return nullptr;
        }
        std::memcpy(data.get(), block->data.get(), std::min(bytes, block->size));
        block->data = std::move(data);
    }
    block->size = bytes;
    return memory;
}

HGLOBAL GlobalHandle(const void* address)
{
    auto& b = blocks();
    std::lock_guard lock(b.mutex);
    for (auto& [handle, block] : b.byHandle)
        if (block.data.get() == address)
            return handle;
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
}
