// SPDX-FileCopyrightText: 2027 The Vexo alarm developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/desktop/unix_signals.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

int pipeFds[2] = { -1, -1 };
constexpr int kSignals[] = { SIGTERM, SIGHUP, SIGINT };

void onSignal(int signal)
{
    const int saved = errno;
    // The first signal asks for the close; the next one acts as if there were no handler, so a
    // program stuck before or during its close can still be ended at once. The saves replace
    // their files atomically, so such an end never leaves half a file.
    struct sigaction fallback { };
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    for (const int other : kSignals)
        ::sigaction(other, &fallback, nullptr);
    const unsigned char byte = static_cast<unsigned char>(signal);
    // Nothing to do when the pipe is full: a close is already on its way.
    [[maybe_unused]] ssize_t written = ::write(pipeFds[1], &byte, 1);
    errno = saved;
}

} // namespace

UnixSignals::UnixSignals(QObject* parent)
    : QObject(parent)
{
    if (pipeFds[0] < 0 && ::pipe2(pipeFds, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    m_notifier = new QSocketNotifier(pipeFds[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [this] {
        unsigned char byte = 0;
        while (::read(pipeFds[0], &byte, 1) == 1)
            emit terminationRequested(byte);
    });
    struct sigaction action { };
    action.sa_handler = onSignal;
    // The three block one another while the handler runs, so that two arriving together still
    // count as a first and a second.
    sigemptyset(&action.sa_mask);
    for (const int signal : kSignals)
        sigaddset(&action.sa_mask, signal);
    action.sa_flags = SA_RESTART;
    for (const int signal : kSignals)
        ::sigaction(signal, &action, nullptr);
}

// The handlers stay: a first signal that comes while the program is ending only writes to the
// pipe, where the default action would kill it before it returns its exit code.
UnixSignals::~UnixSignals() = default;
