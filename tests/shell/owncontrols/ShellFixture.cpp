/*
 * Directs RecordingFeature's menu command and ids 400 to 499 to its handlers; other messages go on
 * to Feature's map.
 */
#include "tests/shell/owncontrols/ShellFixture.h"

namespace kez::test {

BEGIN_MESSAGE_MAP(RecordingFeature, Feature)
    ON_COMMAND(kFeatureMenuCommand, OnFeatureMenu)
    ON_COMMAND_RANGE(400, 499, OnRecorded)
END_MESSAGE_MAP()

}  // namespace kez::test
