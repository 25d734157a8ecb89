/*
 * Holds the single services object, made on first use and shared afterwards.
 */
#include "shell/services/ShellServices.h"

namespace kez {

ShellServices& shellServices()
{
    static ShellServices services;
    return services;
}

}  // namespace kez
