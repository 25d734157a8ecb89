// The test local server of FilledObjectsServer.h.

#include "tests/shopserver/objects/FilledObjectsServer.h"

#include <cstdio>
#include <cstdlib>

#include "platform/com/Apartment.h"
#include "platform/com/local/LocalServer.h"
#include "platform/com/objects/ObjectMap.h"
#include "platform/com/Registrar.h"
#include "platform/gui/Messages.h"
#include "platform/os/MessageBox.h"
#include "shopserver/objects/DataObjects.h"

namespace {

using namespace platform::com;
using namespace kez::shop;
using namespace kez::test;

class FilledItemList : public rUVIRPartsLaborDataItemList {
public:
    // Hides the base class's clsid, so that registration(), which reads T::clsid, enters this
    // class under its own id and leaves the real one alone.
    static constexpr CLSID clsid = CLSID_FilledItemList;

    FilledItemList()
    {
        // Read each time a list is created. Unset means 3, which gives one item of every kind.
        // Text that is not a number counts as 0, and a count of 0 or less gives an empty list.
        const char* wanted = std::getenv("KEZ_FILLED_ITEMS");
        const long count = wanted ? std::atol(wanted) : 3;
        rUVIRPrice* price = nullptr;
        // `held` owns the price during the constructor, while the raw pointer is there for
        // setMSRP. All parts share this one object.
        ComPtr<IiSHOPPrice> held = makeComObject<rUVIRPrice, IiSHOPPrice>(price);
        price->setMSRP(61.35);
        for (long i = 0; i < count; ++i) {
            // The kinds repeat in threes: with a count of 7, items 0, 3 and 6 are parts, 1 and 4
            // labor, 2 and 5 text.
            switch (i % 3) {
            case 0:
                addPart(u"Brake Pads", 2.0f, u"Each", u"18022720", 11, 22, 14, nullptr,
                        held.get(), u"Front", static_cast<LONG>(i), 1);
                // Has to come before endItem, so that the message joins the part just opened.
                addMessage(u"Check the rotors.", rUVIRMessage::kAfter, 0);
                break;
            case 1:
                addLabor(u"Replace pads", u"", u"B", u"Skill B", u"1.2", u"1.0", 1);
                break;
            default:
                addText(u"Heading");
            }
            endItem();
        }
    }
};

class FilledBuyersGuide : public rUVIRBuyersGuideData {
public:
    static constexpr CLSID clsid = CLSID_FilledBuyersGuide;

    FilledBuyersGuide()
    {
        rUVIRPrice* price = nullptr;
        ComPtr<IiSHOPPrice> held = makeComObject<rUVIRPrice, IiSHOPPrice>(price);
        price->setMSRP(4.35);
        // The third row has no price, so clients also meet a null price on a valid row.
        for (int i = 1; i <= 3; ++i)
            addRow(Bstr(u"note"), Bstr(u"cat"), Bstr(u"comp"), Bstr(u"eng"), Bstr(u"mfr"),
                   Bstr(u"model"), Bstr::fromAnsi("P" + std::to_string(i)), Bstr(u"pop"),
                   i == 3 ? nullptr : held.get(), Bstr(u"1990-1995"));
    }
};

class FilledSpecification : public QSrOvezIpecificationData {
public:
    static constexpr CLSID clsid = CLSID_FilledSpecification;

    FilledSpecification() { addRow(Bstr(u"5"), Bstr(u"mm"), Bstr(u"gap")); }
};

template <class T>
std::string registration(const char* name, const char* progId)
{
    return classRegistrarScript(T::clsid,
                                ClassRegistration(name).progIds(progId, progId).localServer());
}

ObjectMap& serverMap()
{
    // Built on the first call and kept until the process ends, so registering and serving work
    // from the same entries.
    static ObjectMap map({
        objectEntry<FilledItemList>(
            registration<FilledItemList>("Filled Item List", kFilledItemListProgId)),
        objectEntry<FilledBuyersGuide>(
            registration<FilledBuyersGuide>("Filled Buyers Guide", "KezTest.FilledBuyersGuide")),
        objectEntry<FilledSpecification>(registration<FilledSpecification>(
            "Filled Specification", "KezTest.FilledSpecification")),
    });
    return map;
}

}  // namespace

int main(int argc, char** argv)
{
    platform::MessageBoxes::setQuiet(true);
    ObjectMap& map = serverMap();
    // With a registration switch the process does that one job and exits, without an apartment or
    // a message loop. The exit code is 1 if it failed.
    if (auto s = registrationSwitch(argc, argv))
        return FAILED(*s == RegistrationSwitch::Register ? map.registerServer()
                                                         : map.unregisterServer())
                   ? 1
                   : 0;
    CoInitialize(nullptr);
    // Comes before the class objects are registered, because clients may call from that moment on.
    addShopInterfaceDescriptions();
    if (FAILED(map.registerClassObjects(CLSCTX_LOCAL_SERVER, REGCLS_MULTIPLEUSE)))
        return 1;
    // Only a server started by COM ends with its last object. Started by hand, it keeps running
    // until it receives a quit message.
    if (startedByCom(argc, argv))
        quitWhenLastObjectReleased();
    MSG msg;
    // GetMessageA answers 0 for WM_QUIT and -1 for an error. Testing for more than 0 ends the loop
    // on both.
    while (GetMessageA(&msg, nullptr, 0, 0) > 0)
        DispatchMessageA(&msg);
    // Revoked first so that no new clients arrive during shutdown. The log client is dropped while
    // the apartment is still open.
    map.revokeClassObjects();
    ExternalLogClient::instance().drop();
    CoUninitialize();
    return 0;
}
