// The aftermarket parts inside Kez on the sample installation, with the catalog's supplier in
// its own process: vehicle 1068 goes straight to its part categories, the user walks to a part
// list and puts two parts on the estimate with quantities 1 and 3, which the worksheet then
// holds as two group lines; the part list shown again after descriptions and the worksheet
// finds both parts on the estimate, and prints; made read-only, the estimate refuses the rows'
// changes; its quantity entries, as those of the parts-and-labor list, follow the window font.
// Vehicle 1027 asks for its catalog vehicle; the supplier box in the title bar changes the
// supplier. A supplier that refuses or does not answer in time ends the wait with Kez's
// message that the catalog cannot be opened; a catalog failure while a part is added shows Home
// without the vehicle, as does a data base that fails while a parts-and-labor row is ticked,
// whether by a click or from the keyboard. A quantity that is no quantity is refused without an
// icon in both lists.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "data/BlockType.h"
#include "data/ConnectionManager.h"
#include "data/DataFolders.h"
#include "data/DataHost.h"
#include "data/KezDbFile.h"
#include "data/KezException.h"
#include "estimates/CurrentEstimate.h"
#include "estimates/Estimate.h"
#include "estimates/EstimateHost.h"
#include "estimates/EstimatePrintout.h"
#include "estimates/aftermarket/AftermarketPartsFeature.h"
#include "estimates/aftermarket/AftermarketPartsPage.h"
#include "estimates/partslabor/PnlCtrl.h"
#include "estimates/partslabor/PnlPage.h"
#include "estimates/partslabor/PnlWnd.h"
#include "estimates/worksheet/Worksheet.h"
#include "html/print/PrinterManager.h"
#include "pages/views/RepairPages.h"
#include "platform/com/Activation.h"
#include "platform/com/Bstr.h"
#include "platform/com/ComError.h"
#include "platform/com/ComObject.h"
#include "platform/com/Dispatch.h"
#include "platform/framework/WinApp.h"
#include "platform/gdi/Print.h"
#include "platform/gui/Robot.h"
#include "platform/os/MessageBox.h"
#include "platform/os/Profile.h"
#include "platform/os/Registry.h"
#include "platform/resources/Modules.h"
#include "resources/kez/AftermarketResources.h"
#include "resources/kez/FeatureCommands.h"
#include "resources/kez/PartsLaborResources.h"
#include "shell/app/KezApp.h"
#include "shell/features/GuiView.h"
#include "shell/features/PageFactory.h"
#include "shell/frame/MainFrame.h"
#include "shell/owncontrols/AButton.h"
#include "shell/owncontrols/AEdit.h"
#include "shell/ownfeatures/Features.h"
#include "shell/services/AppCommandSeams.h"
#include "shell/services/ShellCommands.h"
#include "shell/services/ShellServices.h"
#include "tests/estimates/partslabor/PnlTestSupport.h"
#include "tests/estimates/worksheet/WorksheetInKez.h"
#include "tests/pages/views/FontOffset.h"
#include "tests/platform/GuiTestSupport.h"
#include "tests/platform/PrinterTestSupport.h"
#include "tests/shell/KezInstallation.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/TempDir.h"
#include "tools/sample/SampleCatalog.h"
#include "tools/sample/SampleDataBase.h"
#include "tools/sample/SampleInstallation.h"

namespace kez {
namespace {

using platform::Robot;
using platform::com::ComPtr;

// Kez's catalog as its ProgID makes it, in front of which the test puts a failure: while
// `vehicleFailure` is a failure code, the catalog cannot say which vehicle it is at. Every other
// call, and every other interface, is the catalog's own.
class FailingCatalog : public platform::com::DispatchImpl<ICatalog> {
public:
    using Interfaces = platform::com::InterfaceList<ICatalog>;
    static inline HRESULT vehicleFailure = S_OK;
    ComPtr<ICatalog> inner;

    HRESULT queryExtraInterface(REFIID riid, void** out)
    {
        return inner->QueryInterface(riid, out);
    }
    HRESULT getQSVehicleInfo(LONG* id, BSTR* text) override
    {
        return FAILED(vehicleFailure) ? vehicleFailure : inner->getQSVehicleInfo(id, text);
    }
    HRESULT get_Vehicle(LONG id, ICatalogElement** out) override
    {
        return inner->get_Vehicle(id, out);
    }
    HRESULT initialize(BSTR path, LONG store, LONG pin) override
    {
        return inner->initialize(path, store, pin);
    }
    HRESULT getPartGroups(ICatalogElement** out) override { return inner->getPartGroups(out); }
    HRESULT getPartTypes(BSTR term, ICatalogElement** out) override
    {
        return inner->getPartTypes(term, out);
    }
    HRESULT getPartTypeBySearch(BSTR term, ICatalogElement** out) override
    {
        return inner->getPartTypeBySearch(term, out);
    }
    HRESULT getBRIMOLTId(ICatalogElement** out) override { return inner->getBRIMOLTId(out); }
    HRESULT get_stockIndicatorFlag(LONG* out) override
    {
        return inner->get_stockIndicatorFlag(out);
    }
    HRESULT get_ReleaseDate(BSTR* out) override { return inner->get_ReleaseDate(out); }
    HRESULT get_ReleaseVersion(LONG* out) override { return inner->get_ReleaseVersion(out); }
    HRESULT get_QSVehicle(LONG id, ICatalogElement** out) override
    {
        return inner->get_QSVehicle(id, out);
    }
    HRESULT put_storeNumber(LONG value) override { return inner->put_storeNumber(value); }
    HRESULT get_storeNumber(LONG* out) override { return inner->get_storeNumber(out); }
    HRESULT get_AAIAVehicle(LONG id, ICatalogElement** out) override
    {
        return inner->get_AAIAVehicle(id, out);
    }
    HRESULT getSpecifications(ICatalogElement** out) override
    {
        return inner->getSpecifications(out);
    }
    HRESULT get_AllowImages(signed char* out) override { return inner->get_AllowImages(out); }
    HRESULT put_AllowImages(signed char value) override { return inner->put_AllowImages(value); }
    HRESULT ResetAppQuestionStore() override { return inner->ResetAppQuestionStore(); }
    HRESULT get_CatalogPickList(BSTR part, IDataCollection** out) override
    {
        return inner->get_CatalogPickList(part, out);
    }
    HRESULT CheckStoreID(LONG id, LONG* out) override { return inner->CheckStoreID(id, out); }
};

class FailingCatalogFactory : public IClassFactory {
public:
    using Interfaces = platform::com::InterfaceList<IClassFactory>;
    ComPtr<IClassFactory> real;

    HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** object) override
    {
        if (outer)
            return CLASS_E_NOAGGREGATION;
        auto made = platform::com::makeObject<FailingCatalog>();
        if (HRESULT hr = real->CreateInstance(nullptr, ICatalog::iid, made->inner.outVoid());
            FAILED(hr))
            return hr;
        return made->QueryInterface(riid, object);
    }
    HRESULT LockServer(BOOL) override { return S_OK; }
};

// While it lives, the catalog's ProgID makes a FailingCatalog in this process.
class FailingCatalogClass {
public:
    FailingCatalogClass()
    {
        CLSID clsid{};
        if (FAILED(CLSIDFromString(
                platform::com::Bstr::fromAnsi(AftermarketCatalog::kProgId).get(), &clsid)))
            return;
        auto factory = platform::com::makeObject<FailingCatalogFactory>();
        if (FAILED(CoGetClassObject(clsid, CLSCTX_INPROC_SERVER, nullptr, IClassFactory::iid,
                                    factory->real.outVoid())))
            return;
        registered_ = SUCCEEDED(CoRegisterClassObject(clsid, factory.get(), CLSCTX_INPROC_SERVER,
                                                      REGCLS_MULTIPLEUSE, &cookie_));
    }
    ~FailingCatalogClass()
    {
        FailingCatalog::vehicleFailure = S_OK;
        if (registered_)
            CoRevokeClassObject(cookie_);
    }
    bool registered() const { return registered_; }

private:
    DWORD cookie_ = 0;
    bool registered_ = false;
};

// The data base of a disc or share that goes away while Kez shows its nodes: it reads until
// told to fail, then fails every read, at once or, as a connection does once the user cancels
// its disc dialog, after going back a feature with the vehicle forgotten.
class VanishingDataBase : public KezDbFile {
public:
    enum class Failure { None, AtOnce, AfterGoingBack };
    using KezDbFile::KezDbFile;
    Failure failure = Failure::None;

    std::optional<KezBlock> readBlock(std::int32_t offset) override
    {
        if (failure == Failure::AfterGoingBack)
            dataHost().goBackFeature(true);
        if (failure != Failure::None)
            throw DeviceException(MessageCode::DiscChanged);
        return KezDbFile::readBlock(offset);
    }
};

class TestApp : public KezApp {
public:
    [[noreturn]] void endProcess(int exitCode) override { throw exitCode; }
};

class AftermarketInKezTest : public test::GuiTest {
protected:
    void SetUp() override
    {
        test::GuiTest::SetUp();
        savedHive_ = std::getenv("KEZ_REGISTRY");
        savedWindows_ = std::getenv("KEZ_WINDIR");
        sample::writeSampleInstallation(dir_.file("shop"));
        // The data folders of this test's installation, not of the one a test before it made.
        setDataBaseFolder(dir_.file("shop"));
        ::setenv("KEZ_REGISTRY", dir_.file("shop/registry.reg").c_str(), 1);
        ::setenv("KEZ_WINDIR", dir_.file("shop/windows").c_str(), 1);
        // No splash screen: the test's clock does not run by itself.
        char settings[512] = "";
        GetPrivateProfileStringA("BRIMOLT", "INIFile", "", settings, sizeof settings,
                                 (platform::windowsFolder() + "/win.ini").c_str());
        WritePrivateProfileStringA("Options", "NotSplash", "1", settings);
        for (const char* library : {"TELSVGA.DLL", "TELVGA.DLL"})
            std::filesystem::copy_file(std::string(KEZ_BIN) + "/" + library,
                                       dir_.file(std::string("shop/") + library),
                                       std::filesystem::copy_options::overwrite_existing);
        platform::ResourceModules::setProgramPack(std::string(KEZ_BIN) + "/kez.res");
        connectionManager().clearDevices();
        platform::MessageBoxes::setQuiet(true);
        platform::PrinterInfo pdf;
        pdf.name = "Aftermarket Test PDF";
        pdf.spoolFolder = dir_.file("spool");
        ASSERT_TRUE(platform::Printers::define(pdf));
        ASSERT_TRUE(platform::Printers::setDefault(pdf.name));
        registerFeatureServices();
        registerWorksheet();
        registerRepairPages();
        registerAftermarketParts();
        // Kez reports a refused change as the parts-and-labor page registers it.
        setReadOnlyEstimateReport([] { showReadOnlyEstimateMessage(AfxGetMainWnd()); });
        setEstimateHost(&host_);
        app_ = std::make_unique<TestApp>();
        app_->InitApplication();
        platform::MessageBoxes::clearLog();
        bool started = app_->InitInstance();
        for (const auto& shown : platform::MessageBoxes::log())
            ADD_FAILURE() << shown.text;
        ASSERT_TRUE(started);
    }
    void TearDown() override
    {
        currentEstimate().discard();
        test::stopKezApp(app_);
        connectionManager().clearDevices();
        shellServices() = ShellServices{};
        appCommandSeams() = AppCommandSeams{};
        clearRegisteredFeatures();
        PageFactory::instance().unregisterPage(kHomePageType);
        PageFactory::instance().unregisterPage(kWorksheetPageType);
        PageFactory::instance().unregisterPage(kAftermarketPageType);
        setEstimateHost(nullptr);
        setReadOnlyEstimateReport(nullptr);
        platform::Printers::remove("Aftermarket Test PDF");
        setDataBaseFolder("");
        ::setenv("KEZ_REGISTRY", savedHive_.c_str(), 1);
        ::setenv("KEZ_WINDIR", savedWindows_.c_str(), 1);
        test::GuiTest::TearDown();
    }

