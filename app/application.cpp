#include "app/application.h"

#include "app/message_boxes.h"

void reportException(std::exception_ptr error)
{
    std::string text;
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        text = e.what();
    } catch (...) {
        // Not one of ours: the report has no text.
    }
    messageBoxes().error(text);
}

VexoApplication::VexoApplication(int& argc, char** argv)
    : QApplication(argc, argv)
{
}

bool VexoApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        reportException(std::current_exception());
        return false;
    }
}
