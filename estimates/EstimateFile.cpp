// The estimate file: reading and writing record 32000, loading with the lock and the vehicle
// dialogs, saving through the index, serial numbers and "New From Prev".

#include <cerrno>
#include <cstring>
#include <sstream>

#include "data/DataStream.h"
#include "data/KezException.h"
#include "estimates/Estimate.h"
#include "estimates/EstimateDirectory.h"
#include "estimates/EstimateFiles.h"
#include "estimates/EstimateHost.h"
#include "estimates/EstimateLock.h"
#include "estimates/EstimateNumberFile.h"
#include "estimates/EstimateSetup.h"
#include "estimates/EstimateTime.h"
#include "estimates/RecordStream.h"
#include "platform/os/AtomicFile.h"
#include "settings/ProfileFunctions.h"

namespace kez {

namespace {

// Reads the file's record 32000 into the estimate, and nothing after it; false when the file
// cannot be opened (a link is not followed) or does not begin with record 32000. A record larger
// than the program reads of a file is refused (FileException 2018 naming the file).
template <class ReadRecord>
bool readEstimateFile(const std::string& path, ReadRecord&& read)
{
    EstimateFileStream file(path);
    std::istream& in = file.in();
    DataStreamValue first;
    in >> first;
    // The begin marker is consumed here, so the callback starts with the first value inside the
    // record.
    if (first.type() != kBeginMarker || (first.id() & 0xFFFF) != Estimate::kRecordId)
        return false;
    try {
        read(in);
    } catch (const KezException&) {
        // A value cut at the bound reads as damaged: the file is too large, not damaged.
        if (file.pastBound())
            throwFileTooLarge(path);
        throw;
    }
    // A record cut at the bound can also end without an exception, since Estimate::read() accepts
    // the end of the stream as its end. It must not pass as a complete estimate.
    if (file.pastBound())
        throwFileTooLarge(path);
    return true;
}

}  // namespace

// Leaves the marks for unsaved changes alone; save() clears them once the file is on disk.
void Estimate::write(std::ostream& out) const
{
    RecordWriter writer(out);
    writer.begin(kRecordId);
    info_.write(out);
    rates_.write(out);
    root_->write(out);
    writer.putInt(kSerialNumberValue, serialNumber_);
    writer.end(kRecordId);
}

void Estimate::read(std::istream& in)
{
    // Reset first, so that a file lacking these values does not keep those held before.
    // afterRead() then takes the null GUID and the time 0 as missing and fills them in.
    info_.setGuid(GUID{});
    info_.setCreated(0);
    modified_ = false;
    newSerialFlag_ = 0;
    serialNumber_ = 0;
    RecordReader reader(in, 1, RecordReader::Ends::AtStreamEnd);
    while (reader.next()) {
        // Each nested record is read from the same stream by its own object, which takes over
        // right after the begin marker. They may come in another order than write() gives them.
        if (reader.isBeginOf(EstimateInfo::kRecordId))
            info_.read(in);
        else if (reader.isBeginOf(EstimateRateValues::kRecordId))
            rates_.read(in);
        else if (reader.isBeginOf(EstimateNode::kRecordId))
            root_->read(in);
        else if (reader.id() == kSerialNumberValue && reader.value().type() == DataStreamValue::Int)
            serialNumber_ = reader.intValue();
    }
    // A record without its end still loads as far as it goes; this keeps the difference.
    readWhole_ = !recordCutShort(in);
}

// Reads without lock or dialogs and does not call afterRead(), so a missing GUID or creation time
// stays missing.
std::unique_ptr<Estimate> Estimate::readFile(const std::string& hostPath)
{
    std::unique_ptr<Estimate> estimate(new Estimate(Loaded{}));
    estimate->saved_ = true;
    if (!readEstimateFile(hostPath, [&](std::istream& in) { estimate->read(in); }))
        throwFileError("not an estimate file", hostPath);
    return estimate;
}

// Loading --------------------------------------------------------------------------------------

Estimate::Estimate(const std::string& fileName) : Estimate(Loaded{})
{
    saved_ = true;
    // Checked before the lock, so a wrong name leaves no lock file behind.
    if (!estimateFileNumber(fileName))
        throwFileError("not an estimate file name", fileName);
    std::string path = EstimateFiles::current().file(fileName);
    if (!lock(path)) {
        // A locked estimate raises no exception: the object stays without content and this mark
        // tells the caller.
        lockFailed_ = true;
        return;
    }
    bool read = false;
    try {
        // The local flag hides the method of the same name, hence this->.
        read = readEstimateFile(path, [&](std::istream& in) { this->read(in); });
    } catch (...) {
        releaseLock();
        throw;
    }
    // A file that cannot be opened or is no estimate ends quietly too, but without lockFailed_,
    // and the steps of afterRead() are skipped.
    if (!read) {
        releaseLock();
        return;
    }
    afterRead(fileName);
}

void Estimate::afterRead(const std::string& fileName)
{
    // The name the file was opened by wins over the one stored in it, as after a copy by hand. The
    // correction alone shall not count as an unsaved change.
    if (info_.fileName() != fileName) {
        info_.setFileName(fileName);
        info_.clearModified();
    }
    if (platform::isNullGuid(info_.guid()))
        info_.setGuid(platform::newGuid());
    if (info_.created() == 0)
        info_.setCreated(serverNow());
    rates_.compareWithDefaults([](const EstimateRateValues& estimate,
                                  const EstimateRateValues& defaults) {
        return estimateDialogs().compareRates(estimate, defaults);
    });
    bindLoadedVehicle();
}

void Estimate::bindLoadedVehicle()
{
    EstimateHost& host = estimateHost();
    if (info_.carId() == 0) {
        // With only a catalog vehicle the current car is dropped and the main window told; with
        // neither, the current car stays.
        if (info_.catalogVehicleId() != 0) {
            host.setCurrentCar(0);
            host.sendToMainWindow(VehicleChangedCommand);
        }
        return;
    }
    std::int32_t current = host.currentCarId();
    // An untouched copy, compared later to see whether a dialog changed the car.
    const Car stored = carOf(info_.car());
    Car car = stored;
    // Holds when no dialog is needed. For an estimate of car 7, a current car 5 asks
    // loadOtherVehicle(), no current car asks selectVehicle(), and a current car 7 asks nothing.
    auto answer = EstimateDialogs::Accepted;
    if (current != 0 && current != info_.carId()) {
        Car currentCar;
        host.loadCurrentVehicleRecord(currentCar);
        answer = estimateDialogs().loadOtherVehicle(car, currentCar);
    } else if (current == 0) {
        answer = estimateDialogs().selectVehicle(car);
    }
    // Declining leaves the estimate loaded with its own car record.
    if (answer != EstimateDialogs::Accepted)
        return;
    if (host.onlineCarId() != info_.onlineVehicleId())
        host.setOnlineCarId(info_.onlineVehicleId());
    // Read again, as the current car may have changed since the dialog was opened.
    current = host.currentCarId();
    // The estimate takes over the current car's record if the dialog altered the car or another
    // car is current now. When that record cannot be loaded, the stored one stays.
    if (!(car == stored) || (current != 0 && current != info_.carId())) {
        Car now;
        if (host.loadCurrentVehicleRecord(now))
            info_.setCar(carRecordOf(now));
    }
}

bool Estimate::lock(const std::string& path)
{
    switch (takeEstimateLock(path)) {
    case EstimateLockResult::Taken: lockPath_ = lockFilePath(path); return true;
    // No lock is held in this case, so lockPath_ is left alone, yet the estimate may be opened.
    case EstimateLockResult::Unlocked: return true;
    case EstimateLockResult::Locked: break;
    }
    reportEstimateLocked();
    return false;
}

// Saving ---------------------------------------------------------------------------------------

void Estimate::takeSerialNumber()
{
    // A number once taken is kept, so saving again, or retrying after a failed write, uses up no
    // further one.
    if (serialNumber_ != 0)
        return;
    EstimateNumberFile numbers(EstimateFiles::current());
    serialNumber_ = numbers.next();
    modified_ = true;
}

bool Estimate::save()
{
    estimateHost().reportToUpdateAgent(kSaveEvent, "");
    // Nothing to save counts as success and asks for no name.
    if (!hasUnsavedData())
        return true;
    // Copied before the dialog, which receives info_ itself and may change the name in it.
    std::string oldName = info_.estimateName();
    if (estimateDialogs().askName(info_) != EstimateDialogs::Accepted)
        return false;
    // Taken only after the name is accepted, so a cancelled save uses up no number.
    takeSerialNumber();

    // A new name sends the estimate to a new file; the old one stays listed.
    bool renamed = info_.estimateName() != oldName;
    EstimateFiles folder = EstimateFiles::current();
    EstimateDirectory::Update entry;
    // For a renamed estimate both names stay empty, which makes update() reserve a new file. An
    // older name of another form is left out too, and update() derives one from the file number.
    if (!renamed) {
        entry.fileName = info_.fileName();
        if (olderFileNumber(info_.olderFileName()))
            entry.olderFileName = info_.olderFileName();
    }
    entry.name = info_.estimateName();
    entry.vid = info_.vid();
    entry.serialNumber = serialNumber_;
    entry.guid = info_.guid();
    entry.created = info_.created();
    entry.readOnly = info_.isReadOnly() ? 1 : 0;

    EstimateWaitCursor wait;
    EstimateDirectory index(folder);
    index.update(entry, [&](const EstimateDirectory::Update& names) {
        // The file carries its own names and save times; they stay only once it is written.
        EstimateInfo before = info_;
        try {
            info_.setLastSaved(names.savedText);
            info_.setFirstSaved(names.savedText);
            info_.setFileName(names.fileName);
            info_.setOlderFileName(names.olderFileName);
            std::ostringstream bytes;
            write(bytes);
            std::string path = folder.file(names.fileName);
            announceFolderChange("estimate file");
            if (!platform::writeFileAtomically(path, bytes.str()))
                throwFileError(std::strerror(errno), path);
        } catch (...) {
            // write() takes the names and times from info_, so they had to be set before writing.
            // Passing the exception on makes update() delete a reserved file and leave the index
            // unsaved.
            info_ = before;
            throw;
        }
    });

    // Stores the number to follow: after saving 1041 the profile holds 1042.
    if (newSerialFlag_ != 0)
        writeProfileInt(EstimateSetup::kSection, "EstimateSerialNumber", serialNumber_ + 1);
    // Reached only when file and index are both saved; an exception before this leaves the
    // estimate marked as unsaved.
    modified_ = false;
    info_.clearModified();
    rates_.setModified(false);
    clearModified(*root_);
    saved_ = true;
    exportOlderFiles(folder);  // the older copy is a courtesy: the save itself is done

    std::string path = folder.file(info_.fileName());
    // The paths differ after a first save, a rename or newFromPrevious(), and also when no lock
    // was held. Failing to get the new lock does not undo the save.
    if (lockPath_ != lockFilePath(path)) {
        releaseLock();
        if (takeEstimateLock(path) == EstimateLockResult::Taken)
            lockPath_ = lockFilePath(path);
    }
    if (renamed)
        estimateHost().broadcast(EstimateChangedCommand);
    return true;
}

void Estimate::newFromPrevious()
{
    // Zero makes the next save take a fresh serial number.
    serialNumber_ = 0;
    info_.setGuid(platform::newGuid());
    info_.setCreated(serverNow());
    info_.clearSaveTimes();
    // With the name empty, a name entered at the next save counts as renamed, so save() writes a
    // new file and the previous estimate keeps its own.
    info_.setEstimateName("");
    info_.setReadOnly(false);
    root_->renewIdentity();
    // The previous file is no longer being edited, so others may open it.
    releaseLock();
    estimateHost().broadcast(EstimateChangedCommand);
}

}  // namespace kez
