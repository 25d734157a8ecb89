/*
 * Looks for the partner document on the data devices and hands its path to the URL feature for
 * display. An empty search result leads to the disc dialog, and answer 1 there starts a new search
 * from the first device.
 */
#include "shell/ownfeatures/AllyFeature.h"

#include "data/ConnectionManager.h"
#include "data/FindDlg.h"
#include "platform/os/Paths.h"
#include "shell/services/AppServices.h"
#include "shell/services/ProgramSession.h"

namespace kez {

std::string AllyFeature::findDocument()
{
    ConnectionManager& manager = connectionManager();
    ConnectionManager::hasDevices();
    for (int i = 0; i < manager.deviceCount(); ++i) {
        DOSDevice& device = manager.device(i);
        if (device.isCached())
            continue;
        // The order decides which copy wins: "\alliance.htm" is tried before "\data\alliance.htm",
        // and both before the next device.
        for (const std::string& name :
             {std::string("\\") + kDocumentName, std::string("\\data\\") + kDocumentName}) {
            std::string path = device.joinPath(name);
            if (platform::fileExists(path))
                return path;
        }
    }
    return {};
}

FeatureEntry AllyFeature::activate()
{
    for (;;) {
        std::string path = findDocument();
        if (!path.empty()) {
            // Set on each activation, before the page is shown, because the document may now be on
            // another device.
            setFileName(path);
            FeatureEntry result = URLFeature::activate();
            // The partner document was shown: the contents' partner row counts as read.
            if (result == FeatureEntry::Shown)
                if (ProgramSession* session = programSession())
                    session->setAllyPageShown(1);
            return result;
        }
        FindDlg dialog;
        dialog.setPrompt(kDiscPrompt);
        dialog.DoModal();
        // An answer other than 1 ends the loop, the one way out without a document.
        if (dialog.answer() != 1)
            return FeatureEntry::Failed;
    }
}

}  // namespace kez
