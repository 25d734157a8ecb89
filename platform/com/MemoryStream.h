#pragma once
// IStream over bytes in memory. Reading and writing move the seek position; a read that reaches
// the end answers S_OK with fewer bytes; writing past the end grows the stream (a gap reads as
// zeros); Seek before the start fails with STG_E_INVALIDFUNCTION; Commit and Revert do nothing
// (nothing is transacted); region locks are not supported (STG_E_INVALIDFUNCTION); Stat names
// no file. Clone makes a stream over the same bytes with a position of its own: writing
// through either shows in both. A stream is used by one thread at a time.

#include <string>
#include <string_view>

#include "platform/com/ComPtr.h"
#include "platform/com/Interfaces.h"

// A stream over a copy of the bytes (none for null), positioned at the start; null when memory
// runs out. The caller owns the one reference.
IStream* SHCreateMemStream(const BYTE* data, UINT size);

namespace platform::com {

ComPtr<IStream> createMemoryStream(std::string_view bytes = {});

// Reads a stream from its start to its end (the seek position ends there).
HRESULT readWholeStream(IStream* stream, std::string& bytes);

}  // namespace platform::com
