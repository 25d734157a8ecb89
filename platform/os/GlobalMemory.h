#pragma once
// Global memory blocks, as the common dialogs and the clipboard hand data around: GlobalAlloc
// gives a handle (GMEM_MOVEABLE) or the block's address itself (GMEM_FIXED); GlobalLock gives
// the address and counts the locks of a movable block. A stale or foreign handle fails with
// ERROR_INVALID_HANDLE instead of reaching freed memory.

#include <cstddef>

#include "platform/os/WinTypes.h"

using HGLOBAL = void*;

inline constexpr UINT GMEM_FIXED = 0x0000;
inline constexpr UINT GMEM_MOVEABLE = 0x0002;
inline constexpr UINT GMEM_ZEROINIT = 0x0040;
inline constexpr UINT GHND = GMEM_MOVEABLE | GMEM_ZEROINIT;
inline constexpr UINT GPTR = GMEM_FIXED | GMEM_ZEROINIT;

HGLOBAL GlobalAlloc(UINT flags, std::size_t bytes);
// Null when freed; the handle itself when it is not a live block.
HGLOBAL GlobalFree(HGLOBAL memory);
void* GlobalLock(HGLOBAL memory);
// Nonzero while the block stays locked; FALSE with ERROR_SUCCESS once the last lock is gone.
BOOL GlobalUnlock(HGLOBAL memory);
std::size_t GlobalSize(HGLOBAL memory);
HGLOBAL GlobalReAlloc(HGLOBAL memory, std::size_t bytes, UINT flags);
// The handle of a block from its address (what GlobalLock returned).
HGLOBAL GlobalHandle(const void* address);
