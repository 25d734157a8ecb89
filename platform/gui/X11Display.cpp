#include "platform/gui/DisplayBackend.h"

namespace platform::gui {

DisplayBackend* openX11Display() { return nullptr; }

}  // namespace platform::gui
