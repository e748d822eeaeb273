// SPDX-FileCopyrightText: 2027 The Vexo alarm developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Unit1.h"
#include "app/application.h"
#include "app/command_line.h"
#include "app/desktop/bus_autolaunch.h"
#include "app/desktop/desktop_session.h"
#include "app/desktop/plugin_folders.h"
#include "app/desktop/preload.h"
#include "app/desktop/session.h"
#include "app/desktop/tray_icon.h"
#include "app/desktop/unix_signals.h"
#include "app/icons.h"
#include "app/message_boxes.h"
#include "app/trace.h"
#include "files/stderr_line.h"
#include "platform/autostart_registry.h"
#include "platform/exe_path.h"
#include "platform/regional.h"
#include "platform/system_clock.h"
#include "platform/user_files.h"

#include <chrono>
#include <csignal>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

// How long a notification area may take to appear after the program has started.
constexpr std::chrono::seconds kPanelWait { 15 };

} // namespace

int main(int argc, char** argv)
{
    if (const std::optional<int> answered = answerInformationOptions(argc, argv))
        return *answered;
    refuseBusAutolaunch();
    // A stderr whose reader has gone must not end the program at its next line, which may come
    // at the tick before an alarm: a failed write to it changes nothing.
    std::signal(SIGPIPE, SIG_IGN);
    // Beyond those two the program takes no command line; Qt sees only the program name, and the
    // platform chosen for the session.
    std::string platform = qtPlatformForSession();
    // Started where no screen is (a service, a shell over ssh), the program says why it does not
    // show up, and ends as it always does.
    if (const std::string reason = missingDisplay(platform); !reason.empty()) {
        vexo::stderrLine("no display to show the window on: " + reason);
        return 0;
    }
    char platformOption[] = "-platform";
    std::vector<char*> qtArgv;
    if (argc > 0) {
        qtArgv.push_back(argv[0]);
        if (!platform.empty()) {
            qtArgv.push_back(platformOption);
            qtArgv.push_back(platform.data());
        }
    }
    qtArgv.push_back(nullptr);
    int qtArgc = static_cast<int>(qtArgv.size()) - 1;
    const std::unique_ptr<MessageBoxes> boxes = makeSystemMessageBoxes();
    keepPluginsToQtsFolder(argc > 0 ? argv[0] : nullptr);
    // Alongside the application object's own set-up, which uses no fonts.
    const std::jthread fonts = preloadFontConfiguration();
    std::optional<PlatformStartGuard> platformStart(std::in_place, platform);
    VexoApplication app(qtArgc, qtArgv.data(), *boxes);
    platformStart.reset();
    keepPluginsToQtsFolderAgain();
    // Joined before the application object goes.
    const std::jthread bus = preconnectSessionBus();
    std::unique_ptr<TForm1> form;
    std::unique_ptr<vexo::ToneGenerator> tone;
    vexo::SystemClock clock;
    try {
        QApplication::setApplicationDisplayName(QStringLiteral("Vexo alarm"));
        QApplication::setDesktopFileName(QStringLiteral("vexo-alarm"));
        QApplication::setWindowIcon(windowBellIcon());
        QApplication::setQuitOnLastWindowClosed(false);

        // A signal or the end of the session closes the window the way a user would, so the
        // files are saved. One that comes while the start sequence waits for a box closes the box
        // and then the window, before it is ever shown.
        UnixSignals unixSignals;
        bool closeRequested = false;
        QObject::connect(&unixSignals, &UnixSignals::terminationRequested, &app, [&] {
            if (form) {
                form->close();
                return;
            }
            closeRequested = true;
            if (QWidget* box = QApplication::activeModalWidget())
                box->close();
        });

        // Qt decides between the two kinds of notification area when the icon is made, so the
        // wait for a late one comes first. Ended by a signal, the program has loaded nothing and
        // has nothing to save.
        waitForNotificationArea(kPanelWait, [&] { return closeRequested; });
        if (closeRequested)
            return 0;

        tone = vexo::makeSystemTone([] { Trace::event("tone-underflow"); });
        FormServices services;
        services.clock = &clock;
        services.tone = tone.get();
        services.boxes = boxes.get();
        services.tray = makeSystemTrayIcon();
        services.registry = [] { return std::make_unique<vexo::AutostartRegistry>(); };
        services.executablePath = vexo::executablePath();
        services.filePlaces = vexo::filePlacesOnThisMachine(services.executablePath);
        services.sleep = makeSystemSleep();
        services.timeSettings = [] { return vexo::readTimeSettings(); };
        services.compositorPlacesWindow = compositorPlacesWindows();

        form = std::make_unique<TForm1>(std::move(services));
        followSession(app, *form);
        saveWhenDisplayGoes(*form);
        if (closeRequested) {
            form->close();
            return 0;
        }
        form->show();
        QApplication::exec();
    } catch (...) {
        // The program ends here: a user who started it from a terminal reads why there too.
        vexo::stderrLine(errorBoxText(exceptionText(std::current_exception())));
        reportException(*boxes, std::current_exception());
    }
    form.reset();
    return 0;
}
