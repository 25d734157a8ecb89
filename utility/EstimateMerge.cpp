#include "utility/EstimateMerge.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>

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
    for (const auto& entry : source.entries()) {
        std::string label = entry.name.empty() ? entry.fileName : entry.name;
        try {
            auto number = estimateFileNumber(entry.fileName);
            if (!number)
                throw std::runtime_error("not an estimate file name: " + entry.fileName);
            std::string bytes;
            std::string from = source.folder().file(estimateFileName(*number));
            if (!readFile(hostFolder(from), bytes))
                throwFileError(std::strerror(errno), from);
            EstimateDirectory::Update update;
            update.name = entry.name;
            update.vid = entry.vid;
            update.serialNumber = entry.serialNumber;
            update.guid = entry.guid;
            update.created = entry.created();
            update.readOnly = entry.readOnly;
            update.savedText = entry.savedText;
            target.update(
                update,
                [&](const EstimateDirectory::Update& reserved) {
                    std::string to = target.folder().file(reserved.fileName);
                    if (!platform::writeFileAtomically(to, bytes))
                        throwFileError(std::strerror(errno), to);
                },
                EstimateDirectory::SaveTime::AsGiven);
            result.copied.push_back(update.fileName);
        } catch (const std::exception& e) {
            if (result.error.empty())
                result.error = e.what();
            result.failed.push_back(label);
        }
    }
    return result;
}

}  // namespace kez
