#include "app/Unit1.h"
#include "app/application.h"
#include "app/icons.h"
#include "app/message_boxes.h"
#include "app/session.h"
#include "app/tray_icon.h"
#include "app/unix_signals.h"
#include "platform/autostart_registry.h"
#include "platform/exe_path.h"
#include "platform/regional.h"
#include "platform/system_clock.h"
#include "platform/user_files.h"

#include <memory>

int main(int argc, char** argv)
{
    // The program takes no command line of its own; Qt sees only the program name.
    int qtArgc = argc > 0 ? 1 : 0;
    const std::unique_ptr<MessageBoxes> boxes = makeSystemMessageBoxes();
    VexoApplication app(qtArgc, argv, *boxes);
    std::unique_ptr<TForm1> form;
    std::unique_ptr<vexo::ToneGenerator> tone;
    vexo::SystemClock clock;
    try {
        QApplication::setApplicationDisplayName(QStringLiteral("Vexo alarm"));
        QApplication::setDesktopFileName(QStringLiteral("vexo-alarm"));
        QApplication::setWindowIcon(windowBellIcon());
        QApplication::setQuitOnLastWindowClosed(false);

        tone = vexo::makeSystemTone();
        FormServices services;
        services.clock = &clock;
        services.tone = tone.get();
        services.boxes = boxes.get();
        services.tray = makeSystemTrayIcon();
        services.registry = [] { return std::make_unique<vexo::AutostartRegistry>(); };
        services.executablePath = vexo::executablePath();
        services.userFilesFolder = vexo::perUserFolderFor(services.executablePath);
        services.timeSettings = [] { return vexo::readTimeSettings(); };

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

        form = std::make_unique<TForm1>(std::move(services));
        followSession(app, *form);
        if (closeRequested) {
            form->close();
            return 0;
        }
        form->show();
        QApplication::exec();
    } catch (...) {
        reportException(*boxes, std::current_exception());
    }
    form.reset();
    return 0;
}