    AftermarketPartsFeature& feature()
    {
        return *dynamic_cast<AftermarketPartsFeature*>(
            app_->features().featureOfType(kAftermarketFeature));
    }
    AftermarketPartsPageControl& control()
    {
        AftermarketPartsPage* page = feature().page();
        EXPECT_NE(page, nullptr);
        return *page->control();
    }
    // The rows of the part lines shown, each with its Add box, quantity entry and spin.
    std::vector<AftermarketPartsImageControl*> partRows()
    {
        std::vector<AftermarketPartsImageControl*> rows;
        for (AftermarketPartsImageControl* row : control().rows())
            if (row->row().kind == 2)
                rows.push_back(row);
        return rows;
    }
    // The catalog's first entry chosen three levels down: a list of parts.
    void showFirstPartList()
    {
        ASSERT_TRUE(app_->features().showFeature(kAftermarketFeature));
        Robot::pump();
        for (int step = 0; step < 3; ++step) {
            control().choose(1);
            Robot::pump();
        }
    }
    // The parts-and-labor list of the vehicle's electrical component, on a page of its own;
    // null when the vehicle has none. The component is looked for below `components`, by
    // default the open data base's.
    PnlPage* showElectricalPartsList(DbNode components = {})
    {
        command(ID_FEATURE_DESCRIPTIONS);
        if (components.empty())
            components = app_->mainRootNode(1);
        DbNode electrical;
        for (DbNode n = components.firstChild(); !n.empty(); n = n.sibling(0))
            if (n.qualifiedName() == "Electrical")
                electrical = n;
        if (electrical.empty())
            return nullptr;
        auto* page = new PnlPage(app_->panes().currentView(), &partsFeature_, nullptr);
        page->setNode(electrical);
        Robot::pump();
        return page;
    }
    std::string caption() { return app_->titleCaption(); }
    void command(UINT id)
    {
        app_->mainWindow()->SendMessage(WM_COMMAND, id);
        Robot::pump();
    }
    std::string shot(const std::string& name)
    {
        const std::string path = dir_.file(name);
        Robot::screenshot(app_->mainWindow()->m_hWnd, path);
        return path;
    }

