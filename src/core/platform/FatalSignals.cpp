// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/platform/FatalSignals.h"

#include <csignal>
#include <cstring>
#include <execinfo.h>
#include <unistd.h>

namespace platform
{

namespace
{

constexpr int FatalSignals[] = {SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL};

// Room for the handler when the program's own stack is what overflowed.
alignas(16) char g_altStack[64 * 1024];

void writeText(const char* text)
{
    ssize_t ignored = ::write(STDERR_FILENO, text, std::strlen(text));
    (void)ignored;
}

const char* signalName(int sig)
{
    switch (sig) {
    case SIGABRT:
        return "SIGABRT";
    case SIGSEGV:
        return "SIGSEGV";
    case SIGBUS:
        return "SIGBUS";
    case SIGFPE:
        return "SIGFPE";
    case SIGILL:
        return "SIGILL";
    default:
        return "fatal signal";
    }
}

void onFatalSignal(int sig)
{
    writeText("quillmere: ");
    writeText(signalName(sig));
    writeText(", backtrace:\n");
    void* frames[64];
    const int count = backtrace(frames, 64);
    backtrace_symbols_fd(frames, count, STDERR_FILENO);
    // The disposition is back to the default (SA_RESETHAND): the signal, raised again, ends
    // the program as it would have without this handler once the handler returns.
    raise(sig);
}

} // namespace

void InstallFatalSignalHandler()
{
    // backtrace() loads libgcc on its first call, which allocates: not in a signal handler.
    void* warmUp[1];
    backtrace(warmUp, 1);

    stack_t stack{};
    stack.ss_sp = g_altStack;
    stack.ss_size = sizeof g_altStack;
    sigaltstack(&stack, nullptr);

    struct sigaction action {
    };
    action.sa_handler = onFatalSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND | SA_ONSTACK;
    for (int sig : FatalSignals)
        sigaction(sig, &action, nullptr);
}

} // namespace platform
