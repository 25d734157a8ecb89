#pragma once
// A node of the data base: a block that stands for something a page can show. RealNode holds
// what every node has (data base, block type, id, name, offset, record length, child list) and
// declares every attribute a node class can have; a node class overrides the attributes of its
// block type, and asking for any other raises KezDbException 2016 naming the attribute and the
// node's type. Nodes are made by the node factory and held by shared pointers; a node learns
// its parent from the path (DbPath) of the handle that used it last.

#include <cstdint>
#include <memory>
#include <string>

#include "data/ByteReader.h"
#include "data/ImageRecords.h"
#include "data/Table.h"

namespace kez {

class ChildList;
class DbPath;
class KezDb;
class SpecificationData;

class RealNode {
public:
    // From a record: the id is the record's first 32-bit value (none in an empty record); the
    // reader is left after it for the node class to read its fields.
    RealNode(KezDb& db, int typeCode, ByteReader& record, std::int32_t offset);
    // Without a record (id 0, record length 0).
    RealNode(KezDb& db, int typeCode, std::int32_t offset);
    virtual ~RealNode();
    RealNode(const RealNode&) = delete;
    RealNode& operator=(const RealNode&) = delete;

    KezDb& db() const { return db_; }
    int typeCode() const { return typeCode_; }
    std::int32_t id() const { return id_; }
    std::string name() const { return name_; }
    // Unique in the data base; stored node paths name nodes by it.
    std::int32_t offset() const { return offset_; }
    std::int32_t recordLength() const { return recordLength_; }
    // The block type's name.
    std::string typeName() const;

    // The text naming the node's type in messages.
    virtual std::string typeDescription() { return typeName(); }
    // The name for display; the flag asks for the qualified form where a class has one.
    virtual std::string displayName(bool qualified) { return name_; }
    virtual std::string qualifiedName() { return displayName(true); }
    // The qualified name of the nearest component above the node (not the node itself); empty
    // when there is none.
    virtual std::string componentName();

    // Children for the data base's vehicle.
    virtual bool hasChildOfType(int type);
    virtual bool hasChildren();
    // Children of types 0 to 3 (component, table of contents, information type, bulletin).
    bool hasBrowseChildren();
    int childCount();
    int childCountOfType(int type);
    // The first/next operations move the child list's position; empty when there is no such
    // child.
    std::shared_ptr<RealNode> firstChild();
    std::shared_ptr<RealNode> firstChildOfType(int type);
    std::shared_ptr<RealNode> nextChild(int direction);  // 0 next, 1 previous
    std::shared_ptr<RealNode> nextSiblingOfType(int type, int direction);
    // Makes the child list on first use; false when the node has none or it holds no child.
    bool openChildList();

    // The parent on the path of the handle used last; empty at a root or without a path.
    std::shared_ptr<RealNode> parent();
    bool hasParentType(int type);
    void setOwnerPath(const std::shared_ptr<const DbPath>& path) { ownerPath_ = path; }

    // The table of the block at the offset: a table block, or a table record whose reference
    // is followed. KezDbException 2010 for any other block, and when references go round.
    virtual Table tableAt(std::int32_t offset);

    // Attributes: each raises KezDbException 2016 unless the node class has it.
    virtual bool hasMfgName();
    virtual std::int32_t componentClass();
    virtual std::int32_t compId();
    virtual std::string number();
    virtual std::string date();
    virtual std::string synopsis();
    virtual std::int32_t customerInterest();
    virtual std::string text();
    virtual int imageCount();
    virtual std::int32_t timestamp();
    virtual std::string caption();
    virtual std::int16_t nHyperlinks();
    // Hot spot i; a shared empty record unless the class has hot spots.
    virtual const ImageHotSpot& hyperlink(std::int16_t index);
    virtual std::int16_t splitRows();
    virtual std::int16_t splitColumns();
    virtual std::int16_t splitPieces();
    // Piece i; a shared empty record unless the class has pieces.
    virtual std::shared_ptr<const ImagePiece> piece(std::int16_t index);
    virtual std::string title();
    virtual std::uint8_t laborType();
    virtual std::uint8_t skillLevel();
    virtual std::string regularTime();
    virtual std::string warrantyTime();
    virtual std::string description();
    virtual std::string manufacturer();
    virtual std::string price();
    virtual std::string loPrice();
    virtual std::string hiPrice();
    virtual std::string uom();
    virtual std::uint8_t ambiguous();
    virtual std::string spot();
    virtual std::int32_t IT_ID();
    virtual Table table();
    virtual std::string scanId();
    virtual std::string extId();
    virtual std::string bcc();
    virtual std::string note();
    virtual std::string superPartNum();
    virtual std::string superScanId();
    virtual std::int16_t nTSB();
    virtual std::string PROMtsbMake(std::int16_t index);
    virtual std::string PROMtsbNumber(std::int16_t index);
    virtual std::int32_t getMileage();
    virtual std::int32_t getItId();
    virtual std::int32_t getCompId();
    virtual std::string getCompName();
    virtual std::uint8_t getSevere();
    virtual std::uint8_t getWarranty();
    virtual std::string getQualifier();
    virtual std::string getLubeNote();
    virtual std::string getNotes();
    virtual std::shared_ptr<SpecificationData> getSpecTable();
    virtual void emptyHook() {}

protected:
    [[noreturn]] void missingAttribute(const char* attribute);
    // The display name of nodes that have none of their own: their parent's qualified name,
    // empty without a parent.
    std::string parentQualifiedName();

    std::int32_t id_ = 0;
    std::string name_;
    std::int32_t recordLength_ = 0;
    std::int32_t childListOffset_ = 0;  // of the node's Ranges block; 0: no children

private:
    // Calls visit with each ancestor, nearest first, until it answers true.
    template <class Visit>
    std::shared_ptr<RealNode> findAncestor(Visit visit);

    KezDb& db_;
    int typeCode_;
    std::int32_t offset_;
    std::unique_ptr<ChildList> childList_;
    std::weak_ptr<const DbPath> ownerPath_;
};

}  // namespace kez
