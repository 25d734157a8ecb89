// PennicorCatalog's classes, served through the COM entry points.

#include "catalog/pennicor/CatalogObjectMap.h"

const platform::com::ObjectMap& platform::com::serverObjectMap() { return qscatalog::objectMap(); }
