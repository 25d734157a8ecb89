// Loading the shared library makes its objects (the map's and the vehicle file's message boxes
// show then); the end of the process deletes them. The library is linked to stay loaded, so a
// caller's dlclose leaves it in place and a later dlopen finds it as it was.

#include "catalog/fennix/FennixLibrary.h"

namespace {

struct Loaded {
    Loaded() { kez::fennix::loadFennix({}); }
    ~Loaded() { kez::fennix::unloadFennix(); }
} loaded;

}  // namespace
