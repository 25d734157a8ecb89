// A read-only estimate inside Kez over the sample data base takes no change from any of its
// editors: one table of editor and change, each refused with message 33009 (or, on the customer
// tab, by its disabled controls) and the estimate left as it was: its lines, header, rates and
// totals in memory, and its saved file.

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "data/BlockType.h"
#include "estimates/CurrentEstimate.h"
#include "estimates/CustomPartStore.h"
#include "estimates/Estimate.h"
#include "estimates/EstimateFiles.h"
#include "estimates/EstimateHost.h"
#include "estimates/XmlPnlNodeInfo.h"
#include "estimates/aftermarket/AftermarketPartRows.h"
#include "estimates/partslabor/PnlCtrl.h"
#include "estimates/partslabor/PnlPage.h"
#include "estimates/partslabor/PnlWnd.h"
#include "estimates/worksheet/CustomPartsPage.h"
#include "estimates/worksheet/EstimateCustomerDlg.h"
#include "estimates/worksheet/EstimateRatesDialogs.h"
#include "estimates/worksheet/EstimateTable.h"
#include "estimates/worksheet/ShopJobs.h"
#include "estimates/worksheet/Worksheet.h"
#include "estimates/worksheet/WorksheetGridPage.h"
#include "pages/views/ServiceIntervalPage.h"
#include "pages/views/ServiceIntervalWnd.h"
#include "platform/com/Activation.h"
#include "platform/com/Apartment.h"
#include "platform/com/Bstr.h"
#include "platform/com/ComPtr.h"
#include "platform/com/XmlDom.h"
#include "platform/framework/WinApp.h"
#include "platform/gui/Robot.h"
#include "platform/os/MessageBox.h"
#include "resources/kez/EstimateResources.h"
#include "resources/kez/PartsLaborResources.h"
#include "resources/kez/WorksheetResources.h"
#include "shell/features/GuiView.h"
#include "shell/owncontrols/AButton.h"
#include "shell/owncontrols/AEdit.h"
#include "tests/estimates/partslabor/PnlTestSupport.h"
#include "tests/estimates/worksheet/WorksheetInKez.h"
#include "tests/pages/views/KezOverDataBase.h"
#include "tools/sample/SampleShopJobs.h"

namespace kez {
namespace {

using platform::Robot;

// Operates the estimate's editors as a user would, inside a running Kez, and compares the estimate
// before and after each attempt. Helpers open a tab or build a page, then click, type or send the
// command; the snapshots come from contents(), record() and fileBytes(). The first test fills an
// estimate through the editors, marks and saves it, then runs a table of single changes against
// it. The second builds an estimate for each case and checks that bulk commands stop after one
// message. The current estimate, message-box log and script, and modal handler are global, so the
// order of setup, clearing and reading matters.
class ReadOnlyEstimateInKezTest : public test::KezOverDataBase {
protected:
    void SetUp() override
    {
        test::KezOverDataBase::SetUp();
        // A fatal failure in the base SetUp returns only from that function, so it has to be asked
        // for here before the application is used.
        if (HasFatalFailure())
            return;
        platform::MessageBoxes::setQuiet(true);
        ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
        const std::string jobs = CustomPartStore::defaultPath();
        std::filesystem::create_directories(std::filesystem::path(jobs).parent_path());
        // The store decides where its file lies, while dir_ writes by paths below its own folder,
        // so the default path is made relative to it. The sample jobs must be on disk before the
        // shop jobs tab is opened.
        dir_.write(std::filesystem::relative(jobs, dir_.path()).string(),
                   sample::shopJobsFile(sample::sampleShopJobs()));
    }
    void registerMore() override
    {
        registerWorksheet();
        registerPnlPage();
        // The global keeps a pointer to a member of this fixture, so TearDown has to clear it
        // before the fixture goes.
        setEstimateHost(&host_);
    }
    void TearDown() override
    {
        // The estimate goes first, while its host and COM are still there; the global hooks are
        // cleared after it, so none of them reaches into the next test.
        currentEstimate().discard();
        Robot::onModal({});
        platform::MessageBoxes::clearScript();
        setEstimateHost(nullptr);
        setEstimateDialogs(nullptr);
        setReadOnlyEstimateReport(nullptr);
        CoUninitialize();
        platform::MessageBoxes::setQuiet(false);
        test::KezOverDataBase::TearDown();
    }

