#pragma once
// A user's note on a place in the repair data of one vehicle: a text position of an article
// (or a row of a table laid out like text), or a point on a piece of an image. A note belongs
// to its node through its key; the notes of a vehicle live in its note file (AnnotationFile).

#include <cstdint>
#include <memory>
#include <string>

namespace kez {

class DbNode;
class KezDb;
class RealNode;

class Annotation {
public:
    enum Kind { kArticle = 0, kImage = 1 };

    virtual ~Annotation() = default;

    // The note dialog on a note a window built; stores the note on OK. 1 when stored, else 0.
    // The caller keeps its object; the file holds a copy.
    int create();
    // The note dialog on a note of the loaded file (findNodeAnnotation): stores the changed
    // note at the end of the file, or deletes it. 0 when deleted, else 1. The note itself is
    // not touched after the dialog opened: a reload meanwhile may have freed it.
    int edit();

    virtual int kind() const = 0;
    virtual std::unique_ptr<Annotation> clone() const = 0;
    std::string key() const { return keyText; }
    bool isChanged() const { return changed; }

    // The date the note was made or its text last changed ("Mon Dec 14 09:05:00 2026\n").
    std::string date;
    std::int32_t featureType = 0;
    std::string componentName;
    std::int32_t itId = 0;
    std::int32_t nodeId = 0;
    std::int32_t extraId = 0;
    std::string note;  // code page 1252
    std::int32_t timeStamp = 0;
    std::string keyText;
    KezDb* db = nullptr;  // not stored
    bool changed = false;  // not stored

protected:
    Annotation();
    Annotation(const Annotation&) = default;
};

class ArticleAnnotation : public Annotation {
public:
    ArticleAnnotation() = default;
    // A note on the node at a text offset; the extra number is kept only for a node of id -1.
    // The current feature gives the feature type, the IT id and the component's name; the
    // node's time stamp is the one the note has seen.
    ArticleAnnotation(const DbNode& node, std::int32_t textOffset, std::int32_t extra);

    int kind() const override { return kArticle; }
    std::unique_ptr<Annotation> clone() const override;
    std::int32_t textOffset() const { return textOffset_; }

    std::int32_t textOffset_ = 0;
};

class ImageAnnotation : public Annotation {
public:
    ImageAnnotation() = default;
    // A note at a point of a piece of the image, shown for the page node (may be empty); the
    // image's time stamp is the one the note has seen.
    ImageAnnotation(RealNode& image, std::int16_t piece, std::int16_t x, std::int16_t y,
                    const DbNode& pageNode);

    int kind() const override { return kImage; }
    std::unique_ptr<Annotation> clone() const override;
    std::int16_t piece() const { return piece_; }
    std::int16_t x() const { return x_; }
    std::int16_t y() const { return y_; }

    std::int16_t piece_ = 0;
    std::int16_t x_ = 0;
    std::int16_t y_ = 0;
};

// The local time as a note's date: weekday, month, two-digit day, hh:mm:ss, year, a newline.
std::string annotationDate(std::int64_t secondsSinceEpoch);
std::string annotationDateNow();

// The key that ties a note to its node: in the estimate feature "name_" and the node's name,
// otherwise "article" and the node's id, or "name_" and the name for a node without an id.
std::string makeAnnotationKey(const RealNode& node);
std::string makeAnnotationKey(const DbNode& node);

// The node's time stamp as a note keeps it: a new note has seen it, and a lookup that finds
// another one marks the note changed. Components (type 0) are never compared: 0.
std::int32_t annotationTimestamp(RealNode& node);

}  // namespace kez
