// SPDX-FileCopyrightText: 2027 The Vexo alarm developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/desktop/wall_sleep.h"

#include <QSocketNotifier>

#include <memory>
#include <string>
#include <utility>

#include <cerrno>
#include <cstring>
#include <sys/inotify.h>
#include <sys/timerfd.h>
#include <unistd.h>

namespace {

// The descriptors a sleep waits on, made when the first sleep is asked for.
class SleepDescriptors final {
public:
    SleepDescriptors(int timer, const std::string& zoneFolder, WallSleep& owner)
        : m_timer(timer)
        , m_timerReady(timer, QSocketNotifier::Read)
        , m_owner(owner)
    {
        m_timerReady.setEnabled(false);
        QObject::connect(&m_timerReady, &QSocketNotifier::activated, &owner, [this] {
            // A clock set ends the wait with ECANCELED; an expiry reads its count. Either way the
            // window plans again from the clock as it now is.
            std::uint64_t expiries = 0;
            [[maybe_unused]] const ssize_t got = ::read(m_timer, &expiries, sizeof expiries);
            m_timerReady.setEnabled(false);
            emit m_owner.woke();
        });
        // The zone is the folder's localtime, which tools replace by a rename rather than
        // rewrite: watch the folder for that name.
        m_zone = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (m_zone >= 0
            && ::inotify_add_watch(m_zone, zoneFolder.c_str(),
                   IN_CREATE | IN_MOVED_TO | IN_CLOSE_WRITE | IN_DELETE | IN_ATTRIB
                       | IN_DONT_FOLLOW)
                < 0) {
            ::close(m_zone);
            m_zone = -1;
        }
        if (m_zone >= 0) {
            m_zoneReady = std::make_unique<QSocketNotifier>(m_zone, QSocketNotifier::Read);
            m_zoneReady->setEnabled(false);
            QObject::connect(m_zoneReady.get(), &QSocketNotifier::activated, &owner, [this] {
                if (zoneChanged())
                    emit m_owner.woke();
            });
        }
    }

    SleepDescriptors(const SleepDescriptors&) = delete;
    SleepDescriptors& operator=(const SleepDescriptors&) = delete;

    ~SleepDescriptors()
    {
        m_zoneReady.reset();
        if (m_zone >= 0)
            ::close(m_zone);
        m_timerReady.setEnabled(false);
        ::close(m_timer);
    }

    // False when the system refuses the timer (a moment it cannot take): then nothing is armed.
    bool sleepUntil(std::int64_t epochMs)
    {
        itimerspec spec {};
        spec.it_value.tv_sec = static_cast<time_t>(epochMs / 1000);
        spec.it_value.tv_nsec = static_cast<long>(epochMs % 1000) * 1'000'000L;
        // Cancelled by a clock set: the moment of the next alarm moves with the clock.
        if (::timerfd_settime(m_timer, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &spec, nullptr)
            != 0) {
            cancel();
            return false;
        }
        m_timerReady.setEnabled(true);
        if (m_zoneReady) {
            zoneChanged(); // what happened while awake is no news
            m_zoneReady->setEnabled(true);
        }
        return true;
    }

    void cancel()
    {
        // Disarming a valid timer cannot fail; and were it to, the notifier is off all the same,
        // so no expiry reaches the window.
        const itimerspec none {};
        ::timerfd_settime(m_timer, 0, &none, nullptr);
        m_timerReady.setEnabled(false);
        if (m_zoneReady)
            m_zoneReady->setEnabled(false);
    }

private:
    // Reads every waiting event of the /etc watch; true when one names localtime.
    bool zoneChanged()
    {
        alignas(inotify_event) char buffer[4096];
        bool changed = false;
        for (;;) {
            const ssize_t got = ::read(m_zone, buffer, sizeof buffer);
            if (got <= 0)
                return changed;
            for (ssize_t at = 0; at < got;) {
                inotify_event event;
                std::memcpy(&event, buffer + at, sizeof event);
                const char* name = buffer + at + sizeof event;
                if (event.len > 0 && std::strcmp(name, "localtime") == 0)
                    changed = true;
                at += static_cast<ssize_t>(sizeof event + event.len);
            }
        }
    }

    int m_timer;
    QSocketNotifier m_timerReady;
    WallSleep& m_owner;
    int m_zone = -1;
    std::unique_ptr<QSocketNotifier> m_zoneReady;
};

class SystemSleep final : public WallSleep {
public:
    explicit SystemSleep(std::string zoneFolder)
        : m_zoneFolder(std::move(zoneFolder))
    {
    }

    bool sleepUntil(std::int64_t epochMs) override
    {
        if (!m_descriptors) {
            const int timer = ::timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC);
            if (timer < 0)
                return false;
            m_descriptors = std::make_unique<SleepDescriptors>(timer, m_zoneFolder, *this);
        }
        return m_descriptors->sleepUntil(epochMs);
    }

    void cancel() override
    {
        if (m_descriptors)
            m_descriptors->cancel();
    }

private:
    std::string m_zoneFolder;
    std::unique_ptr<SleepDescriptors> m_descriptors;
};

} // namespace

std::unique_ptr<WallSleep> makeSystemSleep(const std::string& zoneFolder)
{
    return std::make_unique<SystemSleep>(zoneFolder);
}