    // ---- The worksheet ----
    EstimateWks& worksheet()
    {
        app_->features().showFeature(kWorksheetFeature);  // false when shown already
        // Pending messages are handled before the feature's page and control are fetched.
        Robot::pump();
        auto* feature =
            dynamic_cast<WorksheetFeature*>(app_->features().featureOfType(kWorksheetFeature));
        return *feature->page()->control();
    }
    TabPage& tab(int index)
    {
        EstimateWks& control = worksheet();
        // The tab is picked through the control, as by a click, so the page being left goes
        // through its normal change of tab.
        Robot::pickTab(control.m_hWnd, TabControl::kControlId, index);
        Robot::pump();
        return *control.selectedPage();
    }
    WorksheetGridPage& grid()
    {
        // Each call picks the Estimate tab again, so using grid() also leaves whatever tab was
        // shown. The cast to a reference throws if another page is selected.
        return dynamic_cast<WorksheetGridPage&>(tab(EstimateWks::EstimateTab));
    }
    CustomPartsPage& shopJobs()
    {
        return dynamic_cast<CustomPartsPage&>(tab(EstimateWks::ShopJobsTab));
    }
    void typeCell(int column, int row, const std::string& text)
    {
        // As the cases use them, column 0 is the description, 2 the quantity and 3 the price; rows
        // count from 0.
        test::typeCell(grid().grid(), column, row, text);
    }
    void toggleJob(int item, int check)
    {
        CustomPartsPage& page = shopJobs();
        // SetCheck changes the box without telling the page, so the notification that a click
        // would cause is sent by hand. The box must change first, since the page is told of a
        // change already made.
        page.list().SetCheck(item, check);
        page.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_SHOP_JOB_LIST, CLBN_CHKCHANGE),
                         reinterpret_cast<LPARAM>(page.list().m_hWnd));
    }

    // ---- The parts-and-labor page of the electrical component ----
    PnlWnd& partsAndLabor()
    {
        open(1068, 340);
        DbNode component;
        // Walks the children of the root without stopping at a match, so the last one named
        // Electrical counts; with none, component stays empty.
        for (DbNode n = app_->mainRootNode(1).firstChild(); !n.empty(); n = n.sibling(0))
            if (n.qualifiedName() == "Electrical")
                component = n;
        auto* page = new PnlPage(app_->panes().currentView(), &partsFeature_, nullptr);
        page->setNode(component);
        Robot::pump();
        // Remembered for pnlRow, which needs its trees. Each call builds a new page, so a window
        // or row from an earlier call must not be mixed with the new one.
        pnlPage_ = page;
        return *page->window();
    }
    // The first row of the type in the parts list, or in the labor list.
    enum PnlList { Parts, Labor };
    PnlCtrl& pnlRow(PnlWnd& window, PnlList list, int type)
    {
        // The same block type can stand in both lists, so the list picks the tree, and the id of
        // the node found there picks the control in the window. The row must exist: the result is
        // dereferenced unchecked.
        const PnlNode& tree = list == Parts ? *pnlPage_->partsTree() : *pnlPage_->laborTree();
        return *window.controlOf(test::firstOfType(tree, type).id());
    }
    void clickPnl(PnlList list, int type)
    {
        PnlWnd& window = partsAndLabor();
        // A click flips the row. In the first test the same call therefore adds the part during
        // setup and later tries to take it out.
        Robot::click(window.m_hWnd, pnlRow(window, list, type).button()->controlId());
    }