    test::TempDir dir_;
    std::string savedHive_;
    std::string savedWindows_;
    test::QuietEstimateHost host_;
    test::PnlTestFeature partsFeature_;  // the feature a parts-and-labor page is shown for
    std::unique_ptr<TestApp> app_;
};

TEST_F(AftermarketInKezTest, TwoPartsOfAPartListGoOnTheEstimate)
{
    app_->setCurrentCar(1068, nullptr);
    ASSERT_TRUE(app_->features().showFeature(kAftermarketFeature));
    Robot::pump();
    ASSERT_NE(feature().page(), nullptr) << "the catalog did not show";
    EXPECT_EQ(caption(), "Select a Part Category") << "one catalog vehicle: no choice asked";
    EXPECT_EQ(feature().navigator()->vehicleText(), "1995 Jeep Cherokee 4.0L L6 VIN S");
    EXPECT_FALSE(control().listsPartLines());
    EXPECT_GT(std::filesystem::file_size(shot("aftermarket-categories.png")), 0u);

    for (const char* step : {"Select a Part Group", "Select a Part Type", "Front Brake Pads"}) {
        control().choose(1);
        Robot::pump();
        EXPECT_EQ(caption(), step);
    }
    ASSERT_TRUE(control().listsPartLines());
    std::vector<AftermarketPartsImageControl*> rows = partRows();
    ASSERT_EQ(rows.size(), 2u);
    Robot::click(control().m_hWnd, rows[0]->addBox()->controlId());
    Robot::click(control().m_hWnd, rows[1]->addBox()->controlId());
    Robot::pump();
    ASSERT_TRUE(rows[1]->inEstimate());
    // The spin stands against the entry's right edge, as high as the entry and 10 pixels wide.
    // With the entry's "1" and the spin at 1, a click on its upper arrow steps the quantity up,
    // one on its lower arrow down again.
    {
        HWND entry = rows[1]->quantityEdit()->m_hWnd;
        HWND spin = rows[1]->quantitySpin()->m_hWnd;
        ASSERT_TRUE(IsWindowVisible(spin));
        RECT entryRect{}, spinRect{}, arrows{};
        GetWindowRect(entry, &entryRect);
        GetWindowRect(spin, &spinRect);
        GetClientRect(spin, &arrows);
        EXPECT_EQ(spinRect.left, entryRect.right);
        EXPECT_EQ(spinRect.top, entryRect.top);
        EXPECT_EQ(spinRect.bottom, entryRect.bottom);
        EXPECT_EQ(spinRect.right - spinRect.left, 10);
        const struct {
            int y;
            const char* quantity;
        } clicks[] = {{arrows.bottom / 4, "2"}, {arrows.bottom * 3 / 4, "1"}};
        for (const auto& click : clicks) {
            Robot::clickAt(spin, {arrows.right / 2, click.y});
            Robot::pump();
            CString quantity;
            rows[1]->quantityEdit()->GetWindowText(quantity);
            EXPECT_EQ(std::string(quantity), click.quantity);
            Estimate& onIt = *currentEstimate().estimate(false);
            ASSERT_EQ(onIt.root().childCount(), 2);
            EXPECT_EQ(onIt.root().child(1)->child(0)->quantityText(), click.quantity);
        }
    }
    Robot::typeInto(control().m_hWnd, rows[1]->quantityEdit()->controlId(), "3");
    Robot::pump();
    EXPECT_GT(std::filesystem::file_size(shot("aftermarket-part-list.png")), 0u);

    Estimate& estimate = *currentEstimate().estimate(false);
    ASSERT_EQ(estimate.root().childCount(), 2);
    const struct {
        const char* partNumber;
        const char* quantity;
        const char* listPrice;
        const char* price;  // with the sample's markup of other makers' parts, 25 %
    } lines[] = {{"BP-1001", "1", "42.50", "53.13"}, {"N/A", "3", "2.68", "3.35"}};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(lines[i].partNumber);
        EstimateNode* group = estimate.root().child(i);
        EXPECT_EQ(group->description(), "Front Brake Pads");
        ASSERT_EQ(group->childCount(), 1);
        EstimateNode* part = group->child(0);
        EXPECT_EQ(part->partNumber(), lines[i].partNumber);
        EXPECT_EQ(part->quantityText(), lines[i].quantity);
        EXPECT_EQ(part->listPriceText(), lines[i].listPrice);
        EXPECT_EQ(part->dbDescription(), "") << "the catalog's tech note is not the line's";
    }
    // Nothing of the first part's tech note ("Ceramic, with hardware") under its line: neither
    // the printout nor the saved record holds it.
    std::ostringstream record;
    estimate.write(record);
    EXPECT_EQ(record.str().find("Ceramic"), std::string::npos);
    const std::string printout = estimatePrintoutText(estimate, 0);
    EXPECT_NE(printout.find("BP-1001"), std::string::npos) << printout;
    EXPECT_EQ(printout.find("Ceramic"), std::string::npos) << printout;

    // Descriptions (their pages registered as in Kez, else a page-less node lets the car go)
    // and the worksheet keep the car; back in the aftermarket parts the part list shows again
    // with both parts ticked.
    const struct {
        UINT command;
        int feature;
    } others[] = {{ID_FEATURE_DESCRIPTIONS, kDescriptionsFeature},
                  {WorksheetFeature::kNameId, kWorksheetFeature}};
    for (const auto& other : others) {
        SCOPED_TRACE(other.command);
        command(other.command);
        ASSERT_NE(app_->features().currentFeature(), nullptr);
        EXPECT_EQ(app_->features().currentFeature()->type(), other.feature);
        EXPECT_EQ(app_->currentCarId(), 1068);
        EXPECT_EQ(currentEstimate().estimate(false)->root().childCount(), 2);
        HWND box = GetDlgItem(app_->mainWindow()->m_hWnd, IDC_AFT_SUPPLIER);
        EXPECT_TRUE(!box || !IsWindowVisible(box)) << "the supplier box goes with the page";
        if (other.feature == kWorksheetFeature) {
            EXPECT_GT(std::filesystem::file_size(shot("aftermarket-worksheet.png")), 0u);
        }
        command(AftermarketPartsFeature::kNameId);
        EXPECT_EQ(caption(), "Front Brake Pads");
        EXPECT_EQ(app_->currentCarId(), 1068);
        rows = partRows();
        ASSERT_EQ(rows.size(), 2u);
        EXPECT_TRUE(rows[0]->inEstimate() && rows[1]->inEstimate());
    }

    // The worksheet priced the lines: the catalog's prices marked up.
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(estimate.root().child(i)->child(0)->priceText(), lines[i].price)
            << lines[i].partNumber;

