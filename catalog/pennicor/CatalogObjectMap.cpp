#include "catalog/pennicor/CatalogObjectMap.h"

#include "catalog/pennicor/DataCollection.h"
#include "catalog/pennicor/PennicorQSCatalog.h"
#include "catalog/pennicor/QSCatalogLibrary.h"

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

HRESULT notYetAvailable(REFIID, void** object)
{
    if (object)
        *object = nullptr;
    return CLASS_E_CLASSNOTAVAILABLE;
}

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
ObjectMapEntry served()
{
    for (const ClassInfo& c : classes())
        if (c.clsid == T::clsid)
            return objectEntry<T>(registrarScript(c));
    return {};
}

}  // namespace

const ObjectMap& objectMap()
{
    static const ObjectMap map = [] {
        std::vector<ObjectMapEntry> entries;
        for (const ClassInfo& c : classes()) {
            if (c.clsid == CQuery::clsid)
                entries.push_back(served<CQuery>());
            else if (c.clsid == CDataCollection::clsid)
                entries.push_back(served<CDataCollection>());
            else if (c.clsid == CPennicorQSCatalog::clsid)
                entries.push_back(served<CPennicorQSCatalog>());
            else
                entries.push_back({c.clsid, &notYetAvailable, registrarScript(c)});
        }
        return ObjectMap(std::move(entries), kAppIdScript, &typeLibrary());
    }();
    return map;
}

}  // namespace qscatalog
