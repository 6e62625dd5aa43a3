// SPDX-License-Identifier: GPL-3.0-or-later
// The fatal-signal handler, in child processes of the test: each one dies of its signal and
// leaves the signal's name and a backtrace on its stderr.
#include "core/platform/FatalSignals.h"

#include <QTest>

#include <csignal>
#include <cstdlib>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{

enum class Fault {
    Abort,
    ForbiddenWrite,
    StackOverflow,
    RaiseBus,
    RaiseFpe,
    KillSegv,
    IllegalInstruction
};

volatile int g_bottom = -1; // never reached: the recursion only ends in the overflow

[[gnu::noinline]] int recurse(int depth)
{
    volatile char frame[1024];
    frame[0] = char(depth);
    return depth == g_bottom ? 0 : recurse(depth + 1) + frame[0];
}

[[noreturn]] void commit(Fault fault)
{
    switch (fault) {
    case Fault::Abort:
        std::abort();
    case Fault::ForbiddenWrite: {
        // A page that allows no access: a real fault, which no sanitizer takes for its own.
        void* page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        *static_cast<volatile int*>(page) = 1;
        break;
    }
    case Fault::StackOverflow:
        recurse(0);
        break;
    case Fault::RaiseBus:
        raise(SIGBUS);
        break;
    case Fault::RaiseFpe:
        raise(SIGFPE);
        break;
    case Fault::KillSegv:
        kill(getpid(), SIGSEGV);
        break;
    case Fault::IllegalInstruction:
        __builtin_trap(); // ud2 on x86: a real SIGILL
        break;
    }
    _exit(0); // not reached when the handler ends the process as the signal would
}

struct Outcome {
    int status = 0;
    QByteArray stderrText;
};

Outcome runChild(Fault fault)
{
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        qFatal("pipe");
    const pid_t pid = fork();
    if (pid == 0) {
        const rlimit noCore{0, 0};
        setrlimit(RLIMIT_CORE, &noCore);
        dup2(pipeFds[1], STDERR_FILENO);
        close(pipeFds[0]);
        close(pipeFds[1]);
        platform::InstallFatalSignalHandler();
        commit(fault);
    }
    close(pipeFds[1]);
    Outcome out;
    char buffer[4096];
    ssize_t n;
    while ((n = read(pipeFds[0], buffer, sizeof buffer)) > 0)
        out.stderrText.append(buffer, n);
    close(pipeFds[0]);
    waitpid(pid, &out.status, 0);
    return out;
}

} // namespace

class TestFatalSignals : public QObject
{
    Q_OBJECT
private slots:
    void fatalSignalExplainsItself_data();
    void fatalSignalExplainsItself();
};

void TestFatalSignals::fatalSignalExplainsItself_data()
{
    QTest::addColumn<int>("fault");
    QTest::addColumn<int>("signal");
    QTest::addColumn<QByteArray>("name");
    QTest::newRow("abort") << int(Fault::Abort) << SIGABRT << QByteArray("SIGABRT");
    QTest::newRow("write to a page that allows no access")
        << int(Fault::ForbiddenWrite) << SIGSEGV << QByteArray("SIGSEGV");
    QTest::newRow("SIGSEGV sent by kill")
        << int(Fault::KillSegv) << SIGSEGV << QByteArray("SIGSEGV");
    QTest::newRow("SIGBUS") << int(Fault::RaiseBus) << SIGBUS << QByteArray("SIGBUS");
    QTest::newRow("SIGFPE") << int(Fault::RaiseFpe) << SIGFPE << QByteArray("SIGFPE");
    QTest::newRow("illegal instruction")
        << int(Fault::IllegalInstruction) << SIGILL << QByteArray("SIGILL");
#if !defined(__SANITIZE_ADDRESS__)
    // The sanitizer's own stack guard handles this one before the handler.
    QTest::newRow("stack overflow")
        << int(Fault::StackOverflow) << SIGSEGV << QByteArray("SIGSEGV");
#endif
}

void TestFatalSignals::fatalSignalExplainsItself()
{
    QFETCH(int, fault);
    QFETCH(int, signal);
    QFETCH(QByteArray, name);
    const Outcome out = runChild(Fault(fault));
    QVERIFY2(WIFSIGNALED(out.status), out.stderrText.constData());
    QCOMPARE(WTERMSIG(out.status), signal);
    QVERIFY2(out.stderrText.startsWith("quillmere: " + name + ", backtrace:\n"),
             out.stderrText.constData());
    // backtrace_symbols_fd writes one line per frame: "file(symbol+offset)[address]".
    const QList<QByteArray> lines = out.stderrText.split('\n');
    int frames = 0;
    bool ownFrame = false;
    for (const QByteArray& line : lines) {
        if (line.contains("[0x")) {
            ++frames;
            ownFrame = ownFrame || line.contains("tst_fatalsignals");
        }
    }
    QVERIFY2(frames >= 3, out.stderrText.constData());
    QVERIFY2(ownFrame, out.stderrText.constData());
}

QTEST_GUILESS_MAIN(TestFatalSignals)
#include "tst_fatalsignals.moc"
