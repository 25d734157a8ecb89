/* The functions the parts-data library exports to shop-management systems, with C linkage.
   Texts come back in the caller's buffers of kFennixTextSize bytes, zero-filled first and cut to
   leave a terminator. A handle is opaque: only the values openPartsDatabase gave out, until
   closePartsDatabase, are answered; any other gets the empty answer. The functions may be called
   from any thread: the calls take turns, also on one handle, and a handle closed while another
   thread's call uses it is closed once that call has ended. A process may end with handles
   open, also while its other threads are calling: the running call ends, later ones answer
   empty, and nothing is written. */
#ifndef KEZ_CATALOG_FENNIX_FENNIX_H
#define KEZ_CATALOG_FENNIX_FENNIX_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

enum { kFennixTextSize = 1024 };

typedef void* FennixHandle;

/* A car id (above 0); 0: choose from the match list; -1: no vehicle file, or its error. A code
   of 0 or above is an APAA code; a negative one the id of a drill-down entry. */
int32_t mapAPAAtoBRIMOLT(int32_t code);
/* The next match: its text and id; 1 while more follow, else 0 (and past the end an empty text
   and id 0). */
int32_t getAPAAMatch(char* text, int32_t* id);

/* The vehicle's parts data, or null after a message box. */
FennixHandle openPartsDatabase(int32_t carId);
void closePartsDatabase(FennixHandle handle);
/* The path index of the child's new entry, or -1. */
int32_t selectComponent(FennixHandle handle, int32_t index);
/* 1 after going back to the path entry, else 0. */
int32_t reselectComponent(FennixHandle handle, int32_t index);
/* 1 when components whose names begin with the text were found and now make the current entry. */
int32_t searchComponent(FennixHandle handle, const char* text);
/* The next child's name and index; 1 while more follow, else 0. */
int32_t getSubComponent(FennixHandle handle, char* text, int32_t* index);
/* The next item's text record; 1 while more follow, else 0. */
int32_t getPLData(FennixHandle handle, char* text);

#ifdef __cplusplus
}
#endif

#endif
