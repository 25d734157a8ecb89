#pragma once
// The shell's allocator, which frees what the folder browser answers (FolderBrowser.h). It is
// the COM task allocator, so this part lives in its own library (kez_gui_shell) that links the
// COM runtime; the window system itself does not.

#include "platform/com/Interfaces.h"

// S_OK with an allocator the caller releases; E_INVALIDARG without a place to put it.
HRESULT SHGetMalloc(IMalloc** allocator);
