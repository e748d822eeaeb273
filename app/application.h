#pragma once

#include <QApplication>

#include <exception>
#include <utility>

// Shows an exception that escaped an event handler in the error box; the event loop goes on.
// An exception that is no std::exception gives a box with an empty text.
void reportException(std::exception_ptr error);

// Runs an event handler so that no exception crosses Qt's own frames.
template <typename Handler> void runHandler(Handler&& handler)
{
    try {
        std::forward<Handler>(handler)();
    } catch (...) {
        reportException(std::current_exception());
    }
}

// The application object: a last net for exceptions that reach the event dispatch.
class VexoApplication : public QApplication {
    Q_OBJECT
public:
    VexoApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};
