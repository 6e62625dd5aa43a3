// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/platform/EndSignals.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QThread>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace platform
{

namespace
{

constexpr int EndingSignals[] = {SIGTERM, SIGHUP, SIGINT};

int g_pipe[2] = {-1, -1};

void onEndingSignal(int sig)
{
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(sig);
    ssize_t ignored = ::write(g_pipe[1], &byte, 1);
    (void)ignored;
    errno = saved;
}

std::function<void()>& displayLost()
{
    static std::function<void()> callback;
    return callback;
}

QtMessageHandler g_previousHandler = nullptr;

void onMessage(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    // What Qt's xcb and Wayland plugins say just before they end the program.
    static bool running = false;
    if (!running && displayLost() && qApp && QThread::currentThread() == qApp->thread() &&
        (text.startsWith(QLatin1String("The X11 connection broke")) ||
         text.startsWith(QLatin1String("The Wayland connection broke")))) {
        running = true;
        displayLost()();
    }
    if (g_previousHandler)
        g_previousHandler(type, context, text);
}

} // namespace

void EndOnSignals(std::function<void()> beforeEnd)
{
    if (g_pipe[0] >= 0 || ::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    auto* notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, qApp);
    QObject::connect(notifier, &QSocketNotifier::activated, notifier,
                     [notifier, beforeEnd = std::move(beforeEnd)] {
                         unsigned char byte = 0;
                         if (::read(g_pipe[0], &byte, 1) != 1)
                             return;
                         // Once: a second signal meanwhile changes nothing.
                         notifier->setEnabled(false);
                         beforeEnd();
                         const int sig = byte;
                         struct sigaction action {
                         };
                         action.sa_handler = SIG_DFL;
                         sigemptyset(&action.sa_mask);
                         ::sigaction(sig, &action, nullptr);
                         sigset_t set;
                         sigemptyset(&set);
                         sigaddset(&set, sig);
                         ::pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
                         ::raise(sig);
                     });
    struct sigaction action {
    };
    action.sa_handler = onEndingSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int sig : EndingSignals)
        ::sigaction(sig, &action, nullptr);
}

void BeforeDisplayLost(std::function<void()> beforeEnd)
{
    displayLost() = std::move(beforeEnd);
    g_previousHandler = qInstallMessageHandler(onMessage);
}

} // namespace platform