    // The part list prints its part lines without the estimate's columns.
    ASSERT_TRUE(feature().page()->canPrint());
    Robot::onModal([](HWND box) { Robot::click(box, IDOK); });
    PrinterManager printer;
    feature().page()->print(&printer, "");
    Robot::onModal({});
    while (printer.processQueue() == 1) {
    }
    std::string text = test::onlyDocumentText(dir_.file("spool"));
    for (const char* expected : {"1995 Jeep Cherokee", "Front Brake Pads", "BP-1001", "42.50", "2.68"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
    EXPECT_EQ(text.find("Qty"), std::string::npos) << text;

    // A read-only estimate refuses the rows' changes with the message of the parts-and-labor
    // rows, and the rows show the estimate as it stands again.
    estimate.info().setReadOnly(true);
    const std::string readOnly = fw::loadResourceString(IDS_PNL_READ_ONLY);
    const struct {
        const char* change;
        std::function<void()> act;
    } changes[] = {
        {"untick Add", [&] { Robot::click(control().m_hWnd, rows[0]->addBox()->controlId()); }},
        {"another quantity",
         [&] { Robot::typeInto(control().m_hWnd, rows[1]->quantityEdit()->controlId(), "5"); }},
    };
    for (const auto& c : changes) {
        SCOPED_TRACE(c.change);
        platform::MessageBoxes::clearLog();
        c.act();
        Robot::pump();
        ASSERT_EQ(platform::MessageBoxes::log().size(), 1u);
        EXPECT_EQ(platform::MessageBoxes::log()[0].text, readOnly);
        EXPECT_EQ(rows[0]->addBox()->SendMessage(BM_GETCHECK), BST_CHECKED);
        CString quantity;
        rows[1]->quantityEdit()->GetWindowText(quantity);
        EXPECT_EQ(std::string(quantity), "3");
        ASSERT_EQ(estimate.root().childCount(), 2);
        EXPECT_EQ(estimate.root().child(1)->child(0)->quantityText(), "3");
    }
    estimate.info().setReadOnly(false);
}

// A catalog failure while a part goes on the estimate (here the catalog cannot say which vehicle
// it is at) is handled as the application's data failures are: no message, the vehicle forgotten
// and Home shown, and nothing on the estimate.
TEST_F(AftermarketInKezTest, ACatalogFailureWhileAddingAPartShowsHomeWithoutTheVehicle)
{
    FailingCatalogClass failing;
    ASSERT_TRUE(failing.registered());
    app_->setCurrentCar(1068, nullptr);
    ASSERT_TRUE(app_->features().showFeature(kAftermarketFeature));
    Robot::pump();
    ASSERT_NE(dynamic_cast<FailingCatalog*>(feature().catalog()), nullptr)
        << "Kez made the catalog by its ProgID";
    for (int step = 0; step < 3; ++step) {
        control().choose(1);
        Robot::pump();
    }
    ASSERT_TRUE(control().listsPartLines());
    std::vector<AftermarketPartsImageControl*> rows = partRows();
    ASSERT_FALSE(rows.empty());

    FailingCatalog::vehicleFailure = E_UNEXPECTED;
    platform::MessageBoxes::clearLog();
    Robot::click(control().m_hWnd, rows[0]->addBox()->controlId());
    Robot::pump();
    FailingCatalog::vehicleFailure = S_OK;
    for (const auto& shown : platform::MessageBoxes::log())
        ADD_FAILURE() << "a message: " << shown.text;
    ASSERT_NE(app_->features().currentFeature(), nullptr);
    EXPECT_EQ(app_->features().currentFeature()->type(), kHomeFeature);
    EXPECT_EQ(app_->currentCarId(), 0);
    Estimate* estimate = currentEstimate().estimate(false);
    EXPECT_TRUE(!estimate || estimate->root().childCount() == 0);
}

// A parts-and-labor row ticked, by a click or from the keyboard, while the data base fails to
// read its node (at once, or going back a feature first as a cancelled disc dialog does): no
// message, the vehicle forgotten and Home shown, the list and its rows gone, and nothing on the
// estimate. While the data base reads, the row goes on the estimate and the list's parent takes
// the focus.
TEST_F(AftermarketInKezTest, ADataFailureWhileAPartsAndLaborRowIsTickedShowsHomeWithoutTheVehicle)
{
    using Failure = VanishingDataBase::Failure;
    const struct {
        const char* name;
        Failure failure;
        bool byKeyboard;
    } cases[] = {
        {"a click, the data base reading", Failure::None, false},
        {"Enter, the data base reading", Failure::None, true},
        {"a click, the read failing", Failure::AtOnce, false},
        {"Enter, the read failing", Failure::AtOnce, true},
        {"a click, the disc dialog cancelled", Failure::AfterGoingBack, false},
        {"Enter, the disc dialog cancelled", Failure::AfterGoingBack, true},
    };
    dir_.write("parts.adb", sample::sampleMainDataBase());
    // Each case reads its nodes afresh; the pages of a case may outlive it.
    std::vector<std::unique_ptr<VanishingDataBase>> dataBases;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        app_->setCurrentCar(1068, nullptr);
        VanishingDataBase& db =
            *dataBases.emplace_back(std::make_unique<VanishingDataBase>(dir_.file("parts.adb")));
        db.setCarId(1068);
        PnlPage* page = showElectricalPartsList(db.rootNode(1));
        ASSERT_NE(page, nullptr);
        ASSERT_NE(page->window(), nullptr);
        GuiView* view = app_->panes().currentView();
        const HWND list = page->window()->m_hWnd;
        const DbNode part = test::firstOfType(*page->partsTree(), PartBlock);
        PnlCtrl* row = page->window()->controlOf(part.id());
        ASSERT_NE(row, nullptr);
        if (c.byKeyboard) {
            view->SetFocus();
            for (int down = 0; down < 5 && row->button()->highlight() == 0; ++down)
                Robot::key(VK_DOWN);
            ASSERT_EQ(row->button()->highlight(), 1) << "the row's box holds the keyboard mark";
        }

        db.failure = c.failure;
        platform::MessageBoxes::clearLog();
        if (c.byKeyboard)
            Robot::key(VK_RETURN);
        else
            Robot::click(list, row->button()->controlId());
        Robot::pump();
        db.failure = Failure::None;
        for (const auto& shown : platform::MessageBoxes::log())
            ADD_FAILURE() << "a message: " << shown.text;
        Estimate* estimate = currentEstimate().estimate(false);
        if (c.failure == Failure::None) {
            ASSERT_TRUE(IsWindow(list));
            EXPECT_EQ(row->button()->SendMessage(BM_GETCHECK), BST_CHECKED);
            EXPECT_TRUE(estimate && estimate->findNode(part.id(), EstimateNode::ById));
            EXPECT_EQ(GetFocus(), view->m_hWnd);
            EXPECT_EQ(app_->currentCarId(), 1068);
        } else {
            EXPECT_FALSE(IsWindow(list)) << "the list stands";
            ASSERT_NE(app_->features().currentFeature(), nullptr);
            EXPECT_EQ(app_->features().currentFeature()->type(), kHomeFeature);
            EXPECT_EQ(app_->currentCarId(), 0);
            EXPECT_TRUE(!estimate || estimate->root().childCount() == 0);
        }
        currentEstimate().discard();
    }
}

// A quantity that is no number from 0 to 99999.99 is refused in both part lists with message
// 33010 in a box with its Help button and help topic, and without an icon.
TEST_F(AftermarketInKezTest, ABadQuantityIsRefusedWithoutAnIconInBothLists)
{
    app_->setCurrentCar(1068, nullptr);
    PnlPage* partsPage = nullptr;
    struct Rows {
        HWND list = nullptr;
        int box = 0;       // the first row's box and entry
        int entry = 0;
        int otherBox = 0;  // the next row's box
    };
    const struct {
        const char* list;
        std::function<void()> show;
        std::function<Rows()> rows;  // made again with every layout
    } lists[] = {
        {"aftermarket part list", [&] { showFirstPartList(); },
         [&] {
             std::vector<AftermarketPartsImageControl*> rows = partRows();
             if (rows.size() < 2)
                 return Rows{};
             return Rows{control().m_hWnd, rows[0]->addBox()->controlId(),
                         rows[0]->quantityEdit()->controlId(), rows[1]->addBox()->controlId()};
         }},
        {"parts-and-labor list",
         [&] {
             partsPage = showElectricalPartsList();
             ASSERT_NE(partsPage, nullptr);
         },
         [&] {
             std::vector<PnlCtrl*> rows;
             for (PnlCtrl* row : partsPage->window()->controls())
                 if (row->quantityEdit())
                     rows.push_back(row);
             if (rows.size() < 2)
                 return Rows{};
             return Rows{partsPage->window()->m_hWnd, rows[0]->button()->controlId(),
                         rows[0]->quantityEdit()->controlId(), rows[1]->button()->controlId()};
         }},
    };
    const std::string badQuantity = fw::loadResourceString(IDS_PNL_BAD_QUANTITY);
    for (const auto& list : lists) {
        SCOPED_TRACE(list.list);
        list.show();
        if (HasFatalFailure())
            return;
        Rows rows = list.rows();
        ASSERT_NE(rows.list, nullptr);
        Robot::click(rows.list, rows.box);
        Robot::pump();
        rows = list.rows();
        platform::MessageBoxes::clearLog();
        Robot::typeInto(rows.list, rows.entry, "abc");
        SetFocus(GetDlgItem(rows.list, rows.otherBox));
        Robot::pump();
        ASSERT_EQ(platform::MessageBoxes::log().size(), 1u);
        const platform::MessageBoxRecord& shown = platform::MessageBoxes::log()[0];
        EXPECT_EQ(shown.text, badQuantity);
        EXPECT_EQ(shown.type & MB_ICONMASK, 0u) << "an icon";
        EXPECT_TRUE(shown.type & MB_HELP);
        EXPECT_EQ(shown.helpId, 33010u);
        // A quantity again, so that the list may be left.
        Robot::typeInto(rows.list, rows.entry, "1");
        SetFocus(GetDlgItem(rows.list, rows.otherBox));
        Robot::pump();
    }
}

// The quantity entries of both part lists show their text in the window font's entry 10, the
// lists' own text, and follow it when the user enlarges that font: each entry as high as the
// font plus 6 and as wide as "8000" in it plus 20, its spin as high as the entry.
TEST_F(AftermarketInKezTest, TheQuantityEntriesGrowWithTheWindowFont)
{
    app_->setCurrentCar(1068, nullptr);
    PnlPage* partsPage = nullptr;
    struct Entry {
        AEdit* edit = nullptr;
        ASpinControl* spin = nullptr;
    };
    const struct {
        const char* page;
        std::function<void()> show;
        std::function<Entry()> firstEntry;  // made again with every layout
    } pages[] = {
        {"aftermarket part list", [&] { showFirstPartList(); },
         [&] {
             std::vector<AftermarketPartsImageControl*> rows = partRows();
             return rows.empty() ? Entry{}
                                 : Entry{rows[0]->quantityEdit(), rows[0]->quantitySpin()};
         }},
        {"parts-and-labor list",
         [&] {
             partsPage = showElectricalPartsList();
             ASSERT_NE(partsPage, nullptr);
         },
         [&] {
             for (PnlCtrl* row : partsPage->window()->controls())
                 if (row->quantityEdit())
                     return Entry{row->quantityEdit(), row->spin()};
             return Entry{};
         }},
    };
    const auto enlargeBy = [&](int points) {
        ASSERT_TRUE(test::enlargeProportionalFont(*app_, points));
        app_->mainWindow()->SendMessageToDescendants(WM_COMMAND, kFontsChangedCommand);
        Robot::pump();
    };
    for (const auto& page : pages) {
        SCOPED_TRACE(page.page);
        page.show();
        if (HasFatalFailure())
            return;
        int heights[2] = {0, 0};
        for (int points : {0, 8}) {
            SCOPED_TRACE(points);
            enlargeBy(points);
            const Entry entry = page.firstEntry();
            ASSERT_NE(entry.edit, nullptr);
            const LOGFONTA listFont = test::proportionalEntry(*app_, 10);
            auto* shown = reinterpret_cast<HFONT>(entry.edit->SendMessage(WM_GETFONT));
            LOGFONTA font{};
            ASSERT_TRUE(shown && GetObjectA(shown, sizeof font, &font)) << "the entry has no font";
            EXPECT_EQ(font.lfHeight, listFont.lfHeight);
            EXPECT_STREQ(font.lfFaceName, listFont.lfFaceName);
            // The entry's size from its own font's measures.
            const auto [metrics, eights] = test::measureText(shown, "8000");
            RECT edit{}, spin{};
            GetWindowRect(entry.edit->m_hWnd, &edit);
            GetWindowRect(entry.spin->m_hWnd, &spin);
            EXPECT_EQ(edit.bottom - edit.top, metrics.tmHeight + 6);
            EXPECT_EQ(edit.right - edit.left, eights.cx + 20);
            EXPECT_EQ(spin.bottom - spin.top, edit.bottom - edit.top);
            heights[points == 0 ? 0 : 1] = edit.bottom - edit.top;
        }
        EXPECT_GT(heights[1], heights[0]);
        enlargeBy(0);
    }
}

// A quantity typed into a part's entry is checked before the page is left for another feature,
// whether or not the entry was left first: one that is no quantity from 0 to 99999.99 shows
// message 33010 (once more when the entry was left), keeps the user on the page and leaves
// nothing of itself on the estimate line; a quantity goes on the line and the page is left.
TEST_F(AftermarketInKezTest, AQuantityTypedIsCheckedBeforeThePageIsLeft)
{
    app_->setCurrentCar(1068, nullptr);
    ASSERT_TRUE(app_->features().showFeature(kAftermarketFeature));
    Robot::pump();
    for (int step = 0; step < 3; ++step) {
        control().choose(1);
        Robot::pump();
    }
    ASSERT_TRUE(control().listsPartLines());
    Robot::click(control().m_hWnd, partRows()[0]->addBox()->controlId());
    Robot::pump();
    Estimate& estimate = *currentEstimate().estimate(false);
    auto lineQuantity = [&]() -> std::string {
        for (int i = 0; i < estimate.root().childCount(); ++i)
            if (EstimateNode* group = estimate.root().child(i);
                group->childCount() == 1 && group->child(0)->partNumber() == "BP-1001")
                return group->child(0)->quantityText();
        return "not on the estimate";
    };
    ASSERT_EQ(lineQuantity(), "1");
    const std::string badQuantity = fw::loadResourceString(IDS_PNL_BAD_QUANTITY);
    const struct {
        const char* typed;
        bool entryLeft;
        int messages;  // 33010
        bool pageLeft;
        const char* line;  // the line's quantity afterwards
    } cases[] = {
        {"3", false, 0, true, "3"},          {"3", true, 0, true, "3"},
        {"100000", false, 1, false, "1"},    {"100000", true, 2, false, "1"},
        {"abc", false, 1, false, "1"},       {"abc", true, 2, false, "1"},
        {"99999.99", false, 0, true, "99999.99"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + (c.entryLeft ? ", the entry left" : ", not checked"));
        // On the part list, the first part's quantity 1 and checked (the entry left).
        if (app_->features().currentFeature()->type() != kAftermarketFeature)
            command(AftermarketPartsFeature::kNameId);
        std::vector<AftermarketPartsImageControl*> rows = partRows();
        ASSERT_EQ(rows.size(), 2u);
        Robot::typeInto(control().m_hWnd, rows[0]->quantityEdit()->controlId(), "1");
        rows[1]->addBox()->SetFocus();
        Robot::pump();
        ASSERT_EQ(lineQuantity(), "1");

        platform::MessageBoxes::clearLog();
        Robot::typeInto(control().m_hWnd, rows[0]->quantityEdit()->controlId(), c.typed);
        if (c.entryLeft) {
            rows[1]->addBox()->SetFocus();
            Robot::pump();
        }
        if (!c.entryLeft) {
            ASSERT_EQ(GetFocus(), rows[0]->quantityEdit()->m_hWnd) << "the entry is left";
        }
        command(WorksheetFeature::kNameId);
        std::vector<std::string> shown;
        for (const auto& box : platform::MessageBoxes::log())
            shown.push_back(box.text);
        EXPECT_EQ(shown,
                  std::vector<std::string>(static_cast<std::size_t>(c.messages), badQuantity));
        EXPECT_EQ(app_->features().currentFeature()->type(),
                  c.pageLeft ? kWorksheetFeature : kAftermarketFeature);
        EXPECT_EQ(lineQuantity(), c.line);
    }
}

// The supplier box in the title bar lists the catalog's suppliers with the current one chosen;
// choosing another makes it current and shows the element again.
TEST_F(AftermarketInKezTest, AnotherSupplierShowsTheElementAgain)
{
    app_->setCurrentCar(1068, nullptr);
    ASSERT_TRUE(app_->features().showFeature(kAftermarketFeature));
    Robot::pump();
    CComboBox* box = control().supplierBox();
    ASSERT_NE(box, nullptr);
    std::vector<std::string> names = feature().configurationNames();
    ASSERT_GE(names.size(), 2u);
    ASSERT_EQ(box->GetCount(), static_cast<int>(names.size()));
    CString shown;
    box->GetLBText(box->GetCurSel(), shown);
    EXPECT_EQ(std::string(shown), feature().activeConfigurationName());
    CRect boxRect, barRect;
    box->GetWindowRect(&boxRect);
    app_->mainFrame()->titleBar().GetWindowRect(&barRect);
    EXPECT_TRUE(barRect.PtInRect(boxRect.TopLeft())) << "the box sits in the title bar";
    EXPECT_GT(std::filesystem::file_size(shot("aftermarket-supplier.png")), 0u);

    int other = box->GetCurSel() == 0 ? 1 : 0;
    box->SetItemData(0, 42);  // a mark that a box made anew does not carry
    box->SetCurSel(other);
    app_->mainWindow()->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_AFT_SUPPLIER, CBN_SELCHANGE),
                                    reinterpret_cast<LPARAM>(box->m_hWnd));
    Robot::pump();
    EXPECT_EQ(feature().activeConfigurationName(), names[static_cast<size_t>(other)]);
    EXPECT_EQ(caption(), "Select a Part Category");
    box = control().supplierBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetItemData(0), 0u) << "the element is shown again";
    EXPECT_EQ(box->GetCurSel(), other);
}

