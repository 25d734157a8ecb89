#include "estimates/CustomPartStore.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <sstream>

#include "data/DataFolders.h"
#include "data/DataStream.h"
#include "data/KezException.h"
#include "estimates/CurrentEstimate.h"
#include "estimates/Estimate.h"
#include "estimates/EstimateFiles.h"
#include "estimates/EstimateTotals.h"
#include "estimates/RecordStream.h"
#include "platform/os/AtomicFile.h"
#include "platform/os/Text.h"

namespace kez {

namespace {

// A version 1 file as it was meant: every CR LF read as LF.
std::string textModeBytes(const std::string& bytes)
{
    std::string out;
    out.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
            continue;
        out += bytes[i];
    }
    return out;
}

bool collectIds(const EstimateNode& line, std::vector<std::int32_t>& ids)
{
    ids.push_back(line.id());
    for (int i = 0; i < line.childCount(); ++i)
        ids.push_back(line.child(i)->id());
    return true;
}

}  // namespace

std::string customJobName(const EstimateNode& job)
{
    if (!job.description().empty() || job.childCount() == 0)
        return job.description();
    return job.child(0)->description();
}

CustomPartStore::CustomPartStore(std::string path) : path_(std::move(path)) {}

std::string CustomPartStore::defaultPath() { return dataFilePath(CustomItemsFolder, kFileName); }

CustomPartStore::Load CustomPartStore::load(const ReadErrorReport& report)
{
    entries_.clear();
    badKept_ = false;
    std::string bytes;
    if (!readFile(path_, bytes)) {
        if (errno == ENOENT)
            return lastLoad_ = Load::NoFile;
        // A file that is there and is not read is kept, as a damaged one is; a link, another
        // kind of file and one past the bound are named as well.
        if (report && (errno == ELOOP || errno == EINVAL || errno == EFBIG))
            report();
        return lastLoad_ = Load::StoppedEarly;
    }
    if (bytes.empty())
        return lastLoad_ = Load::NoFile;
    return lastLoad_ = readFrom(bytes, report);
}

CustomPartStore::Load CustomPartStore::readFrom(const std::string& given, const ReadErrorReport& report)
{
    std::string bytes = given;
    for (int pass = 0; pass < 2; ++pass) {
        std::istringstream in(bytes);
        try {
            DataStreamValue value;
            in >> value;
            if (value.type() != kBeginMarker || (value.id() & 0xFFFF) != kFileRecordId)
                return Load::StoppedEarly;
            in >> value;
            std::int32_t version = value.getInt();
            if (version == kTextVersion && pass == 0) {
                bytes = textModeBytes(bytes);
                continue;
            }
            if (version != kVersion && version != kTextVersion)
                return Load::StoppedEarly;
        } catch (const DataStreamException&) {
            // A version that is no integer: nothing of the file can be read.
            return Load::StoppedEarly;
        }
        for (;;) {
            DataStreamValue value;
            try {
                in >> value;
            } catch (const DataStreamException&) {
                return Load::StoppedEarly;
            }
            if (value.type() == kEndMarker && (value.id() & 0xFFFF) == kFileRecordId)
                return Load::Whole;
            if (value.type() != kBeginMarker || (value.id() & 0xFFFF) != EstimateNode::kRecordId)
                return Load::StoppedEarly;
            auto line = std::make_unique<EstimateNode>(EstimateNode::Unstamped{});
            try {
                line->read(in);
            } catch (const KezException&) {
                if (report)
                    report();
                return Load::StoppedEarly;
            }
            if (recordCutShort(in)) {
                if (report)
                    report();
                return Load::StoppedEarly;
            }
            if (line->kind() != EstimateNode::CustomItemGroupKind) {
                auto wrapper = std::make_unique<EstimateNode>();
                wrapper->setKind(EstimateNode::CustomItemGroupKind);
                wrapper->setQuantity("1");
                wrapper->addChild(std::move(line));
                line = std::move(wrapper);
            }
            add(std::move(line));
        }
    }
    return Load::StoppedEarly;
}

bool CustomPartStore::save()
{
    if (lastLoad_ == Load::StoppedEarly && !badKept_) {
        // A file that is not read (a link, another kind of file, one past the bound) is moved
        // aside as it stands: what a link names is neither copied nor written over.
        const std::string bad = path_ + kBadSuffix;
        std::string bytes;
        const bool kept = readFile(path_, bytes)
                              ? platform::writeFileAtomically(bad, bytes)
                              : ::rename(path_.c_str(), bad.c_str()) == 0 || errno == ENOENT;
        if (!kept)
            return false;
        badKept_ = true;
    }
    std::ostringstream out;
    RecordWriter writer(out);
    writer.begin(kFileRecordId);
    writer.putInt(kVersionId, kVersion);
    for (const auto& part : entries_)
        if (!part->deleted)
            part->job->write(out);
    writer.end(kFileRecordId);
    return platform::writeFileAtomically(path_, out.str());
}

int CustomPartStore::count() const
{
    return static_cast<int>(std::count_if(entries_.begin(), entries_.end(),
                                          [](const auto& part) { return !part->deleted; }));
}

CustomPart* CustomPartStore::storedEntry(int index) const
{
    if (index < 0)
        return nullptr;
    for (const auto& part : entries_)
        if (!part->deleted && index-- == 0)
            return part.get();
    return nullptr;
}

CustomPart* CustomPartStore::entry(int index)
{
    CustomPart* part = storedEntry(index);
    if (!part)
        return nullptr;
    if (Estimate* estimate = currentEstimate().estimate(true))
        EstimateTotals(estimate->rates(), *part->job, &estimate->info()).compute();
    assignIds(*part->job);
    return part;
}

CustomPart* CustomPartStore::add(std::unique_ptr<EstimateNode> job)
{
    auto part = std::make_unique<CustomPart>();
    part->job = std::move(job);
    CustomPart* added = part.get();
    entries_.insert(entries_.begin(), std::move(part));
    reposition(added);
    return added;
}

void CustomPartStore::reposition(CustomPart* part)
{
    auto at = std::find_if(entries_.begin(), entries_.end(),
                           [&](const auto& e) { return e.get() == part; });
    if (at == entries_.end())
        return;
    std::unique_ptr<CustomPart> moved = std::move(*at);
    entries_.erase(at);
    std::string name = part->job->description();
    auto place = std::find_if(entries_.begin(), entries_.end(), [&](const auto& e) {
        return platform::compareIgnoreCase(name, e->job->description()) <= 0;
    });
    entries_.insert(place, std::move(moved));
}

std::int32_t CustomPartStore::nextFreeId() const
{
    std::vector<std::int32_t> ids;
    for (const auto& part : entries_)
        collectIds(*part->job, ids);
    for (std::int32_t candidate = -1;; --candidate)
        if (std::find(ids.begin(), ids.end(), candidate) == ids.end())
            return candidate;
}

void CustomPartStore::assignIds(EstimateNode& job)
{
    for (int i = 0; i < job.childCount(); ++i)
        assignIds(*job.child(i));
    if (job.id() == 0)
        job.setId(nextFreeId());
}

}  // namespace kez
