// A test's way of killing the despooler at an exact point of a job:
// ORVANE_TEST_KILL_AT=STAGE or STAGE@CARD (cards counted from 1) makes the
// despooler end itself with SIGKILL the first time it reaches that point
// in the state directory, as a crash there would. Stages, in job order:
// "before-send", "mid-card", "card-end", "accepted", "end-doc",
// "before-remove". Without the variable it does nothing.
#pragma once

namespace platform::spooler {

// `card` counts from 0.
void DespoolTestHook(const char* stage, int card);

}  // namespace platform::spooler
