#pragma once
// The clipboard of the process: text and other formats held as global memory blocks, handed over
// with SetClipboardData between OpenClipboard and CloseClipboard. It is not shared with other
// programs.

#include "platform/gdi/GuiTypes.h"
#include "platform/os/GlobalMemory.h"

inline constexpr UINT CF_TEXT = 1;
inline constexpr UINT CF_BITMAP = 2;
inline constexpr UINT CF_OEMTEXT = 7;
inline constexpr UINT CF_UNICODETEXT = 13;

BOOL OpenClipboard(HWND owner);
BOOL CloseClipboard();
// Frees what the clipboard held; the caller must have it open.
BOOL EmptyClipboard();
// The clipboard owns the block from now on.
HANDLE SetClipboardData(UINT format, HANDLE data);
HANDLE GetClipboardData(UINT format);
BOOL IsClipboardFormatAvailable(UINT format);
