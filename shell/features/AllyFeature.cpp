/*
 * Looks for a document on the devices that are not cached and opens it through URLFeature, asking
 * for the disc as long as the document is not found.
 */
#include "shell/features/AllyFeature.h"

#include "data/ConnectionManager.h"
#include "data/FindDlg.h"
#include "platform/os/Paths.h"

namespace kez {

std::string AllyFeature::findDocument()
{
    ConnectionManager& manager = connectionManager();
    ConnectionManager::hasDevices();
    for (int i = 0; i < manager.deviceCount(); ++i) {
        DOSDevice& device = manager.device(i);
        if (device.isCached())
            continue;
        // The root of a device is tried before its data folder.
        for (const std::string& name :
             {std::string("\\") + kDocumentName, std::string("\\data\\") + kDocumentName}) {
            std::string path = device.joinPath(name);
            if (platform::fileExists(path))
                return path;
        }
    }
    return {};
}

int AllyFeature::activate()
{
    for (;;) {
        std::string path = findDocument();
        if (!path.empty()) {
            setFileName(path);
            return URLFeature::activate();
        }
        FindDlg dialog;
        dialog.setPrompt(kDiscPrompt);
        dialog.DoModal();
        // Only answer 1 searches again; any other gives up without a file name.
        if (dialog.answer() != 1)
            return 1;
    }
}

}  // namespace kez