    // ---- The service-interval page of the maintenance schedule ----
    ServiceIntervalWnd& intervals()
    {
        open(1068, 340);
        DbNode node = app_->mainRootNode(2);
        // Goes down one level for each name. The names are compared as prefixes, since rfind at
        // position 0 matches only at the start, so a longer node name still fits.
        for (const char* name :
             {"Maintenance", "Maintenance Schedule", "Maintenance Service", "Scheduled"}) {
            DbNode child = node.firstChild();
            while (!child.empty() && child.name(true).rfind(name, 0) != 0)
                child = child.sibling(0);
            node = child;
        }
        auto* page = new ServiceIntervalPage(app_->panes().currentView(), feature(), nullptr);
        page->setNode(node);
        Robot::pump();
        return *page->window();
    }
    // The components of the rows whose boxes are ticked, in row order.
    static std::string tickedIntervals(ServiceIntervalWnd& window)
    {
        std::string out;
        // Rows without a figure or a box are passed over. The order is that of the page, not of
        // the ticking: Spark Plugs ticked before Brake Linings still gives "Brake Linings; Spark
        // Plugs; ".
        for (const auto& row : window.rows())
            if (row->figure && row->figure->checkBox() &&
                row->figure->checkBox()->SendMessage(BM_GETCHECK) == BST_CHECKED)
                out += row->node.myCompName() + "; ";
        return out;
    }
    void clickInterval(const std::string& component, bool check)
    {
        ServiceIntervalWnd& window = intervals();
        for (const auto& row : window.rows())
            if (row->node.myCompName() == component) {
                // BM_SETCHECK sends no click, so the window is then told with BN_CLICKED under the
                // row's own id, when the box already has its new state.
                row->figure->checkBox()->SendMessage(BM_SETCHECK,
                                                     check ? BST_CHECKED : BST_UNCHECKED);
                window.SendMessage(WM_COMMAND, MAKEWPARAM(row->checkBoxId, BN_CLICKED), 0);
                // Only the first row of that component is clicked; a name that no row has fails
                // the test below instead of passing unnoticed.
                return;
            }
        ADD_FAILURE() << component;
    }

    // ---- An item of an address page, as the page's window reads it ----
    static std::unique_ptr<XmlPnlNodeInfo> pageItem(std::int32_t key)
    {
        using platform::com::ComPtr;
        ComPtr<IXMLDOMDocument> document;
        if (FAILED(CoCreateInstance(CLSID_XmlDomDocument6, nullptr, CLSCTX_INPROC_SERVER,
                                    IXMLDOMDocument::iid, document.outVoid())))
            return nullptr;
        VARIANT_BOOL loaded = VARIANT_FALSE;
        // Number and parent id follow from the key: 501 gives WB-501 under parent 1501, and 502
        // gives WB-502 under 1502, so the two items share no parent.
        document->loadXML(platform::com::Bstr::fromAnsi(
                              "<PART><NUMBER>WB-" + std::to_string(key) +
                              "</NUMBER><PRICE>$12.50</PRICE><PARENT><NAME>Wiper blades</NAME>"
                              "<ID>" + std::to_string(key + 1000) + "</ID></PARENT></PART>")
                              .get(),
                          &loaded);
        ComPtr<IXMLDOMElement> element;
        document->get_documentElement(element.out());
        std::unique_ptr<XmlPnlNodeInfo> item;
        // Starts from the parsed element, so no page element or data island is needed here. If the
        // document cannot be created the result is null, which the callers do not check.
        makeXmlPartItem(element.get(), key, item);
        return item;
    }

    // ---- A part of the aftermarket catalog, as its row reads it ----
    static CatalogPartLine catalogPart(const char* code)
    {
        CatalogPartLine part;
        part.item = EstimateNode::kAftermarketCatalogItem;
        // The lines differ in the catalog code alone. "BRK" names the part put in during setup,
        // for the removal and the quantity, and "OTH" one that is not yet in the estimate.
        part.catalogCode = code;
        part.partNumber = "BP-1001";
        part.catalogName = "Brake pad set";
        // A currency value counts ten-thousandths, so 425000 is 42.50.
        part.price.int64 = 425000;
        return part;
    }

