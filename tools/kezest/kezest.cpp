// kezest FOLDER COMMAND: looks at an estimates folder.
//   list          the index: file names, serial numbers, save times, names, VIDs and locks
//   show FILE     one estimate: information, rates, the line tree and the totals
//   export FILE   writes the estimate in the older format ("%08d.EST", "last.est" and
//                 "estimate.dir"), as a save does
//   jobs          the shop jobs of the folder's "custom.dat" in name order, with their lines and
//                 amounts at the shop's default rates
//   print FILE [--copies N]
//                 prints the estimate's printout on the installation's printer (the settings'
//                 printer or the default printer) and names each PDF it wrote; the file and its
//                 serial number stay as they are
// FILE is a file name of the folder ("00000001.KEZ"). The folder is taken as an installation's
// estimates folder: the settings file beside it, when there is one, gives the shop's defaults.

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "data/DataFolders.h"
#include "data/KezException.h"
#include "estimates/CustomPartStore.h"
#include "estimates/Estimate.h"
#include "estimates/EstimateDirectory.h"
#include "estimates/EstimateFiles.h"
#include "estimates/EstimateLock.h"
#include "estimates/EstimatePrintout.h"
#include "estimates/EstimateTime.h"
#include "html/print/PrinterManager.h"
#include "pages/LayoutContext.h"
#include "platform/gdi/Print.h"
#include "platform/os/Clock.h"
#include "platform/os/MessageBox.h"
#include "platform/os/Paths.h"
#include "settings/ProfileFunctions.h"
#include "tools/PrintedDocuments.h"
#include "tools/ToolArguments.h"

namespace {

using namespace kez;

// Reads an estimates folder and prints or exports what it holds. main() takes the folder above it
// as the installation and sets the data folder and settings before run() picks the command,
// because rates and printer come from them. list() and jobs() show what can be read of a damaged
// file and then return 1, while a single estimate that is cut short is refused before show, export
// or print uses it. The commands that print amounts compute the totals first, and a KezException
// from any command is reported in main() and gives exit code 1.
constexpr const char* kUsage = "usage: kezest FOLDER list\n"
                                "       kezest FOLDER show FILE\n"
                                "       kezest FOLDER export FILE\n"
                                "       kezest FOLDER jobs\n"
                                "       kezest FOLDER print FILE [--copies N]\n";

int usage() { return tools::usageError(kUsage); }

std::string timeText(std::time_t time)
{
    std::tm tm = platform::Clock::localTime(time);
    char text[64];
    // tm_year counts from 1900 and tm_mon from 0, so 124 and 0 give "2024-01".
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d", tm.tm_year + 1900, tm.tm_mon + 1,
                  tm.tm_mday, tm.tm_hour, tm.tm_min);
    return text;
}

// "-", or who holds the estimate's lock file and whether it is left behind.
std::string lockState(const EstimateFiles& folder, const std::string& fileName, std::time_t& now)
{
    // Only names with an estimate number are looked up for a lock; the others get "-" without
    // touching the disk.
    if (!estimateFileNumber(fileName))
        return "-";
    std::string path = lockFilePath(folder.file(fileName));
    // The lock file's modification time stands for the moment the lock was written. No such time
    // means there is no lock file.
    auto written = platform::fileModifiedTime(path);
    if (!written)
        return "-";
    std::string content;
    readFile(path, content, 64);
    // The computer's name is the text up to the first carriage return, or all of it when there is
    // none: "PC1\r\n" gives "PC1". An empty name is shown as "?".
    std::string computer = content.substr(0, content.find('\r'));
    // The folder's time is asked for at the first lock found and kept in the caller's variable, so
    // one listing asks at most once and judges its locks by the same moment. 0 means not asked
    // yet.
    if (now == 0)
        now = folderNow(folder.hostPath());
    return std::string(isStaleLock(now, *written) ? "stale lock of " : "locked by ") +
           (computer.empty() ? "?" : computer) + " since " + timeText(*written);
}

// The estimate files of the folder, by their names.
int countEstimateFiles(const EstimateFiles& folder)
{
    std::error_code error;
    int count = 0;
    // With the error code a folder that can't be opened counts as 0 files instead of raising an
    // exception.
    for (const auto& entry : std::filesystem::directory_iterator(folder.hostPath(), error))
        if (estimateFileNumber(entry.path().filename().string()))
            ++count;
    return count;
}

