#pragma once
// Apartments: every thread that uses COM enters a single-threaded apartment with CoInitialize
// (counted: each successful call needs its CoUninitialize) and objects are used on the thread
// that made them. The apartment record also keeps what the thread's COM work leaves behind: the
// in-process servers it loaded are freed with the apartment.
//
// Memory handed across interfaces (CoTaskMemAlloc, IMalloc) is the C heap's.

#include <cstddef>

#include "platform/com/ApartmentEntry.h"
#include "platform/com/ComTypes.h"
#include "platform/com/Interfaces.h"

// Process-wide security: accepted and not enforced (S_OK).
HRESULT CoInitializeSecurity(void* descriptor, LONG authServices, void* services, void* reserved1,
                             DWORD authLevel, DWORD impersonationLevel, void* authList,
                             DWORD capabilities, void* reserved3);

void* CoTaskMemAlloc(std::size_t size);
void* CoTaskMemRealloc(void* block, std::size_t size);
void CoTaskMemFree(void* block);
HRESULT CoGetMalloc(DWORD context, IMalloc** malloc);

inline constexpr DWORD RPC_C_AUTHN_LEVEL_DEFAULT = 0;
inline constexpr DWORD RPC_C_AUTHN_LEVEL_NONE = 1;
inline constexpr DWORD RPC_C_IMP_LEVEL_IDENTIFY = 2;
inline constexpr DWORD RPC_C_IMP_LEVEL_IMPERSONATE = 3;
inline constexpr DWORD EOAC_NONE = 0;

namespace platform::com {

// Whether the calling thread is in an apartment.
bool inApartment();

// Work to run when the calling thread's apartment ends (its last CoUninitialize), latest
// registered first. The runtime frees the thread's loaded servers this way; the out-of-process
// half closes its channels.
void atApartmentExit(void (*action)(void* context), void* context);

}  // namespace platform::com