    // What the estimate holds, priced: its header, rates, lines and total, readable.
    static std::string contents(Estimate& estimate)
    {
        // Totals are computed afresh, so a changed price, quantity or rate also shows in the last
        // line of the text and not a stale sum.
        estimate.totals().compute();
        const EstimateInfo& info = estimate.info();
        std::string out = info.customerName() + "|" + info.state() + "|" +
                          static_cast<char>(info.rateLetter()) + "|" +
                          std::to_string(info.isTaxable()) + "\n";
        for (int i = 0; i < EstimateRateValues::kCount; ++i)
            out += estimate.rates().valueText(i) + " ";
        out += "\n";
        estimate.walkLines([&](EstimateNode* line, int level) {
            // The walk can pass a null line, which is left out. The indent is the line's level, so
            // a line that moved to another parent shows up as well as one whose text changed.
            if (line)
                out += std::string(static_cast<std::size_t>(level), ' ') + line->description() +
                       "|" + line->quantityText() + "|" + line->priceText() + "\n";
        });
        return out + "total " + estimate.totals().valueText(EstimateTotals::Total);
    }
    // The estimate as its file holds it.
    static std::string record(const Estimate& estimate)
    {
        // Written to memory, so the record can be compared without touching the saved file. It
        // also catches changes in stored data that contents() does not print.
        std::ostringstream out;
        estimate.write(out);
        return out.str();
    }
    static std::string fileBytes(const std::string& path)
    {
        // Binary, so that the comparison is of the exact bytes, with no line-end translation.
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    test::QuietEstimateHost host_;
    test::PnlTestFeature partsFeature_;
    // Set by partsAndLabor() and null until then, so pnlRow may be called only after it.
    PnlPage* pnlPage_ = nullptr;
};

// The cases run in table order on one and the same estimate. That works only because each change
// is refused: one that got through would also fail the cases after it.
TEST_F(ReadOnlyEstimateInKezTest, EveryEditorRefusesEveryChange)
{
    // An estimate with a line from each editor, made through the editors themselves.
    clickInterval("Spark Plugs", true);
    clickPnl(Parts, PartBlock);
    clickPnl(Parts, LaborBlock);
    ASSERT_TRUE(pageItem(501)->addToEstimate(true));
    Estimate& estimate = *currentEstimate().estimate(false);
    ASSERT_EQ(addCatalogPart(estimate, catalogPart("BRK"), "Brake Pads"), PartEdit::Done);
    // Job 1 is ticked here, so that the table has a kit to untick, while job 0 stays free for the
    // attempt to tick one.
    toggleJob(1, 1);
    // The last row is the empty one for new lines. Once an item is chosen there it becomes a line
    // and a new empty row follows, so this index keeps naming the brake pads line.
    const int partRow = grid().grid().rowCount() - 1;
    test::chooseItem(grid().grid(), partRow, kPartItem);
    typeCell(0, partRow, "Brake pads");
    typeCell(3, partRow, "45.50");
    ASSERT_EQ(grid().grid().lineAt(partRow)->description(), "Brake pads");
    estimate.info().setState("ma");  // as loaded; the customer tab would write "MA"

    // Marked read-only and saved: the file holds the mark.
    estimate.info().setReadOnly(true);
    // Saving asks for a name in a modal dialog, which holds up the caller until it closes, so its
    // answer must be in place before save() is called.
    Robot::onModal([](HWND dialog) {
        Robot::typeInto(dialog, IDC_NAME_NAME, "Read-only brakes");
        Robot::click(dialog, IDOK);
    });
    ASSERT_TRUE(estimate.save());
    // Without this the handler would also answer the dialogs opened by the cases below.
    Robot::onModal({});
    // Asked for after the save, in which the estimate was given its name.
    const std::string file = EstimateFiles::current().file(estimate.info().fileName());
    const std::string saved = fileBytes(file);
    auto stored = Estimate::readFile(file);
    ASSERT_NE(stored, nullptr);
    ASSERT_TRUE(stored->info().isReadOnly());
    // Guards the setup: with lines missing, many of the refusals below would have nothing to
    // protect.
    ASSERT_GE(estimate.root().childCount(), 6);
    // Both snapshots are taken after the mark and the save, so they hold the exact state that each
    // case must leave behind.
    const std::string held = contents(estimate);
    const std::string heldRecord = record(estimate);

    enum Refusal { Message33009, DisabledControls };
    const struct {
        const char* editor;
        const char* change;
        Refusal refusal;
        // The actions capture by reference and run only in the loop below, so partRow and estimate
        // must outlive the table.
        std::function<void()> act;
    } cases[] = {
        {"estimate grid", "a description typed", Message33009,
         [&] { typeCell(0, partRow, "Front pads"); }},
        {"estimate grid", "a quantity typed", Message33009, [&] { typeCell(2, partRow, "4"); }},
        {"estimate grid", "a price typed", Message33009, [&] { typeCell(3, partRow, "9.99"); }},
        {"estimate grid", "a line typed in the new row", Message33009,
         [&] { typeCell(0, grid().grid().rowCount() - 1, "Wipers"); }},
        {"estimate grid", "Add Item", Message33009,
         [&] {
             // A disabled button cannot be clicked, so the handler is called directly. This checks
             // both guards: the disabled button and the refusal behind it.
             EXPECT_FALSE(grid().GetDlgItem(IDC_ESTIMATE_ADD)->IsWindowEnabled());
             grid().OnAddItem();
         }},
        {"estimate grid", "Remove Item", Message33009,
         [&] {
             // Remove Item works on the current row, so the brake pads line is made current first.
             grid().grid().setCurrentCell(0, 0, partRow);
             EXPECT_FALSE(grid().GetDlgItem(IDC_ESTIMATE_REMOVE)->IsWindowEnabled());
             grid().OnRemoveItem();
         }},
        {"customer tab", "the name and the state typed", DisabledControls,
         [&] {
             TabPage& customer = tab(EstimateWks::CustomerTab);
             EXPECT_FALSE(customer.GetDlgItem(IDC_CUSTOMER_NAME)->IsWindowEnabled());
             Robot::typeInto(customer.m_hWnd, IDC_CUSTOMER_NAME, "Ann Smith");
             // Leaving the tab is when its fields would be written back. The state was set to "ma"
             // for this: a write would turn it into "MA" and show in the contents, even if the
             // typed name was ignored.
             tab(EstimateWks::EstimateTab);
         }},
        {"rates dialog", "labor rate 1 changed", Message33009,
         [&] {
             TabPage& setup = tab(EstimateWks::SetupTab);
             // The rate is put straight into the dialog's field, and OK then tries to take it
             // over. The handler is installed before the click because the dialog is modal.
             Robot::onModal([](HWND dialog) {
                 SetDlgItemTextA(dialog, IDC_RATES_LABOR_RATE_1, "100");
                 Robot::click(dialog, IDOK);
             });
             Robot::click(setup.m_hWnd, IDC_SETUP_RATES);
             Robot::onModal({});
         }},
        {"shop jobs tab", "a job ticked", Message33009, [&] { toggleJob(0, 1); }},
        {"shop jobs tab", "the kit unticked", Message33009, [&] { toggleJob(1, 0); }},
        {"shop jobs tab", "a new job", Message33009,
         [&] {
             CustomPartsPage& page = shopJobs();
             // The new job's dialog is answered by a helper; the handler is removed again
             // afterwards so that it meets no later dialog.
             Robot::onModal(test::answerNewShopJob);
             page.OnNew();
             Robot::onModal({});
         }},
        {"parts and labor", "a row ticked", Message33009, [&] { clickPnl(Labor, PartBlock); }},
        {"parts and labor", "a row unticked", Message33009, [&] { clickPnl(Parts, PartBlock); }},
        {"parts and labor", "a quantity typed", Message33009,
         [&] {
             // The window comes first, since pnlRow reads the trees of the page that this call has
             // just built.
             PnlWnd& window = partsAndLabor();
             PnlCtrl& labor = pnlRow(window, Parts, LaborBlock);
             Robot::typeInto(window.m_hWnd, labor.quantityEdit()->controlId(), "7");
         }},
        {"service intervals", "a row ticked, OK", Message33009,
         [&] {
             // Queues the OK that closes the message box expected from the refused tick.
             platform::MessageBoxes::script({IDOK});
             clickInterval("Brake Linings", true);
         }},
        {"service intervals", "a row unticked", Message33009,
         [&] { clickInterval("Spark Plugs", false); }},
        {"service intervals", "Select All, OK", Message33009,
         [&] {
             intervals();
             // Far more answers than the one box expected. Should the command go on past the first
             // refusal, the extra boxes are answered and logged, and the comparison of the log
             // shows them.
             platform::MessageBoxes::script(std::vector<int>(20, IDOK));
             // Sent to the main frame, as a menu command would be, so intervals() must have put
             // its page into the current view before.
             app_->mainFrame()->SendMessage(WM_COMMAND, ServiceIntervalWnd::kSelectAllCommand);
             platform::MessageBoxes::clearScript();
         }},
        {"service intervals", "Clear All", Message33009,
         [&] {
             intervals();
             app_->mainFrame()->SendMessage(WM_COMMAND, ServiceIntervalWnd::kClearAllCommand);
         }},
        {"address page item", "added", Message33009, [&] { pageItem(502)->addToEstimate(true); }},
        {"address page item", "removed", Message33009,
         [&] { pageItem(501)->removeFromEstimate(); }},
        {"address page item", "a quantity", Message33009, [&] { pageItem(501)->setQuantity("3"); }},
        {"aftermarket row", "added", Message33009,
         [&] { addCatalogPart(estimate, catalogPart("OTH"), "Brake Pads"); }},
        {"aftermarket row", "removed", Message33009,
         [&] { removeCatalogPart(estimate, catalogPart("BRK")); }},
        {"aftermarket row", "a quantity", Message33009,
         [&] { setCatalogPartQuantity(estimate, catalogPart("BRK"), "3"); }},
    };
    // Text, help id and one line break make up the whole expected log, so a second box fails a
    // case just as a wrong text does.
    const std::string readOnlyMessage = fw::loadResourceString(IDS_PNL_READ_ONLY) + " (help " +
                                        std::to_string(IDH_PNL_READ_ONLY) + ")\n";
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.editor) + ": " + c.change);
        // Cleared for each case, because the whole log is compared, and the setup or the case
        // before may have left boxes in it.
        platform::MessageBoxes::clearLog();
        c.act();
        // Handles messages still queued by the action, so a late box or change counts for this
        // case and not for the next.
        Robot::pump();
        std::string shown;
        for (const auto& box : platform::MessageBoxes::log())
            shown += box.text + " (help " + std::to_string(box.helpId) + ")\n";
        // The customer tab must refuse without a word: its controls are disabled, so the log has
        // to stay empty.
        EXPECT_EQ(shown, c.refusal == Message33009 ? readOnlyMessage : "");
        // Compares addresses: a refusal must not swap in another estimate. It is fatal because the
        // reference used below would then no longer be the current estimate.
        ASSERT_EQ(currentEstimate().estimate(false), &estimate);
        EXPECT_EQ(contents(estimate), held);
        // Compared inside EXPECT_TRUE, so that a failure prints the short message and not two
        // whole records.
        EXPECT_TRUE(record(estimate) == heldRecord) << "the estimate's record changed";
        // A refused change must not mark the estimate as changed either.
        EXPECT_FALSE(estimate.hasUnsavedData());
        EXPECT_EQ(fileBytes(file), saved);
    }
}

