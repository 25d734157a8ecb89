#pragma once
// The disc information of a data location, read from its marker file "brimolt.ver": five text
// lines ending in CR LF holding the disc's name, two texts, the release date as month/day/year
// and a fifth text (a marker without carriage returns gives empty lines). Two discs are the same
// disc when their names are equal. Reading a marker also checks the disc against the program: a
// disc released two months or more after the program ends the program, unless
// "Options"/"IN_HOUSE" is set.

#include <ctime>
#include <memory>
#include <string>
#include <string_view>

namespace kez {

class DOSDevice;

class DiscInfo {
public:
    static constexpr const char* kMarkerName = "\\brimolt.ver";
    // Markers are a few lines; only this much of a marker file is read.
    static constexpr size_t kMaxMarkerSize = 64 * 1024;

    // Reads the marker at the device-relative name (beginning with '\'); when it cannot be
    // opened, the marker at the device root is tried. DeviceException 2020 ("Opening discInfo",
    // the name) when neither opens; a name without '\' that cannot be opened gives an empty
    // record.
    static std::unique_ptr<DiscInfo> read(DOSDevice& device, const std::string& markerName);
    // Fills the record from the marker's text, then checks the release date.
    static void parse(std::string_view text, DiscInfo& info);

    const std::string& name() const { return name_; }
    // Day, month (0-11) and years since 1900 are set; every other field is 0.
    const std::tm& releaseDate() const { return releaseDate_; }
    const std::string& secondText() const { return second_; }
    const std::string& thirdText() const { return third_; }
    const std::string& fifthText() const { return fifth_; }

private:
    // Ends the program (message 40161) when the disc is newer than the program: a later year,
    // or in the same year a stored month (0-11) above the program's (1-12).
    void checkRelease() const;

    std::tm releaseDate_{};
    std::string name_;
    std::string second_;
    std::string third_;
    std::string fifth_;
};

// A month/day/year date text as a calendar time: day, month (0-11) and years since 1900 are set.
// Numbers are read as atoi reads them; a field that is missing (no '/' before it) stays 0.
std::tm parseDate(std::string_view text);

// Registers the texts of the device layer's string resources (33033, 40161) that the resource
// library has not registered.
void registerDeviceTexts();

}  // namespace kez
