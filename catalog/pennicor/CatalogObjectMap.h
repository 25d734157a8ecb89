#pragma once
// The catalog library's classes as a COM server serves them: all 19 are registered; the
// element, part-line and buyer's-guide classes answer CLASS_E_CLASSNOTAVAILABLE until they are
// built.

#include "platform/com/objects/ObjectMap.h"

namespace qscatalog {

const platform::com::ObjectMap& objectMap();

}  // namespace qscatalog