// The editors that change several rows or lines at once, on a read-only estimate: the first
// refusal ends the command, with one message 33009; every box stays as the estimate stands and
// the estimate as it was. Each case with one row (or line) and with two or more.
TEST_F(ReadOnlyEstimateInKezTest, BulkCommandsStopAtTheFirstRefusal)
{
    const std::string readOnlyMessage = fw::loadResourceString(IDS_PNL_READ_ONLY);
    ServiceIntervalWnd* shownIntervals = nullptr;
    // Builds the page, sends the command and reads the boxes of that same window. A page built
    // afterwards would take its ticks from the estimate and hide a box left wrong by the refusal.
    auto sendToIntervals = [&](UINT command) {
        shownIntervals = &intervals();
        platform::MessageBoxes::script(std::vector<int>(20, IDOK));
        app_->mainFrame()->SendMessage(WM_COMMAND, command);
        platform::MessageBoxes::clearScript();
        return tickedIntervals(*shownIntervals);
    };
    // Gives one digit for each job after the attempt. With job 1 in the estimate, a refused untick
    // must read "010": the box is ticked again.
    auto toggleJobAt = [&](int item, int check) {
        toggleJob(item, check);
        std::string ticks;
        for (int i = 0; i < shopJobs().list().GetCount(); ++i)
            ticks += std::to_string(shopJobs().list().GetCheck(i));
        return ticks;
    };
    auto removeRowOf = [&](const char* description) {
        EstimateTable& table = grid().grid();
        const int rows = table.rowCount();
        // Stops before the last row, which is the empty one for new lines.
        for (int row = 0; row + 1 < rows; ++row)
            if (table.lineAt(row)->description() == description) {
                table.setCurrentCell(0, 0, row);
                grid().OnRemoveItem();
                // The rows are counted before and after, so a kit that lost only some of its lines
                // also reads "fewer rows".
                return std::string(table.rowCount() == rows ? "its rows" : "fewer rows");
            }
        // Matches none of the expected texts, so a missing line fails the case and says which one.
        return std::string("no row ") + description;
    };
    // The sample's jobs in the list: the one-line oil change, the three-line brake job.
    constexpr int kOilJob = 0, kBrakeJob = 1;
    const struct {
        const char* name;
        // These ticks and jobs are applied while the estimate is still writable; the act alone
        // meets the read-only mark.
        std::vector<std::string> ticked;  // service intervals ticked before
        std::vector<int> jobs;            // shop jobs ticked before
        std::function<std::string()> act;  // what the editor shows afterwards
        const char* shows;
    } cases[] = {
        {"Clear All, one row ticked", {"Spark Plugs"}, {},
         [&] { return sendToIntervals(ServiceIntervalWnd::kClearAllCommand); }, "Spark Plugs; "},
        {"Clear All, two rows ticked", {"Spark Plugs", "Brake Linings"}, {},
         [&] { return sendToIntervals(ServiceIntervalWnd::kClearAllCommand); },
         "Brake Linings; Spark Plugs; "},
        {"Select All, one row ticked", {"Spark Plugs"}, {},
         [&] { return sendToIntervals(ServiceIntervalWnd::kSelectAllCommand); }, "Spark Plugs; "},
        {"Select All, two rows ticked", {"Spark Plugs", "Brake Linings"}, {},
         [&] { return sendToIntervals(ServiceIntervalWnd::kSelectAllCommand); },
         "Brake Linings; Spark Plugs; "},
        {"a one-line shop job ticked", {}, {}, [&] { return toggleJobAt(kOilJob, 1); }, "000"},
        {"a three-line shop job ticked", {}, {}, [&] { return toggleJobAt(kBrakeJob, 1); }, "000"},
        {"a one-line shop job unticked", {}, {kOilJob}, [&] { return toggleJobAt(kOilJob, 0); },
         "100"},
        {"a three-line shop job unticked", {}, {kBrakeJob},
         [&] { return toggleJobAt(kBrakeJob, 0); }, "010"},
        {"Remove Item of a one-line job", {}, {kOilJob},
         [&] { return removeRowOf("Oil change, up to 5 quarts"); }, "its rows"},
        {"Remove Item of a three-line job", {}, {kBrakeJob},
         [&] { return removeRowOf("Brake job, front"); }, "its rows"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new estimate, bound to the car as the worksheet shows it, its jobs' list rebuilt.
        currentEstimate().discard();
        tab(EstimateWks::EstimateTab);
        shopJobs();
        for (const std::string& component : c.ticked)
            clickInterval(component, true);
        for (int job : c.jobs)
            toggleJob(job, 1);
        // The cases that tick a shop job prepare no lines, so an estimate may still have to be
        // created here.
        Estimate& estimate = *currentEstimate().estimate(true);
        // Marked only now, after the case's own lines are in, as the mark would have refused them.
        estimate.info().setReadOnly(true);
        const std::string held = contents(estimate);
        const std::string heldRecord = record(estimate);
        // Emptied after the preparation, so the log holds nothing but what the command shows.
        platform::MessageBoxes::clearLog();
        // For Select All with one row ticked the text stays "Spark Plugs; ": the tick that was
        // refused is taken back and no further row is tried.
        EXPECT_EQ(c.act(), c.shows);
        Robot::pump();
        std::vector<std::string> shown;
        for (const auto& box : platform::MessageBoxes::log())
            shown.push_back(box.text);
        // Exactly one entry: an empty log means that nothing was refused, two that the command
        // went on after the refusal.
        EXPECT_EQ(shown, std::vector<std::string>{readOnlyMessage});
        ASSERT_EQ(currentEstimate().estimate(false), &estimate);
        EXPECT_EQ(contents(estimate), held);
        EXPECT_TRUE(record(estimate) == heldRecord) << "the estimate's record changed";
        // Lifts the mark, so that the estimate is writable again when the next case or TearDown
        // discards it.
        estimate.info().setReadOnly(false);
    }
}

}  // namespace
}  // namespace kez
