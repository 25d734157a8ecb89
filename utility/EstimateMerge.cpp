/*
 * Pairs each usable source entry with an update for the target index, a file to copy from and a
 * label to report, all at the same position. The target takes the whole batch and calls back by
 * position to copy the bytes once an estimate's new file name is reserved. Failures are only
 * flagged during the batch and sorted into the two result lists afterwards, so the copied list
 * keeps the source order. Source entries whose file name gives no estimate number never reach the
 * batch.
 */
#include "utility/EstimateMerge.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "estimates/EstimateDirectory.h"
#include "platform/os/AtomicFile.h"
#include "utility/UtilityFolders.h"

namespace kez {

MergeResult mergeEstimates(const std::string& sourceFolder, const std::string& targetFolder)
{
    MergeResult result;
    EstimateDirectory source{EstimateFiles(hostFolder(sourceFolder))};
    try {
        source.load();
    } catch (const std::exception&) {
        // The entries read before the failure stay.
    }
    if (source.entries().empty()) {
        result.sourceEmpty = true;
        return result;
    }
    EstimateDirectory target{EstimateFiles(hostFolder(targetFolder))};
    // Every estimate is entered under one hold of the target's lock and one saving of its
    // index: reading and rewriting a large index for each estimate is what made merging slow.
    std::vector<EstimateDirectory::Update> updates;
    std::vector<std::string> sources;
    std::vector<std::string> labels;
    for (const auto& entry : source.entries()) {
        std::string label = entry.name.empty() ? entry.fileName : entry.name;
        auto number = estimateFileNumber(entry.fileName);
        if (!number) {
            if (result.error.empty())
                result.error = "not an estimate file name: " + entry.fileName;
            result.failed.push_back(label);
            continue;
        }
        // updates, sources and labels grow together from here on, so position i means the same
        // estimate in all three; an entry skipped above adds to none of them.
        EstimateDirectory::Update& update = updates.emplace_back();
        update.name = entry.name;
        update.vid = entry.vid;
        update.serialNumber = entry.serialNumber;
        update.guid = entry.guid;
        update.created = entry.created();
        update.readOnly = entry.readOnly;
        update.savedText = entry.savedText;
        sources.push_back(source.folder().file(estimateFileName(*number)));
        labels.push_back(std::move(label));
    }
    std::vector<bool> merged(updates.size(), true);
    // Keeps the first message alone: when estimates 2 and 5 fail, error tells about 2 while both
    // are flagged.
    auto fail = [&](std::size_t i, const std::exception& e) {
        if (result.error.empty())
            result.error = e.what();
        merged[i] = false;
    };
    try {
        target.updateAll(
            updates,
            [&](std::size_t i, const EstimateDirectory::Update& reserved) {
                std::string bytes;
                if (!readFile(hostFolder(sources[i]), bytes))
                    throwFileError(std::strerror(errno), sources[i]);
                std::string to = target.folder().file(reserved.fileName);
                if (!platform::writeFileAtomically(to, bytes))
                    throwFileError(std::strerror(errno), to);
            },
            EstimateDirectory::SaveTime::AsGiven, fail);
    } catch (const std::exception& e) {
        // An exception that leaves updateAll concerns the whole batch, so all its estimates count
        // as failed; an earlier message stays.
        for (std::size_t i = 0; i < updates.size(); ++i)
            fail(i, e);
    }
    for (std::size_t i = 0; i < updates.size(); ++i) {
        // The new file name was not set when the update was filled in, so it is read back here,
        // after the batch.
        if (merged[i])
            result.copied.push_back(updates[i].fileName);
        else
            result.failed.push_back(labels[i]);
    }
    return result;
}

}  // namespace kez
