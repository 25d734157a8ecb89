/*
 * Forwards the shell's allocator request straight to COM, result code included.
 */
#include "platform/gui/shellallocator/ShellAllocator.h"

#include "platform/com/Apartment.h"

// The 1 is MEMCTX_TASK, COM's task memory context.
HRESULT SHGetMalloc(IMalloc** allocator) { return CoGetMalloc(1, allocator); }
