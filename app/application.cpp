// SPDX-FileCopyrightText: 2027 The Vexo alarm developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/application.h"

std::string exceptionText(std::exception_ptr error)
{
    try {
        // An exception_ptr reveals its type only when rethrown; it must not be null.
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        // Not one of ours: the report has no text.
    }
    return {};
}

void reportException(MessageBoxes& boxes, std::exception_ptr error)
{
    boxes.error(exceptionText(error));
}

VexoApplication::VexoApplication(int& argc, char** argv, MessageBoxes& boxes)
    : QApplication(argc, argv)
    , m_boxes(boxes)
{
}

bool VexoApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        reportException(m_boxes, std::current_exception());
        // Tells Qt the event was not handled.
        return false;
    }
}
