// SPDX-FileCopyrightText: 2027 The Vexo alarm developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/message_boxes.h"

#include <QApplication>

#include <exception>
#include <string>
#include <utility>

// An exception's message; empty for one that is no std::exception.
std::string exceptionText(std::exception_ptr error);

// Shows an exception that escaped an event handler in the error box; the event loop goes on.
// An exception that is no std::exception gives a box with an empty text.
void reportException(MessageBoxes& boxes, std::exception_ptr error);

// Runs an event handler so that no exception crosses Qt's own frames.
template <typename Handler> void runHandler(MessageBoxes& boxes, Handler&& handler)
{
    try {
        std::forward<Handler>(handler)();
    } catch (...) {
        reportException(boxes, std::current_exception());
    }
}

// The application object: a last net for exceptions that reach the event dispatch.
class VexoApplication : public QApplication {
    Q_OBJECT
public:
    // The boxes must outlive the application object.
    VexoApplication(int& argc, char** argv, MessageBoxes& boxes);
    bool notify(QObject* receiver, QEvent* event) override;

private:
    MessageBoxes& m_boxes;
};