// A car the catalog knows as two vehicles asks which one; the choice goes on to its part
// categories, and Cancel shows nothing.
TEST_F(AftermarketInKezTest, TwoCatalogVehiclesAskWhichOne)
{
    for (bool choose : {false, true}) {
        SCOPED_TRACE(choose);
        std::string dialogShot;
        Robot::onModal([&](HWND box) {
            if (!choose) {
                Robot::click(box, IDCANCEL);
                return;
            }
            dialogShot = dir_.file("aftermarket-mapping.png");
            Robot::screenshot(box, dialogShot);
            ASSERT_TRUE(Robot::chooseListItem(box, IDC_AFT_MAPPING_LIST, 1));
            Robot::click(box, IDOK);
        });
        app_->setCurrentCar(1027, nullptr);
        app_->features().showFeature(kAftermarketFeature);
        Robot::onModal({});
        Robot::pump();
        if (!choose) {
            EXPECT_EQ(feature().page(), nullptr);
            continue;
        }
        ASSERT_NE(feature().page(), nullptr);
        EXPECT_EQ(caption(), "Select a Part Category");
        EXPECT_GT(std::filesystem::file_size(dialogShot), 0u);
    }
}

// A supplier that refuses, or that does not answer within the catalog's deadline (a second on
// this hive), gives the message that the catalog cannot be opened with the text of the failure
// code (the catalog leaves no error object), and the feature shows nothing.
TEST_F(AftermarketInKezTest, TheSuppliersFailuresEndTheWaitWithTheCatalogsMessage)
{
    const char* key = "HKEY_LOCAL_MACHINE\\Software\\QSCommercial\\Pennicor Catalog";
    platform::Registry::writeString(key, "Supplier", "TS");  // as the catalog's first use records
    platform::Registry::writeDword(key, "SupplierTimeout", 1);
    const struct {
        const char* switches;
        HRESULT code;
    } cases[] = {
        {"--status 5", static_cast<HRESULT>(0x92340005)},
        {"--delay 4000", RPC_E_TIMEOUT},
    };
    int run = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.switches);
        // A runtime folder of its own, so the server of the case before is not reached.
        test::ScopedEnvironment runtime("KEZ_COM_RUNTIME_DIR",
                                        dir_.file("com" + std::to_string(++run)));
        const std::string registration =
            sample::shellQuoted(std::string(KEZ_BIN) + "/kezsupplier") + " -RegServer --catalog " +
            sample::shellQuoted(dir_.file(std::string("shop/") + sample::kSupplierCatalogFile)) +
            " " + c.switches + " >/dev/null";
        ASSERT_EQ(std::system(registration.c_str()), 0);
        platform::MessageBoxes::clearLog();
        app_->features().showFeature(kAftermarketFeature);
        Robot::pump();
        EXPECT_EQ(feature().page(), nullptr);
        std::string expected = fw::loadResourceString(IDS_AFT_CANNOT_INITIALIZE);
        expected.replace(expected.find("%s"), 2, platform::com::ComError(c.code).errorMessage());
        ASSERT_EQ(platform::MessageBoxes::log().size(), 1u);
        EXPECT_EQ(platform::MessageBoxes::log()[0].text, expected);
    }
}

}  // namespace
}  // namespace kez
