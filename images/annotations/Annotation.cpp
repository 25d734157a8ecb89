/*
 * Makes the two kinds of note and the values that tie one to its node. Each constructor takes the
 * key, time stamp and component name from the node or image, then lets the current feature's hook,
 * when set, add its own values. Lookups later build the key and stamp through the same functions
 * and compare them with the stored ones, so a change to the key's form cuts stored notes off from
 * their nodes.
 */
#include "images/annotations/Annotation.h"

#include <cstdio>
#include <ctime>

#include "data/DbNode.h"
#include "data/RealNode.h"
#include "images/annotations/Annotations.h"

namespace kez {

// Notes read from a file pass through here too, so the parser clears this date before it fills the
// fields.
Annotation::Annotation() : date(annotationDateNow()) {}

std::unique_ptr<Annotation> ArticleAnnotation::clone() const
{
    return std::make_unique<ArticleAnnotation>(*this);
}

std::unique_ptr<Annotation> ImageAnnotation::clone() const
{
    return std::make_unique<ImageAnnotation>(*this);
}

ArticleAnnotation::ArticleAnnotation(const DbNode& node, std::int32_t textOffset,
                                     std::int32_t extra)
    : textOffset_(textOffset)
{
    db = &node.kezDb();
    keyText = makeAnnotationKey(node);
    // A new note has seen the node as it is now: it is not flagged as out of date.
    timeStamp = annotationTimestamp(*node.getReal());
    componentName = node.componentName();
    nodeId = node.id();
    extraId = nodeId == -1 ? extra : 0;
    if (auto& current = currentAnnotationFeature()) {
        AnnotationFeature feature = current();
        featureType = feature.featureType;
        itId = feature.itId;
        // An empty name from the feature leaves the node's own component name in place.
        if (!feature.componentName.empty())
            componentName = feature.componentName;
    }
}

ImageAnnotation::ImageAnnotation(RealNode& image, std::int16_t piece, std::int16_t x,
                                 std::int16_t y, const DbNode& pageNode)
    : piece_(piece), x_(x), y_(y)
{
    db = &image.db();
    keyText = makeAnnotationKey(image);
    timeStamp = annotationTimestamp(image);
    extraId = image.id();
    if (!pageNode.empty()) {
        // Page id -1 is stored as 0; the image's own id goes to extraId.
        nodeId = pageNode.id() == -1 ? 0 : pageNode.id();
        componentName = pageNode.componentName();
    } else {
        componentName = image.componentName();
    }
    if (auto& current = currentAnnotationFeature()) {
        AnnotationFeature feature = current();
        featureType = feature.featureType;
        itId = feature.itId;
    }
}

std::string annotationDate(std::int64_t secondsSinceEpoch)
{
    static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::time_t when = static_cast<std::time_t>(secondsSinceEpoch);
    std::tm local{};
    localtime_r(&when, &local);
    char text[50];
    // tm_year counts from 1900, so 126 prints as 2026.
    std::snprintf(text, sizeof text, "%s %s %02d %02d:%02d:%02d %04d\n", kDays[local.tm_wday % 7],
                  kMonths[local.tm_mon % 12], local.tm_mday, local.tm_hour, local.tm_min,
                  local.tm_sec, local.tm_year + 1900);
    return text;
}

std::string annotationDateNow()
{
    return annotationDate(static_cast<std::int64_t>(std::time(nullptr)));
}

std::string makeAnnotationKey(const RealNode& node)
{
    auto& current = currentAnnotationFeature();
    const bool estimate = current && current().featureType == 4;
    // Id 812 gives "article812"; in feature type 4 the same node gets "name_" and its name, so the
    // key depends on the feature current at the call.
    if (!estimate && node.id() != 0)
        return "article" + std::to_string(node.id());
    return "name_" + node.name();
}

std::string makeAnnotationKey(const DbNode& node)
{
    return makeAnnotationKey(*node.getReal());
}

std::int32_t annotationTimestamp(RealNode& node)
{
    return node.typeCode() != 0 ? node.timestamp() : 0;
}

}  // namespace kez
