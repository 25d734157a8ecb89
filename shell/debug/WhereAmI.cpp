/*
 * Collects where the user is in the program and shows, saves and prints it. OnInitDialog gathers
 * the disc, vehicle, version and path into facts_, and the list box, the customer-service file and
 * the printed report are all made from that one snapshot. The path starts from a node supplied by
 * a registered source function, is read upwards to the root, and is then turned round beneath the
 * feature's title. The formatting functions take plain values, so they need neither the dialog nor
 * an open data base.
 */
#include "shell/debug/WhereAmI.h"

#include "data/CurrentVehicle.h"
#include "data/DbNode.h"
#include "data/KezDb.h"
#include "data/KezDbConnection.h"
#include "data/KezException.h"
#include "html/print/PrinterManager.h"
#include "platform/framework/WinApp.h"
#include "platform/gui/Controls.h"
#include "platform/os/AtomicFile.h"
#include "platform/os/Clock.h"
#include "platform/os/Paths.h"
#include "resources/kez/ShellToolResources.h"
#include "shell/services/AppServices.h"
#include "shell/services/FeatureStack.h"
#include "shell/services/OpenData.h"
#include "shell/services/ProgramSession.h"
#include "shell/debug/DebugDialogs.h"
#include "shell/features/Feature.h"
#include "settings/ProfileFunctions.h"

