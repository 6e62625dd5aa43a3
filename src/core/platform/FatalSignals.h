// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace platform
{

// On SIGABRT, SIGSEGV, SIGBUS, SIGFPE or SIGILL, writes the signal's name and a backtrace to
// stderr, then ends the program as the signal would have (same signal, core dump if enabled). The
// handler uses only async-signal-safe calls and runs on a stack of its own, so that a stack
// overflow is reported too.
void InstallFatalSignalHandler();

} // namespace platform
