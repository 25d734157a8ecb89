#pragma once
// The manufacturer archive: the current numbers and prices of the parts, by manufacturer. Part
// nodes look a part up by its number and take the archive's texts in place of the data base's.
// Kez is the one program that opens it; BRiShop and the parts-data library price parts from the
// data base.
//
// File layout (little-endian):
//   0: int32 count of manufacturer rows, then the rows {int16 make id, int32 archive code}; a
//      vehicle's make id (sign-extended) chooses the first row that has it.
//   An archive code is the offset of that manufacturer's index: int32 record count N (at most
//   32767), then N records of 24 bytes {name[20] scrambled and zero-padded, int32 value}, in
//   ascending order of the scrambled names compared as unsigned bytes up to their first zero.
//   A part's value is the offset of its entry: two scrambled zero-terminated texts, the price
//   and then the number.
// Scrambling: byte i of a text (up to its terminator) is exclusive-ored with byte i mod 10 of the
// archive's key; the same operation undoes it. The file and the key are settings ("Archive",
// "File" and "Key", the key as 20 hexadecimal digits).
//
// Every failing step shows an error box (string 40104 with the step, help id 3024) and throws
// ArchFileErr. Within one user action (ArchiveErrorAction) only the first failure shows its box:
// a page of many parts whose make the archive does not know asks one question, not one a part.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "data/FilePtr.h"

namespace kez {

class CarDb;

// Thrown after the error box; the catcher learns nothing more from it.
struct ArchFileErr : PlainError {
    explicit ArchFileErr(std::string failedStep) : step(std::move(failedStep)) {}
    // The error box's text.
    std::string text() const override;

    std::string step;
};

class ArchFile : public CarFilePtr {
public:
    static constexpr size_t kKeyLength = 10;
    static constexpr size_t kNameLength = 20;
    static constexpr size_t kRecordSize = 24;
    static constexpr std::int32_t kMostRecords = 32767;
    static constexpr size_t kLongestText = 255;
    static constexpr const char* kSection = "Archive";

    using Key = std::array<std::uint8_t, kKeyLength>;

    // Opens the archive and reads its manufacturer table; the vehicle file gives the make of a
    // vehicle.
    ArchFile(const std::string& path, const Key& key, CarDb& cars);

    // The value of the name's record in the index at the offset (names are cut to 20
    // characters), or -1.
    std::int32_t find(std::int32_t indexOffset, const std::string& name);
    // Binary search of the current index for a scrambled name over record positions low to high.
    std::int32_t search(const std::string& scrambledName, std::int16_t low, std::int16_t high);
    // The archive code of the vehicle's make.
    std::int32_t manufacturerCode(std::int32_t carId);
    void seek(long offset) override;
    // n bytes at the position, as a text that ends at its first zero.
    std::string readName(size_t n);
    // The zero-terminated text at the position (at most kLongestText characters).
    std::string readText();
    // Scrambles or unscrambles a text, in place, up to its first zero.
    void unscramble(std::string& text) const;
    std::string unscrambled(std::string text) const;
    // Shows the error box (the first of the current user action only) and throws ArchFileErr.
    [[noreturn]] void reportError(const std::string& step);

    // The key of a setting's text: 20 hexadecimal digits; false for any other text.
    static bool parseKey(const std::string& text, Key& key);

private:
    struct MakeRow {
        std::int16_t makeId = 0;
        std::int32_t code = 0;
    };

    std::int32_t readInt(const char* step);
    void seekTo(long long offset);
    // Runs an operation on the file or the vehicle file; its FileErr or CarDbErr becomes the
    // archive's failure at the step.
    template <class Operation>
    auto guarded(const char* step, Operation&& operation);

    Key key_{};
    CarDb& cars_;
    std::vector<MakeRow> makes_;
    long long recordsStart_ = 0;  // of the current index's records
};

// One user action of a program (Kez: a message its loop takes from the queue): while one lasts,
// the archive's first failure shows its error box and the later ones only throw. Actions nest;
// the outermost one counts. Without an action every failure shows its box.
class ArchiveErrorAction {
public:
    ArchiveErrorAction();
    ~ArchiveErrorAction();
    ArchiveErrorAction(const ArchiveErrorAction&) = delete;
    ArchiveErrorAction& operator=(const ArchiveErrorAction&) = delete;
};

// The archive as the part nodes see it: the application lends its open archive, if any.
class ArchiveSource {
public:
    virtual ~ArchiveSource() = default;
    // Null when the application holds no archive.
    virtual ArchFile* archive() = 0;
};

// The process-wide source; null (the default) means no archive.
ArchiveSource* archiveSource();
void setArchiveSource(ArchiveSource* source);

// The archive the settings name ("Archive": "File", "Key"); null when no file is set. A set file
// that cannot be opened, or a key that is not 20 hexadecimal digits, is reported like every
// archive failure (ArchFileErr).
std::unique_ptr<ArchFile> openArchiveFromSettings(CarDb& cars);

// The program's archive: the one the settings name, opened when it is made and lent to the part
// nodes (the process-wide source) while it lives. Without a file in the settings, or when the
// archive cannot be opened (reported in its error box), the part nodes keep the data base's
// numbers and prices.
class SettingsArchive : public ArchiveSource {
public:
    // The vehicle file gives the make of a vehicle; it must outlive the archive.
    explicit SettingsArchive(CarDb& cars);
    ~SettingsArchive() override;
    SettingsArchive(const SettingsArchive&) = delete;
    SettingsArchive& operator=(const SettingsArchive&) = delete;

    ArchFile* archive() override { return file_.get(); }

private:
    std::unique_ptr<ArchFile> file_;
};

}  // namespace kez
