#pragma once
// Parts and labor items of HTML pages: a data island whose XML document holds one "PART" or
// "LABOR" element with the item's texts and its chain of "PARENT" elements (the direct parent
// first, each nesting the next ancestor). The page's window makes an item when the user ticks
// the item's box or changes its quantity; the item adds its line to the current estimate under
// the line of its nearest ancestor the estimate holds (or under new title lines for the
// ancestors it lacks), removes it, or sets its quantity. Lines are matched by the item's key.

#include <cstdint>
#include <deque>
#include <memory>
#include <string>

#include "platform/com/ComPtr.h"
#include "platform/com/XmlDom.h"

namespace kez {

class Estimate;
class EstimateNode;

struct ParentEntry {
    std::int32_t id = 0;
    std::string name;
};

class XmlPnlNodeInfo {
public:
    explicit XmlPnlNodeInfo(std::int32_t key) : key_(key) {}
    virtual ~XmlPnlNodeInfo() = default;

    // Reads the item element; false when the item is not valid.
    virtual bool read(IXMLDOMNode* element) = 0;
    // Adds the item's line (with `create`, to a new estimate when there is none); true when it
    // is in the estimate afterwards or there is no estimate to add to.
    virtual bool addToEstimate(bool create) = 0;
    void removeFromEstimate();
    void setQuantity(const std::string& text);

    void setXmlNode(IXMLDOMNode* element);
    std::int32_t key() const { return key_; }
    const std::deque<ParentEntry>& parents() const { return parents_; }

protected:
    // Reads a "PARENT" element (its nested "PARENT" first); false when one is invalid.
    bool readParent(IXMLDOMNode* element);
    // The estimate to change, when the item may go in: null without an estimate, with a line
    // of the item already there (`done` true) or when the estimate is read-only (`done` false).
    Estimate* estimateFor(bool create, bool& done) const;
    // Puts the line under `parentLine`, or under the nearest ancestor's line, or on new title
    // lines at the top of the estimate.
    bool place(Estimate& estimate, std::unique_ptr<EstimateNode> line, EstimateNode* parentLine);

    std::deque<ParentEntry> parents_;
    std::int32_t key_;
    platform::com::ComPtr<IXMLDOMNode> element_;
};

class XmlPartNodeInfo : public XmlPnlNodeInfo {
public:
    using XmlPnlNodeInfo::XmlPnlNodeInfo;
    bool read(IXMLDOMNode* element) override;
    bool addToEstimate(bool create) override;
    // The number, or "N/A" without one.
    std::string partNumber() const { return number_.empty() ? "N/A" : number_; }
    const std::string& price() const { return price_; }
    const std::string& description() const { return description_; }

private:
    std::string number_;
    std::string price_;
    std::string description_;
};

class XmlLaborNodeInfo : public XmlPnlNodeInfo {
public:
    using XmlPnlNodeInfo::XmlPnlNodeInfo;
    bool read(IXMLDOMNode* element) override;
    bool addToEstimate(bool create) override;
    const std::string& skill() const { return skill_; }
    const std::string& standard() const { return standard_; }
    const std::string& warranty() const { return warranty_; }

private:
    std::string skill_;
    std::string standard_;
    std::string warranty_;
    std::string description_;
};

// The item of a page element: its "XMLDocument" property read through late binding, the
// document's first child made a part or labor item and read. False, and no item, for anything
// else (no such property, another element, an invalid item, any failure).
bool collectPageItemsForEstimate(IDispatch* element, std::int32_t key,
                                 std::unique_ptr<XmlPnlNodeInfo>& item);
bool makeXmlPartItem(IXMLDOMNode* element, std::int32_t key, std::unique_ptr<XmlPnlNodeInfo>& item);
bool makeXmlLaborItem(IXMLDOMNode* element, std::int32_t key,
                      std::unique_ptr<XmlPnlNodeInfo>& item);

}  // namespace kez
