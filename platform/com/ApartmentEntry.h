/* Entering and leaving the calling thread's COM apartment, with C linkage, so that programs in C
   call them as well: libkez_com.so exports them under these names. Each successful
   CoInitialize or CoInitializeEx needs its CoUninitialize on the same thread. */
#ifndef KEZ_PLATFORM_COM_APARTMENT_ENTRY_H
#define KEZ_PLATFORM_COM_APARTMENT_ENTRY_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* S_OK (0) for the first call of the thread, S_FALSE (1) for a further one. */
int32_t CoInitialize(void* reserved);
int32_t CoInitializeEx(void* reserved, uint32_t flags);
void CoUninitialize(void);

#ifdef __cplusplus
}
#endif

#endif
