/*
 * Reads the point offset through the registered session; the face name is fetched too but dropped.
 */
#include "shell/services/ProgramSession.h"

#include "shell/services/AppServices.h"

namespace kez {

int userFontOffset()
{
    std::string face;
    int offset = 0;
    if (ProgramSession* session = programSession())
        session->fontSettings(face, offset);
    return offset;
}

}  // namespace kez