// The index, and 1 when it is damaged or too large (the entries before the damage, or within
// the bound, are listed).
int list(const EstimateFiles& folder)
{
    // A missing index is just a warning. The count tells the user whether there are estimates that
    // the listing won't show.
    if (!platform::fileExists(folder.file(EstimateFiles::kIndexName)))
        std::fprintf(stderr, "kezest: warning: the folder has no index %s; %d estimate files "
                             "are in it\n",
                     folder.file(EstimateFiles::kIndexName).c_str(), countEstimateFiles(folder));
    EstimateDirectory index(folder);
    index.load();
    std::time_t now = 0;
    std::printf("%-12s  %6s  %-16s  %-24s  %-17s  %s\n", "file", "serial", "saved", "name",
                "VID", "lock");
    for (auto& e : index.entries())
        std::printf("%-12s  %6d  %-16s  %-24s  %-17s  %s\n", e.fileName.c_str(), e.serialNumber,
                    timeText(e.displayTime(folder)).c_str(), e.name.c_str(), e.vid.c_str(),
                    lockState(folder, e.fileName, now).c_str());
    std::printf("%zu estimates\n", index.entries().size());
    // Size is tested before damage, so an index cut off at the bound gets the message about its
    // size.
    if (index.tooLarge()) {
        // The shift by 20 turns bytes into units of 1,048,576: 67,108,864 would be shown as 64.
        std::fprintf(stderr, "kezest: the index %s is larger than the %zu MB the program reads "
                             "of a file; only the estimates listed within them were read\n",
                     folder.file(EstimateFiles::kIndexName).c_str(), kMaxEstimateFileBytes >> 20);
        return 1;
    }
    if (!index.damaged())
        return 0;
    std::fprintf(stderr, "kezest: warning: the index %s is damaged; only the estimates listed "
                         "before the damage could be read\n",
                 folder.file(EstimateFiles::kIndexName).c_str());
    return 1;
}

void printLine(const EstimateNode& line, int depth)
{
    // The texts are indexed by the line's kind, 0 to 6, so their order must follow the kinds of
    // EstimateNode. A kind outside that range is shown as "?".
    static const char* const kKinds[] = {"note", "part", "labor", "parts %", "labor %",
                                         "subtotal %", "item group"};
    int kind = line.kind();
    const char* kindText = kind >= 0 && kind <= 6 ? kKinds[kind] : "?";
    // A heading with lines below it is called a group whatever its kind is; the amounts are still
    // chosen by the kind.
    if (line.heading() != 0 && line.childCount() > 0)
        kindText = "group";
    std::string indent(static_cast<size_t>(depth) * 2, ' ');
    // Stays empty for notes, item groups and unknown kinds. The range test further down relies on
    // the three percent kinds having consecutive values.
    std::string amounts;
    if (kind == EstimateNode::PartKind)
        amounts = line.quantityText() + " x " + line.priceText();
    else if (kind == EstimateNode::LaborKind)
        amounts = line.quantityText() + " x " + line.hoursText() + " h at " + line.rateText();
    else if (kind >= EstimateNode::PartsPercentKind && kind <= EstimateNode::SubtotalPercentKind)
        amounts = line.percentText() + "% (min " + line.minimumText() + ", max " +
                  line.maximumText() + ")";
    // The description column shrinks by the indent, which keeps the columns behind it aligned:
    // depth 3 indents by 6 and leaves 38 of 44. From depth 22 on the width stays at 1.
    std::printf("  %s%-*s  %-10s %-28s %10s\n", indent.c_str(),
                std::max(1, 44 - static_cast<int>(indent.size())), line.description().c_str(),
                kindText, amounts.c_str(), line.totalText().c_str());
    // Children follow their parent directly, one level deeper, so the output keeps the order of
    // the tree.
    for (int i = 0; i < line.childCount(); ++i)
        printLine(*line.child(i), depth + 1);
}

