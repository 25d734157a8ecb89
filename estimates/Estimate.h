#pragma once
// One estimate in memory: its lines, its information, its rate values, its totals and its
// bookkeeping (serial number, saved and modified state, the lock of its file). An estimate
// belongs to one vehicle: adding a line binds an estimate without a vehicle to the current one
// and refuses lines while another vehicle is current.
//
// Saved, an estimate is one file "%08d.KEZ" in the estimates folder, listed in the index
// "DIR.KEZ" and held by a lock file while it is open; every save also writes it in the older
// record format. The file holds one record 32000: record 32006 (information), record 32002
// (rates), record 32001 (the root line with every line nested in it), int 32009 (the serial
// number), end marker.

#include <cstdint>
#include <functional>
#include <istream>
#include <memory>
#include <ostream>
#include <string>

#include "estimates/EstimateInfo.h"
#include "estimates/EstimateNode.h"
#include "estimates/EstimateRateValues.h"
#include "estimates/EstimateTotals.h"

namespace kez {

class DbNodeAttributes;
class EstimateFiles;

class Estimate {
public:
    static constexpr std::int16_t kRecordId = 32000;
    static constexpr std::int16_t kSerialNumberValue = 32009;
    static constexpr int kSaveEvent = 23331;  // reported to the update agent by every save

    // A new estimate: the application first looks for the vehicle file (code 2033 of that look
    // is shown and the estimate is made all the same); rates from the shop's defaults, a new
    // GUID and the folder's time as creation time.
    Estimate();
    // Loads an estimate file of the estimates folder, chosen by its name in the index: takes its
    // lock (refused: lockFailed(), nothing read), reads it, and runs the vehicle dialogs. A file
    // that cannot be opened or does not begin with record 32000 gives an empty estimate and
    // gives its lock up; a damaged record raises DataStreamException, as a name that is no
    // estimate file's raises FileException 2018, and no lock stays behind.
    explicit Estimate(const std::string& fileName);
    // Reads an estimate file as it is: no lock, no dialogs, no settings compared (tools).
    static std::unique_ptr<Estimate> readFile(const std::string& hostPath);
    // Gives up the lock of the estimate's file.
    ~Estimate();
    Estimate(const Estimate&) = delete;
    Estimate& operator=(const Estimate&) = delete;

    EstimateInfo& info() { return info_; }
    const EstimateInfo& info() const { return info_; }
    EstimateRateValues& rates() { return rates_; }
    const EstimateRateValues& rates() const { return rates_; }
    EstimateNode& root() { return *root_; }
    EstimateTotals& totals() { return totals_; }

    // What an estimate of another vehicle than the current one does with a new line.
    enum class OtherVehicle {
        TakeLine,        // takes it all the same
        Refuse,          // refuses it
        RefuseAndShow,   // refuses it after the other-vehicle dialog
    };
    // Whether the information-access charge comes with a new line.
    enum class AccessCharge { None, Add };

    // Whether lines may be added (false only when another vehicle is current and the rule
    // refuses); an estimate without a vehicle takes the current one (ID_ESTIMATE_TOOK_VEHICLE),
    // and the online vehicle id when it has none.
    bool checkVehicle(OtherVehicle rule);

    // Adding lines; each change of the tree marks the estimate modified.
    bool addNode(std::unique_ptr<EstimateNode> line, OtherVehicle rule = OtherVehicle::TakeLine,
                 AccessCharge charge = AccessCharge::None);
    // A line for the data-base node with group lines for its ancestors up to the nearest
    // component, under the line of the first ancestor the estimate already holds.
    bool addDbNode(const DbNodeAttributes& node);
    // Before the existing line, or at the end when that has no place in the tree; false when the
    // vehicle refuses the line.
    bool insertBefore(EstimateNode* existing, std::unique_ptr<EstimateNode> line);
    void addInformationAccessCharge();

    // Removing lines: a group line left empty goes too, and the information-access charge goes
    // when it is the last line.
    void removeNode(EstimateNode* line);
    void dropLoneCharge();
    void removeDbNode(std::int32_t id);
    void removeByCode(const std::string& code, const std::string& number);

    // Searches over the whole tree, the root included.
    EstimateNode* findNode(std::int32_t value, EstimateNode::SearchMode mode);
    EstimateNode* findNodeByCatalogItem(std::int32_t item);
    EstimateNode* findNodeByCode(const std::string& code, const std::string& number);
    EstimateNode* findNodeBySource(std::int32_t source);

