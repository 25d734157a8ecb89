// The main thread's apartment, entered apart from the application object because the object
// model's headers and the file system's headers each define the large-integer types.

#include "platform/com/Apartment.h"

namespace kez {

void enterComApartment() { CoInitialize(nullptr); }

}  // namespace kez
