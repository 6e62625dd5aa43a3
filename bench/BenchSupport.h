// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

// What the benchmarks that open windows share: the offscreen platform unless another is
// chosen, settings in a temporary folder, and the figures they print.

// Set up before the application is made, as the platform must be.
struct BenchEnvironment {
    BenchEnvironment()
    {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        qputenv("XDG_CONFIG_HOME", dir.path().toLocal8Bit());
        qputenv("XDG_STATE_HOME", dir.path().toLocal8Bit());
    }
    // Also a place for the benchmark's own files.
    QTemporaryDir dir;
};

// The processor time of this thread: on a shared machine it leaves out the time the thread
// waited for a processor.
inline double ThreadCpuMs()
{
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

inline void ReportTimes(const char* what, std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    std::printf("%s: median %.2f ms (min %.2f, max %.2f)\n", what, times[times.size() / 2],
                times.front(), times.back());
}