    bool hasUnsavedData();
    bool isNewAndEmpty() { return !saved_ && !hasUnsavedData(); }
    bool isSaved() const { return saved_; }
    bool isModified() const { return modified_; }
    static void clearModified(EstimateNode& line);
    bool lockFailed() const { return lockFailed_; }
    // False when the file read ended inside one of its records: what was there was read, the
    // rest of the estimate is missing.
    bool readWhole() const { return readWhole_; }

    std::int32_t serialNumber() const { return serialNumber_; }
    bool hasNewSerialNumber() const { return newSerialFlag_ != 0; }
    void setSerialNumber(std::int32_t number) { serialNumber_ = number; }
    // An estimate without a serial number takes the next one of the estimates folder (saving,
    // and printing the first copy) and counts as changed, so that a save keeps it.
    // FileException 2018 when the number file's lock or file cannot be had: the estimate then
    // keeps no number.
    void takeSerialNumber();

    // Texts of the information for the worksheet and the printout.
    std::string firstSavedDisplay() const { return info_.firstSavedDisplay(); }
    std::string serviceWriter() const { return info_.serviceWriter(); }
    std::string serviceTech() const { return info_.serviceTech(); }
    std::string customerName() const { return info_.customerName(); }
    std::string address() const { return info_.address(); }
    std::string dayPhone() const { return info_.dayPhone(); }
    std::string nightPhone() const { return info_.nightPhone(); }
    std::string vid() const { return info_.vid(); }
    std::string mileage() const { return info_.mileage(); }
    std::string vehicleText() const { return info_.vehicleText(); }
    // Binds an estimate without a vehicle to the current one first.
    std::string yearText();
    std::string makeText() const { return info_.makeText(); }
    std::string modelText() const { return info_.modelText(); }
    std::string engineText() const { return info_.engineText(); }
    std::string cityStateZip() const;

    // Every shown line with its display text (the description indented by five blanks a level)
    // and indent; heading lines with children are left out and their children keep the level.
    using LineVisitor = std::function<void(EstimateNode& line)>;
    void layoutLines(const LineVisitor& visit);
    // Every line with a description, with its level, then once more with no line and level 0.
    using LevelVisitor = std::function<void(EstimateNode* line, int level)>;
    void walkLines(const LevelVisitor& visit);

    // Record 32000; read() starts after its begin marker.
    void write(std::ostream& out) const;
    void read(std::istream& in);

    // Saves: the name dialog (cancelled: false), a serial number when the estimate has none,
    // then, while the folder's lock is held, a file name (a new one for a new name), the file
    // written whole beside the old one and renamed over it, and the index entry; then the
    // older-format export and the lock of the written file. True also when there was nothing to
    // save. A failure to write raises FileException 2018 and leaves the old file and the index
    // as they were.
    bool save();
    // "New From Prev": no serial number, a new identity for the estimate and every line, no
    // name, no save times; the lock is given up (the file name stays, so an unnamed save writes
    // over the file the estimate came from).
    void newFromPrevious();
    // Takes the lock of the estimate file at the host path; shows message #1059 and answers
    // false when another computer holds it.
    bool lock(const std::string& path);

    // The older-format export of the saved estimate ("%08d.EST", "last.est" and the index
    // "estimate.dir"), written under the folder's lock ("ENF.LOC"). A failure ends it: false,
    // with errno of the write that failed (EBUSY when the lock stayed taken; 0 when the
    // estimate has no file number or the index could not be read).
    bool exportOlderFiles(const EstimateFiles& folder);
    // The estimate in the older record format: head, rates and one record per shown line.
    std::string writeOlderEstimate();

private:
    // A file's estimate is read into a root line that asks nothing of the folder until then.
    struct Loaded {};
    explicit Estimate(Loaded);
    void afterRead(const std::string& fileName);
    void bindLoadedVehicle();
    void releaseLock();
    bool anyLineModified();

    EstimateRateValues rates_;
    EstimateInfo info_;
    std::unique_ptr<EstimateNode> root_;
    EstimateTotals totals_;
    bool modified_ = false;
    bool saved_ = false;
    std::int32_t serialNumber_ = 0;
    std::int32_t newSerialFlag_ = 0;
    bool lockFailed_ = false;
    bool readWhole_ = true;
    std::string lockPath_;  // the lock file this estimate holds, empty when none
};

}  // namespace kez
