/*
 * Keeps the one lock count that objects and LockServer share.
 */
#include "platform/com/ComObject.h"

namespace platform::com {

ModuleLock& moduleLock()
{
    static ModuleLock lock;
    return lock;
}

}  // namespace platform::com
