#include "data/Connection.h"

#include "data/DataHost.h"
#include "data/FindDlg.h"
#include "data/KezException.h"

namespace kez {

namespace {

constexpr const char* kInsertDiscPrompt = "Please Insert the Disc ";

// The marker of a file's folder: "\data\main.adb" -> "\data\brimolt.ver", "\main.adb" ->
// "\brimolt.ver".
std::string markerPathOf(const std::string& fileName)
{
    size_t last = fileName.find_last_of("\\/");
    std::string folder = last == std::string::npos || last == 0 ? "" : fileName.substr(0, last);
    return folder + DiscInfo::kMarkerName;
}

}  // namespace

Connection::Connection(DOSDevice& device, const std::string& fileName)
    : markerPath_(markerPathOf(fileName))
{
    state_.device = &device;
    state_.discInfo = DiscInfo::read(device, markerPath_);
    state_.file = device.open(fileName);
    if (!state_.file)
        throw FileException(MessageCode::FileError, "opening", device.joinPath(fileName));
    try {
        state_.fileSize = device.size(*state_.file);
    } catch (...) {
        device.close(std::move(state_.file));
        throw;
    }
    state_.devicePath = device.path();
}

Connection::~Connection()
{
    if (state_.file)
        state_.device->close(std::move(state_.file));
}

std::vector<std::uint8_t> Connection::read(long offset, size_t length)
{
    for (int attempt = 0;; ++attempt) {
        try {
            return state_.device->read(*state_.file, offset, length);
        } catch (const KezException&) {
            if (attempt < kReadRetries)
                continue;
            if (askForDisc()) {
                attempt = -1;
                continue;
            }
            // Going back closes the open data bases, this connection's among them: nothing of
            // it is touched after the call.
            dataHost().goBackFeature(true);
            throw;
        }
    }
}

bool Connection::isSameDisc()
{
    try {
        return DiscInfo::read(*state_.device, markerPath_)->name() == discName();
    } catch (const KezException&) {
        return false;
    }
}

bool Connection::askForDisc()
{
    if (!dataHost().hasDiscDialog())
        return false;
    FindDlg dialog;
    dialog.setPromptAndDisc(kInsertDiscPrompt, discName());
    dialog.DoModal();
    return dialog.answer() == 1;
}

}  // namespace kez
