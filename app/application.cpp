#include "app/application.h"

void reportException(MessageBoxes& boxes, std::exception_ptr error)
{
    std::string text;
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        text = e.what();
    } catch (...) {
        // Not one of ours: the report has no text.
    }
    boxes.error(text);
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
        return false;
    }
}
