/*
 * Builds, on first use, the table from which the COM classes are created and registered. The class
 * descriptions come from classes(); each is compared by CLSID with a fixed list of C++ types, and
 * a match adds an entry pairing that type with a registrar script made from the description. A
 * description that matches no listed type adds nothing.
 */
#include "catalog/pennicor/CatalogObjectMap.h"

#include "catalog/pennicor/CatalogElements.h"
#include "catalog/pennicor/DataCollection.h"
#include "catalog/pennicor/LineFilters.h"
#include "catalog/pennicor/PartLines.h"
#include "catalog/pennicor/PennicorQSCatalog.h"
#include "catalog/pennicor/interfaces/QSCatalogLibrary.h"

using namespace platform::com;

namespace qscatalog {

namespace {

// The application identifier is the library identifier.
constexpr char kAppIdScript[] = R"(
    HKCR
    {
        NoRemove AppID
        {
            '{695916DB-288D-43F3-AB7E-7695FAB5445F}' = s 'PennicorCatalog'
            'PennicorCatalog.DLL'
            {
                val AppID = s '{695916DB-288D-43F3-AB7E-7695FAB5445F}'
            }
        }
    })";

std::string registrarScript(const ClassInfo& c)
{
    return classRegistrarScript(
        c.clsid, ClassRegistration(std::string(c.name) + " Object")
                     .progIds(c.progId, c.versionIndependentProgId)
                     .typeLibrary(LIBID_QSCatalogLibrary)
                     .appId(LIBID_QSCatalogLibrary)
                     .threading("apartment"));
}

template <class T>
void serve(std::vector<ObjectMapEntry>& entries, const ClassInfo& c)
{
    if (c.clsid == T::clsid)
        entries.push_back(objectEntry<T>(registrarScript(c)));
}

// The fold expression tries each type in turn, and a type with a different CLSID does nothing. A
// new class therefore needs both a description in classes() and a place in the type list below.
template <class... Ts>
void serveAny(std::vector<ObjectMapEntry>& entries, const ClassInfo& c)
{
    (serve<Ts>(entries, c), ...);
}

}  // namespace

const ObjectMap& objectMap()
{
    // A function-local static is initialised once, even when first calls race, so later callers
    // get the same map.
    static const ObjectMap map = [] {
        std::vector<ObjectMapEntry> entries;
        for (const ClassInfo& c : classes())
            serveAny<CQuery, CDataCollection, CPennicorQSCatalog, CVehicleYears, CVehicleMakes,
                     CVehicleModels, CVehicleEngines, CVehicleMapping, CVehicleMappingAAIA,
                     CVehicleMappingBR, CPartCategories, CPartGroups, CComponents, CConditions,
                     CPartLines, CPartLine, CPBGData, CLineFilterConfigurations, CLineFilter>(
                entries, c);
        return ObjectMap(std::move(entries), kAppIdScript, &typeLibrary());
    }();
    return map;
}

}  // namespace qscatalog
