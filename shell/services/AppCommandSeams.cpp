/*
 * Holds the single seams object, made on the first call and shared afterwards.
 */
#include "shell/services/AppCommandSeams.h"

namespace kez {

AppCommandSeams& appCommandSeams()
{
    static AppCommandSeams seams;
    return seams;
}

}  // namespace kez