void show(Estimate& estimate)
{
    const EstimateInfo& info = estimate.info();
    std::printf("estimate\t%s (serial %d)\n", info.estimateName().c_str(),
                estimate.serialNumber());
    std::printf("file\t%s, older %s\n", info.fileName().c_str(), info.olderFileName().c_str());
    std::printf("saved\tfirst %s, last %s\n", info.firstSaved().c_str(),
                info.lastSaved().c_str());
    std::printf("customer\t%s, %s, %s\n", info.customerName().c_str(), info.address().c_str(),
                estimate.cityStateZip().c_str());
    std::printf("phone\tday %s, night %s\n", info.dayPhone().c_str(), info.nightPhone().c_str());
    std::printf("vehicle\t%s (car id %d), VID %s, mileage %s\n", info.vehicleText().c_str(),
                info.carId(), info.vid().c_str(), info.mileage().c_str());
    std::printf("service\twriter %s, tech %s, labor rate %c%s\n", info.serviceWriter().c_str(),
                info.serviceTech().c_str(), static_cast<char>(info.rateLetter()),
                info.isTaxable() ? "" : ", not taxable");
    std::printf("rates\n");
    for (int i = 0; i < EstimateRateValues::kCount; ++i)
        std::printf("  %-18s %s\n", EstimateRateValues::keyOf(i).c_str(),
                    estimate.rates().valueText(i).c_str());
    // The computation comes before the lines as well as before the sums, since both print values
    // that depend on it.
    estimate.totals().compute();
    std::printf("lines\n");
    for (int i = 0; i < estimate.root().childCount(); ++i)
        printLine(*estimate.root().child(i), 0);
    // The labels go by the index of the sum. A sum added to EstimateTotals needs its label at the
    // same place here, or the loop below reads past the array.
    static const char* const kSums[] = {"labor",     "parts",       "untaxed",
                                        "labor tax", "parts tax",   "tax total",
                                        "service tax", "subtotal", "total"};
    std::printf("totals\n");
    for (int i = 0; i < EstimateTotals::kSumCount; ++i)
        std::printf("  %-12s %10s\n", kSums[i], estimate.totals().valueText(i).c_str());
}

// The shop jobs; 1 when the file could not be read to its end (the jobs read before are shown).
int jobs(const EstimateFiles& folder)
{
    CustomPartStore store(folder.file(CustomPartStore::kFileName));
    bool jobFailed = false;
    // The callback just notes that a job could not be read, which adds a detail to the message at
    // the end. The returned value decides the exit code.
    CustomPartStore::Load load = store.load([&] { jobFailed = true; });
    // Stored jobs are priced with the rates of the settings, as no estimate is involved whose own
    // rates could be used.
    EstimateRateValues rates = EstimateRateValues::fromSettings();
    for (int i = 0; i < store.count(); ++i) {
        EstimateNode& job = *store.storedEntry(i)->job;
        // The totals object is a temporary: computing works on the job's lines, and printLine()
        // reads the amounts from there.
        EstimateTotals(rates, job, nullptr).compute();
        // The displayed name can be filled although the description is empty, so the empty
        // description is reported separately.
        std::string name = customJobName(job);
        std::printf("%s%s (id %d)\n", name.empty() ? "[unnamed]" : name.c_str(),
                    job.description().empty() ? ", stored without a name" : "", job.id());
        for (int l = 0; l < job.childCount(); ++l)
            printLine(*job.child(l), 0);
    }
    std::printf("%d shop jobs\n", store.count());
    if (load != CustomPartStore::Load::StoppedEarly)
        return 0;
    std::fprintf(stderr, "kezest: %s is damaged%s; only the shop jobs listed could be read\n",
                 store.path().c_str(), jobFailed ? " (a job cannot be read)" : "");
    return 1;
}

// The message boxes the printout raised, as errors on standard error; true when there were none.
bool reportMessages()
{
    for (const auto& box : platform::MessageBoxes::log())
        std::fprintf(stderr, "kezest: %s\n", box.text.c_str());
    return platform::MessageBoxes::log().empty();
}

int print(Estimate& estimate, int copies)
{
    // Nobody is there to answer a box during the printout. reportMessages() reads them from the
    // log afterwards.
    platform::MessageBoxes::setQuiet(true);
    PrinterManager printer;
    if (!printer.canPrint(PrinterManager::kPrintCommand)) {
        std::fprintf(stderr, "kezest: no printer: the settings name none and there is no default printer\n");
        return 1;
    }
    // The spool folder is looked up by the printer's device name. When the printer or its folder
    // isn't found, no document can be named and the command ends with an error.
    auto found = platform::Printers::find(printer.printer()->names().device);
    auto spool = found ? platform::hostPath(found->spoolFolder) : std::nullopt;
    // The folder's contents are noted before the first copy is printed. Documents that appear only
    // in the second look are the ones this run wrote.
    const auto before = spool ? tools::documentsIn(*spool) : std::set<std::string>();
    estimate.totals().compute();
    LayoutContext page = printer.pageInfo();
    const std::string text = estimatePrintoutText(estimate, platform::Clock::now(),
                                                  estimatePrintColumns(page));
    // Each copy is queued as a printout of its own, so --copies 3 makes three calls.
    for (int copy = 0; copy < copies; ++copy)
        printer.printText(text, 0);
    // The queue is worked off here, with the call itself as the loop's work. Looking for documents
    // earlier would miss copies still waiting.
    while (printer.processQueue() == 1) {
    }
    // One message is enough for failure, even when some copies were written; the documents are
    // then not named.
    if (!reportMessages())
        return 1;
    int written = 0;
    for (const std::string& document : spool ? tools::documentsIn(*spool) : std::set<std::string>())
        if (!before.count(document)) {
            std::printf("%s\n", document.c_str());
            ++written;
        }
    if (written == 0) {
        std::fprintf(stderr, "kezest: the printer wrote no document\n");
        return 1;
    }
    return 0;
}

