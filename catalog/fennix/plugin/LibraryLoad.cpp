// Loading the shared library makes its objects (the map's and the vehicle file's message boxes
// show then); unloading deletes them.

#include "catalog/fennix/FennixLibrary.h"

namespace {

struct Loaded {
    Loaded() { kez::fennix::loadFennix({}); }
    ~Loaded() { kez::fennix::unloadFennix(); }
} loaded;

}  // namespace
