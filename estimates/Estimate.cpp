/*
 * Builds a new estimate and maintains its tree of lines under one hidden root. The methods that
 * add lines call checkVehicle first, which may refuse the line or bind the estimate to the current
 * vehicle, and then change the tree and set modified_. Removal climbs from the line towards the
 * root and takes emptied groups along. Unsaved changes are judged from modified_ together with the
 * flags of the information, the rates and the single lines. The two walks at the end share one
 * recursion that decides which lines are shown and at what level.
 */
#include "estimates/Estimate.h"

#include "data/DataFolders.h"
#include "data/KezException.h"
#include "estimates/DbNodeAttributes.h"
#include "estimates/EstimateHost.h"
#include "estimates/EstimateLock.h"
#include "estimates/EstimateTime.h"

namespace kez {

namespace {

constexpr int kLevelIndent = 5;

// The walk both line walks make: a line comes with its text (its description, indented by its
// level when asked; empty for a heading line) unless it is a heading line with children, whose
// children then keep its level.
using WalkStep = std::function<void(EstimateNode& line, const std::string& text, int level)>;

// The text is empty whenever a step begins, because a non-empty one is reported and cleared at
// once; a heading line sets none and is recognised by that. Level is a copy, so raising it affects
// only the line's own children.
void walkShownLines(EstimateNode& root, bool indented, const WalkStep& report)
{
    std::string text;
    std::function<void(EstimateNode&, int)> step = [&](EstimateNode& line, int level) {
        if (line.heading() == 0)
            text = (indented ? std::string(static_cast<size_t>(level * kLevelIndent), ' ')
                             : std::string()) +
                   line.description();
        if (line.childCount() == 0 || !text.empty()) {
            report(line, text, level);
            text.clear();
            ++level;
        }
        for (int i = 0; i < line.childCount(); ++i)
            step(*line.child(i), level);
    };
    for (int i = 0; i < root.childCount(); ++i)
        step(*root.child(i), 0);
}

}  // namespace

// Members are initialised in the order the class declares them, so root_ exists when it is
// dereferenced for totals_. Declaring totals_ before root_ would break this.
Estimate::Estimate(Loaded)
    : rates_(EstimateRateValues::fromSettings()), root_(std::make_unique<EstimateNode>(EstimateNode::Unstamped{})),
      totals_(rates_, *root_, &info_)
{
    root_->setHeading(1);
    // Cleared last, so that preparing the root does not count as a change.
    root_->clearModified();
}

Estimate::Estimate() : Estimate(Loaded{})
{
    try {
        estimateHost().findCarFile(dataFilePath(LocalDataFolder, "brimolt.car"));
    } catch (const KezDbException& e) {
        // Only this code is shown and passed over. Any other exception leaves the constructor, and
        // since the delegated constructor has finished, the destructor still runs.
        if (e.code() != MessageCode::CarFileNotUpdated)
            throw;
        e.report();
    }
    info_.setGuid(platform::newGuid());
    info_.setCreated(serverNow());
    root_->renewIdentity();
}

Estimate::~Estimate() { releaseLock(); }

void Estimate::releaseLock()
{
    // Emptying the path afterwards records that no lock is held, so the destructor does not name
    // the same file again after an earlier release.
    releaseEstimateLock(lockPath_);
    lockPath_.clear();
}

// Vehicle --------------------------------------------------------------------------------------

bool Estimate::checkVehicle(OtherVehicle rule)
{
    EstimateHost& host = estimateHost();
    std::int32_t current = host.currentCarId();
    // An id of 0 means no vehicle, so there is a conflict only when both ids are set and differ.
    // The refusal comes before any binding and leaves the information unchanged.
    if (rule != OtherVehicle::TakeLine && current != 0 && info_.carId() != 0 &&
        current != info_.carId()) {
        if (rule == OtherVehicle::RefuseAndShow) {
            Car currentCar;
            host.loadCurrentVehicleRecord(currentCar);
            estimateDialogs().showOtherVehicle(carOf(info_.car()), currentCar);
        }
        return false;
    }
    if (info_.carId() == 0 && current != 0) {
        Car car;
        // A record that cannot be loaded does not stop the line: the estimate simply stays without
        // a vehicle. On success the car is stored before the broadcast, so listeners find it in
        // place.
        if (!host.loadCurrentVehicleRecord(car))
            return true;
        info_.setCar(carRecordOf(car));
        host.broadcast(EstimateVehicleCommand);
    }
    if (info_.onlineVehicleId() == 0 && host.onlineCarId() != 0)
        info_.setOnlineVehicleId(host.onlineCarId());
    return true;
}

std::string Estimate::yearText()
{
    // This may change the information and send the broadcast, so asking for the text is not a pure
    // read.
    checkVehicle(OtherVehicle::TakeLine);
    return info_.yearText();
}

std::string Estimate::cityStateZip() const
{
    return info_.city() + " " + info_.state() + " " + info_.zip();
}

// Adding and removing lines --------------------------------------------------------------------

bool Estimate::addNode(std::unique_ptr<EstimateNode> line, OtherVehicle rule, AccessCharge charge)
{
    // The null test comes first, so a missing line cannot bind the estimate to a vehicle.
    if (!line || !checkVehicle(rule))
        return false;
    if (charge == AccessCharge::Add)
        addInformationAccessCharge();
    root_->addChild(std::move(line));
    modified_ = true;
    return true;
}

bool Estimate::addDbNode(const DbNodeAttributes& node)
{
    if (!checkVehicle(OtherVehicle::RefuseAndShow))
        return false;
    // A node already held counts as success, with no second line and no charge.
    if (findNode(node.id(), EstimateNode::ById))
        return true;

    // The chain of new lines grows upwards from the node until it reaches a component or a line
    // the estimate already holds.
    EstimateNode* attachTo = root_.get();
    std::unique_ptr<EstimateNode> chain;
    std::unique_ptr<DbNodeAttributes> ancestor;
    const DbNodeAttributes* at = &node;
    for (;;) {
        auto line = std::make_unique<EstimateNode>(*at, info_.rateLetter());
        // Each new line takes the chain built so far as its child. For a part below a
        // table-of-contents entry below a component, the part's line goes into the entry's and
        // that into the component's, which is then attached to the root.
        if (chain)
            line->addChild(std::move(chain));
        if (at->childCountOfType(DbNodeAttributes::PartNode) > 0 ||
            at->childCountOfType(DbNodeAttributes::LaborNode) > 0)
            line->setHeading(1);
        if (at->type() == DbNodeAttributes::ComponentNode) {
            chain = std::move(line);
            break;
        }
        auto parent = at->parent();
        if (parent && parent->type() == DbNodeAttributes::ComponentNode)
            line->setHeading(1);
        chain = std::move(line);
        if (!parent)
            break;
        // Only the missing lines are made; the chain hangs below the nearest ancestor already in
        // the tree.
        if (EstimateNode* held = findNode(parent->id(), EstimateNode::ById)) {
            attachTo = held;
            break;
        }
        // The assignment destroys the node held from the round before, to which `at` may still
        // point, so `at` is set again immediately.
        ancestor = std::move(parent);
        at = ancestor.get();
    }
    // Charge and chain go in only once the chain is complete, so an exception while reading the
    // nodes leaves the tree untouched.
    addInformationAccessCharge();
    attachTo->addChild(std::move(chain));
    modified_ = true;
    return true;
}

bool Estimate::insertBefore(EstimateNode* existing, std::unique_ptr<EstimateNode> line)
{
    if (!line || !checkVehicle(OtherVehicle::TakeLine))
        return false;
    // A null line, or one without a parent, falls through to the end of the root; only that path
    // adds the access charge.
    if (EstimateNode* parent = existing ? existing->parent() : nullptr) {
        for (int i = 0; i < parent->childCount(); ++i) {
            if (parent->child(i) != existing)
                continue;
            parent->insertChild(std::move(line), i);
            modified_ = true;
            return true;
        }
    }
    addInformationAccessCharge();
    if (!checkVehicle(OtherVehicle::TakeLine))
        return false;
    root_->addChild(std::move(line));
    modified_ = true;
    return true;
}

void Estimate::addInformationAccessCharge()
{
    // The reserved id keeps the charge to one line per estimate and lets dropLoneCharge find it
    // again.
    if (findNode(EstimateNode::informationAccessChargeId, EstimateNode::ById))
        return;
    Decimal amount = estimateHost().informationAccessCharge();
    if (amount.isZero())
        return;
    auto line = std::make_unique<EstimateNode>();
    line->setDescription("Information Access Charge");
    line->setQuantity("1.0");
    line->setListPrice(amount.fixedText(2));
    line->setId(EstimateNode::informationAccessChargeId);
    line->setKind(EstimateNode::PartKind);
    line->setTaxClass(EstimateNode::LaborTaxed);
    if (!checkVehicle(OtherVehicle::TakeLine))
        return;
    root_->addChild(std::move(line));
    modified_ = true;
}

// Removing the only part of a group empties the group, so the loop goes on with the group itself.
// It stops at a parent that still has children or at the root, which is never removed. Null is
// accepted, so the callers pass search results on unchecked.
void Estimate::removeNode(EstimateNode* line)
{
    if (!line)
        return;
    while (EstimateNode* parent = line->parent()) {
        parent->removeChild(line);
        modified_ = true;
        if (parent->childCount() > 0 || parent == root_.get()) {
            dropLoneCharge();
            return;
        }
        line = parent;
    }
}

void Estimate::dropLoneCharge()
{
    if (root_->childCount() != 1)
        return;
    // removeNode calls back into this method, but the root then has no children and the recursion
    // ends.
    removeNode(findNode(EstimateNode::informationAccessChargeId, EstimateNode::ById));
}

void Estimate::removeDbNode(std::int32_t id) { removeNode(findNode(id, EstimateNode::ById)); }

void Estimate::removeByCode(const std::string& code, const std::string& number)
{
    removeNode(findNodeByCode(code, number));
}

EstimateNode* Estimate::findNode(std::int32_t value, EstimateNode::SearchMode mode)
{
    return root_->findLine(value, mode);
}

EstimateNode* Estimate::findNodeByCatalogItem(std::int32_t item)
{
    return root_->findByCatalogItem(item);
}

EstimateNode* Estimate::findNodeByCode(const std::string& code, const std::string& number)
{
    return root_->findByCode(code, number);
}

EstimateNode* Estimate::findNodeBySource(std::int32_t source)
{
    return root_->findBySource(source);
}

// State ----------------------------------------------------------------------------------------

bool Estimate::anyLineModified()
{
    bool any = false;
    root_->forEachLine([&](EstimateNode& line) { any = any || line.isModified(); });
    return any;
}

bool Estimate::hasUnsavedData()
{
    // An unsaved estimate whose lines were added and all removed again has nothing to save on
    // their account, although modified_ is still set. Once saved, an emptied estimate does count
    // as changed.
    bool changed = info_.isModified() || rates_.isModified();
    if (saved_)
        return changed || modified_ || anyLineModified();
    return changed || (root_->childCount() > 0 && (modified_ || anyLineModified()));
}

void Estimate::clearModified(EstimateNode& line)
{
    // Clears the flags of the lines only; the estimate's own modified_ stays as it is.
    line.forEachLine([](EstimateNode& l) { l.clearModified(); });
}

// Walks ----------------------------------------------------------------------------------------

void Estimate::layoutLines(const LineVisitor& visit)
{
    walkShownLines(*root_, true, [&](EstimateNode& line, const std::string& text, int level) {
        // Text and indent are stored before the visit, so the visitor can read them from the line.
        // At level 2 both stand for ten blanks.
        line.setDisplayText(text);
        line.setIndent(level * kLevelIndent);
        visit(line);
    });
}

void Estimate::walkLines(const LevelVisitor& visit)
{
    walkShownLines(*root_, false, [&](EstimateNode& line, const std::string& text, int level) {
        // Skips childless headings and lines without a description. The test needs the unindented
        // text, since leading blanks would make an empty description look filled.
        if (text.empty())
            return;
        line.setDisplayText(text);
        visit(&line, level);
    });
    // This call comes even for an estimate without lines, so every visitor must accept null.
    visit(nullptr, 0);
}

}  // namespace kez
