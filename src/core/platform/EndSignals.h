// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

namespace platform
{

// SIGTERM, SIGHUP and SIGINT end the program, but only once `beforeEnd` has run on the
// thread of the event loop: the handler itself only writes the signal's number to a pipe
// that the loop watches. The program then ends as the signal would have ended it.
void EndOnSignals(std::function<void()> beforeEnd);

// The connection to the display lost (the X server or the Wayland compositor gone): Qt ends
// the program itself once it has said so; `beforeEnd` runs first, on the thread of the event
// loop. Chains the message handler that was installed before.
void BeforeDisplayLost(std::function<void()> beforeEnd);

} // namespace platform
