#pragma once
// Where Am I (dialog 147, command 1212): the data disc, the vehicle, the version and the way
// from the current feature down to the node it shows; it prints a report and, for customer
// support ("Options"/"CustomerService" = 1), writes "c:\WhereAmI.txt" whole (a temporary file
// renamed over the old report, so a failure leaves no half report).

#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "data/Car.h"
#include "platform/framework/Dialog.h"
#include "resources/kez/ShellToolResources.h"

namespace kez {

class DbNode;
class Feature;

inline constexpr UINT kWhereAmIDialog = 147;
inline constexpr int kWhereDisc = IDC_WHERE_DISC;
inline constexpr int kWhereVehicle = IDC_WHERE_VEHICLE;
inline constexpr int kWhereVersion = IDC_WHERE_VERSION;
inline constexpr int kWherePrint = IDC_WHERE_PRINT;
inline constexpr int kWherePath = IDC_WHERE_PATH;
inline constexpr char kWhereAmIFile[] = "c:\\WhereAmI.txt";

struct WhereAmIEntry {
    std::string text;
    std::int32_t value = 0;
    bool operator==(const WhereAmIEntry&) const = default;
};

// One node on the way from the shown node up to its root: its text (its qualified name, or the
// information type's row name under a component), its type and, for a component, its id.
struct WhereAmIStep {
    std::string text;
    int type = 0;
    std::int32_t compId = 0;
};

struct WhereAmIFacts {
    std::string discId;
    std::string disc;
    std::string vehicle;
    std::string version;
    Car car;
    std::vector<WhereAmIEntry> path;
};

// The feature's title, then the steps from the root down (features that show no data-base node
// add nothing); a step whose text repeats the one below it is left out.
std::vector<WhereAmIEntry> whereAmIPath(const std::string& featureTitle, int featureType,
                                        const std::vector<WhereAmIStep>& upwards);
// The way Where Am I shows for the feature: its title, then its node's steps from the root down.
std::vector<WhereAmIEntry> whereAmIPathOf(Feature& feature);
// The list box's lines: indented two blanks a level, the first line feed shown as "/".
std::vector<std::string> whereAmIListLines(const std::vector<WhereAmIEntry>& path);
// The customer-service file's three lines.
std::string whereAmIFileText(const WhereAmIFacts& facts);
// The printed report in the article markup.
std::string whereAmIReport(const WhereAmIFacts& facts, std::time_t now);
// Writes the report file whole; false (nothing changed) when it cannot be written.
bool writeWhereAmIFile(const std::string& path, const std::string& text);

// The node a feature shows, for features that show data-base nodes (the data-base feature
// registers it); none: the path ends with the feature's title.
void setFeatureNodeSource(std::function<std::shared_ptr<DbNode>(Feature&)> source);

class WhereAmI : public CDialog {
public:
    explicit WhereAmI(CWnd* parent = nullptr) : CDialog(kWhereAmIDialog, parent) {}
    BOOL OnInitDialog() override;
    const WhereAmIFacts& facts() const { return facts_; }

protected:
    void OnPrint();
    DECLARE_MESSAGE_MAP()

private:
    WhereAmIFacts facts_;
};

}  // namespace kez
