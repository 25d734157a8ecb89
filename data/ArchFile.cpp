#include "data/ArchFile.h"

#include <atomic>
#include <charconv>
#include <cstring>
#include <mutex>

#include "data/CarDb.h"
#include "data/KezException.h"
#include "platform/os/ByteCodec.h"
#include "platform/os/MessageBox.h"
#include "platform/os/StringTable.h"
#include "settings/ProfileFunctions.h"
#include "resources/data/DataResources.h"

namespace kez {

namespace {

constexpr UINT kArchiveErrorString = IDS_ARCHIVE_ERROR;
constexpr DWORD kArchiveErrorHelpId = IDH_ARCHIVE_ERROR;
constexpr size_t kMakeRowSize = 6;

ArchiveSource* g_archiveSource = nullptr;

// The user action under way (ArchiveErrorAction): how deep actions are nested, and whether the
// action has shown a box.
std::atomic<int> g_actionDepth{0};
std::atomic<bool> g_actionReported{false};

std::string archiveErrorText(const std::string& step)
{
    static std::once_flag once;
    std::call_once(once, [] {
        if (!platform::StringTable::contains(kArchiveErrorString))
            platform::StringTable::add(kArchiveErrorString,
                                       "Unable to read the parts archive: %s.");
    });
    return formatMessage(platform::StringTable::text(kArchiveErrorString), {step});
}

// The error box, unless the user action under way has shown one, and then ArchFileErr.
[[noreturn]] void failArchive(const std::string& step)
{
    if (g_actionDepth.load() == 0 || !g_actionReported.exchange(true))
        platform::showMessageBox(nullptr, archiveErrorText(step), "",
                                 MB_OK | MB_ICONERROR | MB_HELP, kArchiveErrorHelpId);
    throw ArchFileErr(step);
}

}  // namespace

std::string ArchFileErr::text() const { return archiveErrorText(step); }

template <class Operation>
auto ArchFile::guarded(const char* step, Operation&& operation)
{
    try {
        return operation();
    } catch (const FileErr&) {
        reportError(step);
    } catch (const CarDbErr&) {
        reportError(step);
    }
}

ArchFile::ArchFile(const std::string& path, const Key& key, CarDb& cars) : key_(key), cars_(cars)
{
    guarded("opening", [&] { open(path, "rb"); });
    std::int32_t count = readInt("reading the manufacturer table");
    long fileSize = guarded("reading the manufacturer table", [&] { return size(); });
    if (count < 0 || static_cast<long long>(count) * static_cast<long long>(kMakeRowSize) > fileSize - 4)
        reportError("reading the manufacturer table");
    makes_.resize(static_cast<size_t>(count));
    for (auto& row : makes_) {
        readShort(row.makeId);
        row.code = readInt("reading the manufacturer table");
    }
}

void ArchFile::reportError(const std::string& step) { failArchive(step); }

ArchiveErrorAction::ArchiveErrorAction()
{
    if (g_actionDepth.fetch_add(1) == 0)
        g_actionReported = false;
}

ArchiveErrorAction::~ArchiveErrorAction() { g_actionDepth.fetch_sub(1); }

std::int32_t ArchFile::readInt(const char* step)
{
    std::uint8_t bytes[4];
    guarded(step, [&] { read(bytes, sizeof bytes); });
    return static_cast<std::int32_t>(platform::getLE32(bytes));
}

void ArchFile::seek(long offset) { seekTo(offset); }

void ArchFile::seekTo(long long offset)
{
    guarded("seeking", [&] { CarFilePtr::seek(static_cast<long>(offset)); });
}

std::string ArchFile::readName(size_t n)
{
    std::string bytes(n, '\0');
    if (n)
        guarded("reading string", [&] { read(bytes.data(), n); });
    bytes.resize(std::strlen(bytes.c_str()));
    return bytes;
}

std::string ArchFile::readText()
{
    std::string text;
    for (;;) {
        char c = 0;
        guarded("reading string", [&] { read(&c, 1); });
        if (c == '\0')
            return text;
        if (text.size() == kLongestText)
            reportError("reading string");
        text += c;
    }
}

void ArchFile::unscramble(std::string& text) const
{
    for (size_t i = 0; i < text.size() && text[i] != '\0'; ++i)
        text[i] = static_cast<char>(text[i] ^ key_[i % kKeyLength]);
}

std::string ArchFile::unscrambled(std::string text) const
{
    unscramble(text);
    return text;
}

std::int32_t ArchFile::find(std::int32_t indexOffset, const std::string& name)
{
    seek(indexOffset);
    std::int32_t count = readInt("reading index");
    if (count < 0 || count > kMostRecords)
        reportError("reading index");
    recordsStart_ = static_cast<long long>(indexOffset) + 4;
    std::string scrambled = unscrambled(name.substr(0, kNameLength));
    // A name is compared up to its first zero, which scrambling may have made.
    scrambled.resize(std::strlen(scrambled.c_str()));
    return search(scrambled, 0, static_cast<std::int16_t>(count - 1));
}

std::int32_t ArchFile::search(const std::string& scrambledName, std::int16_t low,
                              std::int16_t high)
{
    while (high >= low) {
        auto mid = static_cast<std::int16_t>((low + high) / 2);
        seekTo(recordsStart_ + static_cast<long long>(kRecordSize) * mid);
        std::string recordName = readName(kNameLength);
        int order = std::strcmp(scrambledName.c_str(), recordName.c_str());
        if (order == 0)
            return readInt("reading string");
        if (order < 0)
            high = static_cast<std::int16_t>(mid - 1);
        else
            low = static_cast<std::int16_t>(mid + 1);
    }
    return -1;
}

std::int32_t ArchFile::manufacturerCode(std::int32_t carId)
{
    Car car = guarded("reading the vehicle file", [&] { return cars_.find(carId, false); });
    for (const auto& row : makes_)
        if (row.makeId == car.makeId)
            return row.code;
    reportError("No Manufacturer Match Found");
}

bool ArchFile::parseKey(const std::string& text, Key& key)
{
    if (text.size() != 2 * kKeyLength)
        return false;
    for (size_t i = 0; i < kKeyLength; ++i) {
        const char* digits = text.data() + 2 * i;
        auto [end, error] = std::from_chars(digits, digits + 2, key[i], 16);
        if (error != std::errc() || end != digits + 2)
            return false;
    }
    return true;
}

ArchiveSource* archiveSource() { return g_archiveSource; }

void setArchiveSource(ArchiveSource* source) { g_archiveSource = source; }

std::unique_ptr<ArchFile> openArchiveFromSettings(CarDb& cars)
{
    std::string path = getProfileString(ArchFile::kSection, "File", "");
    if (path.empty())
        return nullptr;
    ArchFile::Key key{};
    if (!ArchFile::parseKey(getProfileString(ArchFile::kSection, "Key", ""), key))
        failArchive("reading the key");
    return std::make_unique<ArchFile>(path, key, cars);
}

SettingsArchive::SettingsArchive(CarDb& cars)
{
    try {
        file_ = openArchiveFromSettings(cars);
    } catch (const ArchFileErr&) {
        // Reported by the archive; the data base's texts stay.
    }
    setArchiveSource(this);
}

SettingsArchive::~SettingsArchive()
{
    if (archiveSource() == this)
        setArchiveSource(nullptr);
}

}  // namespace kez