// "--copies N" after the file: 1 to 99; 0 for anything else.
int copiesOf(const std::vector<std::string>& args)
{
    // The arguments start with the command and the file, so two of them mean that no option was
    // given and one copy is printed.
    if (args.size() == 2)
        return 1;
    // At most two characters, all of them digits, keep std::stoi from failing or overflowing. "07"
    // gives 7, while "0" and "00" give 0, which run() answers with the usage text.
    if (args.size() != 4 || args[2] != "--copies" || args[3].empty() || args[3].size() > 2 ||
        args[3].find_first_not_of("0123456789") != std::string::npos)
        return 0;
    return std::stoi(args[3]);
}

int run(const EstimateFiles& folder, const std::vector<std::string>& args)
{
    const std::string& command = args[0];
    if (command == "list" && args.size() == 1)
        return list(folder);
    if (command == "jobs" && args.size() == 1)
        return jobs(folder);
    const int copies = command == "print" && args.size() >= 2 ? copiesOf(args) : 1;
    if (command == "print" ? copies < 1 : ((command != "show" && command != "export") || args.size() != 2))
        return usage();
    const std::string& file = args[1];
    // Both separators are refused, so "old/00000001.KEZ" ends with exit code 2 before a file is
    // opened.
    if (file.find('/') != std::string::npos || file.find('\\') != std::string::npos) {
        std::fprintf(stderr, "kezest: give a file name of the folder: %s\n", file.c_str());
        return 2;
    }
    auto estimate = Estimate::readFile(folder.file(file));
    // An estimate that ends inside a record would be shown, printed or exported with lines
    // missing, so no command goes on with it.
    if (!estimate->readWhole()) {
        std::fprintf(stderr, "kezest: %s is damaged: it ends inside a record\n",
                     folder.file(file).c_str());
        return 1;
    }
    if (command == "show") {
        show(*estimate);
        return 0;
    }
    if (command == "print")
        return print(*estimate, copies);
    if (!estimate->exportOlderFiles(folder)) {
        // The system's reason is added only when errno holds one.
        std::fprintf(stderr, "kezest: %s was not exported%s%s\n", file.c_str(),
                     errno ? ": " : "", errno ? std::strerror(errno) : "");
        return 1;
    }
    std::printf("exported %s as %s\n", file.c_str(), estimate->info().olderFileName().c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    // A returned value is the exit code to end with. The check asks for a folder and a command,
    // and for a folder that doesn't look like an option.
    if (auto exit = tools::checkCommandLine(argc, argv, kUsage, [&] {
            return argc >= 3 && !tools::isOption(argv[1]);
        }))
        return *exit;
    platform::MessageBoxes::setDefaultCaption("kezest");
    std::string folder = argv[1];
    if (!platform::folderExists(folder)) {
        std::fprintf(stderr, "kezest: no folder %s\n", folder.c_str());
        return 1;
    }
    // The path is made absolute first, because a bare relative name such as "Estimates" has no
    // parent part to take.
    std::string installation = platform::folderPart(platform::fullPath(folder));
    setDataBaseFolder(installation);
    const std::string settings = platform::joinPath(installation, "kez.ini");
    if (auto problem = settingsFileProblem(settings)) {
        std::fprintf(stderr, "kezest: %s\n", problem->c_str());
        return 1;
    }
    // Without a settings file beside the folder no profile file is set, and the commands still
    // run.
    if (platform::fileExists(settings))
        setProfileFile(settings);
    try {
        auto host = platform::hostPath(folder);
        // The path given is used as it stands when it has no host form. The arguments are passed
        // from argv[2] on, so args[0] is the command.
        return run(EstimateFiles(host ? *host : folder),
                   std::vector<std::string>(argv + 2, argv + argc));
    } catch (const KezException& e) {
        std::fprintf(stderr, "kezest: %s\n", e.text().c_str());
    }
    return 1;
}
