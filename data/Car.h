#pragma once
// One vehicle: the 684-byte record that carries a car id with its year, make, model and engine
// through the program (current vehicle, vehicle history, estimates, data-base connection), and
// CarDbErr, the plain record the vehicle classes throw.

#include <cstddef>
#include <cstdint>
#include <string>

#include "data/PlainError.h"

namespace kez {

// On disk (little-endian; texts zero-terminated and zero-filled, each field followed by padding
// up to the next 4-byte boundary):
//   0 car id, 4 description[161], 168 year id, 172 year text[81], 256 make id, 260 make[81],
//   344 model id, 348 model[81], 432 engine id, 436 engine[81], 520 marker byte,
//   521 data-base file name[161], 682 padding to 684.
struct Car {
    static constexpr size_t kSize = 684;
    static constexpr size_t kNameLength = 80;          // year, make, model and engine texts
    static constexpr size_t kDescriptionLength = 160;  // "year make model engine"
    static constexpr size_t kDataFileLength = 160;     // such as "\main.adb"

    std::int32_t carId = 0;  // 0: no vehicle
    std::string description;
    std::int32_t yearId = 0;  // the model year itself, such as 1996
    std::string yearText;
    std::int32_t makeId = 0;
    std::string make;
    std::int32_t modelId = 0;
    std::string model;
    std::int32_t engineId = 0;
    std::string engine;
    char marker = 0;  // marker byte 1 of the vehicle-table record
    std::string dataFile;

    // Writes the 684 bytes; texts longer than their field are cut.
    void encodeTo(std::uint8_t* out) const;
    // Reads 684 bytes; a text ends at its first zero byte and is cut to its field's length.
    static Car decodeFrom(const std::uint8_t* in);

    bool operator==(const Car&) const = default;
};

// A failure of the vehicle file or the vehicle history. Thrown by value, caught by type; not a
// KezException.
struct CarDbErr : PlainError {
    static constexpr std::int32_t kTitle = 1494;
    enum Code : std::int32_t {
        HistoryWriteFailed = 1477,
        HistoryReadFailed = 1478,      // detail: the history path
        VehicleFileReadFailed = 1483,
        OutOfRange = 1487,             // a list, table or index argument, or a missing argument
        WrongVersion = 1491,
        VehicleFileOpenFailed = 1493,  // detail: the absolute path
        ConfirmClearHistory = 1495,
        ConfirmClearVehicle = 1496,
        ConfirmClearVehicleAndPage = 1497,
    };

    CarDbErr(std::int32_t message, std::string detailText = {});

    std::int32_t title = kTitle;
    std::int32_t messageId;
    std::string detail;  // at most 1023 characters

    // The message text with the detail put in.
    std::string text() const override;
    // Shows the text in a message box with the code's icon and, when it has one, a Help button.
    // Answers the box's answer.
    int report() const;
};

// Registers the texts of the vehicle layer's string resources (1477 to 1497, 40190, 40191) that
// the resource library has not registered; every user of those ids calls it first.
void registerVehicleTexts();

}  // namespace kez