namespace kez {

namespace {

// Features that show no data-base node: Home, the worksheet, aftermarket parts, the partner page.
constexpr int kPlainFeatures[] = {0, 1, 6, 9, 10};
constexpr char kMarkup = '\x9B';

std::function<std::shared_ptr<DbNode>(Feature&)>& featureNodeSource()
{
    // A static inside the function is built on first use, so a source can be registered during
    // start-up whatever order the program's other statics are built in.
    static std::function<std::shared_ptr<DbNode>(Feature&)> source;
    return source;
}

std::string formatTime(const char* format, std::time_t t)
{
    std::tm tm = platform::Clock::localTime(t);
    char text[64] = {};
    std::strftime(text, sizeof text, format, &tm);
    return text;
}

// The steps from a node up to its root.
std::vector<WhereAmIStep> stepsUp(const DbNode& node)
{
    std::vector<WhereAmIStep> steps;
    try {
        for (DbNode n = node; !n.empty(); n = n.parent()) {
            WhereAmIStep step;
            step.type = n.type();
            step.text = n.name(true);
            if (step.type == 0) {
                step.compId = n.compId();
            } else if (step.type == 2) {
                // A type 2 node is named through its parent only when that parent is of type 0;
                // otherwise it keeps the qualified name taken above.
                DbNode parent = n.parent();
                if (!parent.empty() && parent.type() == 0)
                    step.text = n.kezDb().itName(n.IT_ID(), &parent);
            }
            // Added last, so a step whose reading throws is left out whole, and the steps below it
            // are still returned.
            steps.push_back(step);
        }
    } catch (const KezException&) {
        // The path ends where the data base cannot be read further.
    }
    return steps;
}

}  // namespace

void setFeatureNodeSource(std::function<std::shared_ptr<DbNode>(Feature&)> source)
{
    featureNodeSource() = std::move(source);
}

std::vector<WhereAmIEntry> whereAmIPath(const std::string& featureTitle, int featureType,
                                        const std::vector<WhereAmIStep>& upwards)
{
    std::vector<WhereAmIEntry> path{{featureTitle, 0}};
    if (std::find(std::begin(kPlainFeatures), std::end(kPlainFeatures), featureType) !=
        std::end(kPlainFeatures))
        return path;
    std::string previous;
    for (const WhereAmIStep& step : upwards) {
        // Inserting right after the title reverses the order: steps C, B, A become title, A, B, C.
        // In a run of equal texts only the lowest step stays, with its own value. A first step
        // with empty text equals the initial previous and is left out too.
        if (step.text != previous)
            path.insert(path.begin() + 1, {step.text, step.type == 0 ? step.compId : 0});
        previous = step.text;
    }
    return path;
}

std::vector<WhereAmIEntry> whereAmIPathOf(Feature& feature)
{
    std::vector<WhereAmIStep> steps;
    // With no source registered, or no node for this feature, the steps stay empty and the path is
    // the title alone.
    if (featureNodeSource())
        if (std::shared_ptr<DbNode> node = featureNodeSource()(feature))
            steps = stepsUp(*node);
    return whereAmIPath(feature.title(), feature.type(), steps);
}

std::vector<std::string> whereAmIListLines(const std::vector<WhereAmIEntry>& path)
{
    std::vector<std::string> lines;
    for (size_t i = 0; i < path.size(); ++i) {
        std::string text = path[i].text;
        size_t lf = text.find('\n');
        // "Front\nLeft" is listed as "Front/Left". A line feed at the very start is not replaced,
        // and later ones stay. Only the copy for the list changes, so the file and the report get
        // the text as it was.
        if (lf != std::string::npos && lf > 0)
            text[lf] = '/';
        lines.push_back(std::string(2 * i, ' ') + text);
    }
    return lines;
}

std::string whereAmIFileText(const WhereAmIFacts& f)
{
    std::string text = f.disc + "|" + f.version + "\n";
    text += std::to_string(f.car.carId) + "|" + f.car.yearText + "|" + f.car.make + "|" +
            f.car.model + "|" + f.car.engine + "\n";
    // The path is one line of text and value pairs, such as "Title|0|Brakes|7", with no line feed
    // after it.
    for (size_t i = 0; i < f.path.size(); ++i) {
        if (i > 0)
            text += "|";
        text += f.path[i].text + "|" + std::to_string(f.path[i].value);
    }
    return text;
}

std::string whereAmIReport(const WhereAmIFacts& f, std::time_t now)
{
    std::string r = "  ";
    // The std::string must come first: a char plus a literal would move the literal's pointer
    // instead of joining the two.
    r += std::string(1, kMarkup) + " 1m" + kMarkup + " 16C" + "Where Am I?\n\n";
    r += std::string(1, kMarkup) + " 0m" + kMarkup + " 12C";
    r += "  Date: " + formatTime("%B %d, %Y", now) + "\n\n";
    r += "  Time: " + formatTime("%I:%M %p", now) + "\n\n";
    r += "  Disc ID: " + f.discId + "\n\n";
    r += "  Disc: " + f.disc + "\n\n";
    r += "  Vehicle: " + f.vehicle + "\n\n";
    r += "  Version: " + f.version + "\n\n";
    for (size_t i = 0; i < f.path.size(); ++i)
        r += "  " + std::string(2 * i, ' ') + f.path[i].text + "\n";
    return r;
}

bool writeWhereAmIFile(const std::string& path, const std::string& text)
{
    std::optional<std::string> host = platform::hostPath(path);
    if (!host)
        return false;
    platform::AtomicFile file(*host);
    // Commit runs only after a complete write, so a failed write never replaces the old report.
    return file.write(text) && file.commit();
}

BEGIN_MESSAGE_MAP(WhereAmI, CDialog)
    ON_BN_CLICKED(kWherePrint, OnPrint)
END_MESSAGE_MAP()

BOOL WhereAmI::OnInitDialog()
{
    CDialog::OnInitDialog();
    ProgramSession* session = programSession();
    PrinterManager* printer = session ? session->printer() : nullptr;
    if (CWnd* print = GetDlgItem(kWherePrint))
        print->EnableWindow(printer && printer->canPrint(PrinterManager::kPrintCommand));

    // Cleared first, so that opening the same dialog object again shows nothing left from the last
    // time.
    facts_ = WhereAmIFacts{};
    OpenData* data = openData();
    // The cast gives null when there is no data, no current data base or another kind of
    // connection; disc and discId then stay empty.
    if (auto* db = dynamic_cast<KezDbConnection*>(data ? data->currentDb() : nullptr)) {
        facts_.disc = db->discName();
        facts_.discId = db->devicePath();
    }
    if (data && data->currentVehicle())
        facts_.car = data->currentVehicle()->copyCar();
    facts_.vehicle = facts_.car.description;
    if (session)
        facts_.version = session->version();
    FeatureStack* features = featureStack();
    if (Feature* feature = features ? features->currentFeature() : nullptr)
        facts_.path = whereAmIPathOf(*feature);

    for (const std::string& line : whereAmIListLines(facts_.path))
        SendDlgItemMessage(kWherePath, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));

    // The file is written only when the option is 1, as the second operand is not evaluated
    // otherwise. A failed write brings a warning, and the dialog still opens.
    if (getProfileInt("Options", "CustomerService", 0) == 1 &&
        !writeWhereAmIFile(kWhereAmIFile, whereAmIFileText(facts_)))
        AfxMessageBox(IDS_WHERE_AM_I_NOT_WRITTEN, MB_ICONWARNING);

    SetDlgItemText(kWhereDisc, facts_.disc.c_str());
    SetDlgItemText(kWhereVehicle, facts_.vehicle.c_str());
    SetDlgItemText(kWhereVersion, facts_.version.c_str());
    return TRUE;
}

void WhereAmI::OnPrint()
{
    std::string title = vehicleTitleLine();
    // The facts are those gathered when the dialog opened, while the date and time are those of
    // printing. Escape is false because the report's own markup has to take effect.
    printPlainText(whereAmIReport(facts_, platform::Clock::now()), false, &title);
    OnOK();
}

}  // namespace kez
