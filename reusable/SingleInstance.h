#pragma once
// The single-instance rule of the suite's programs: a named mutex that the first program creates
// and keeps for its life. A program that finds the mutex made by another tells the user its own
// way and ends.

#include <string>

#include "platform/os/NamedMutex.h"

namespace BRReusable {

// Creates the mutex, "Global\"-prefixed name on systems from NT 5 on, else the plain name, and
// keeps the handle in `mutex` whenever the system returns one. True when another program
// already held the mutex.
bool otherInstanceRuns(const std::string& localName, const std::string& globalName,
                       HANDLE& mutex);

}  // namespace BRReusable
