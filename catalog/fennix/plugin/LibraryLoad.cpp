// Loading the shared library makes its objects (the map's and the vehicle file's message boxes
// show then); the end of the process deletes them. The library is linked to stay loaded, so a
// caller's dlclose leaves it in place and a later dlopen finds it as it was.
//
// A process may end while its other threads are still calling the library: exit() runs the
// destructors of static objects while those threads go on. Every static object of the library
// registers its destructor through __cxa_atexit, which the library is linked to take here
// (-Wl,--wrap): each registration is followed by one that closes the library. The process runs
// them latest first, so the library is closed (the running call ended, every later call answered
// empty) before the first of its objects is destroyed, whenever that object was made.

#include "catalog/fennix/FennixLibrary.h"

extern "C" int __real___cxa_atexit(void (*destructor)(void*), void* object, void* library);

namespace {

void closeAtExit(void*) { kez::fennix::unloadFennix(); }

struct Loaded {
    Loaded() { kez::fennix::loadFennix({}); }
    ~Loaded() { kez::fennix::unloadFennix(); }
} loaded;

}  // namespace

extern "C" int __wrap___cxa_atexit(void (*destructor)(void*), void* object, void* library)
{
    const int registered = __real___cxa_atexit(destructor, object, library);
    __real___cxa_atexit(closeAtExit, nullptr, library);
    return registered;
}
