#pragma once

#include <string>

// The two ways the program speaks to the user. Every modal box goes through this hook, so that
// tests can answer the boxes without blocking.
class MessageBoxes {
public:
    virtual ~MessageBoxes() = default;
    // One-line notice: the application title as caption, one OK button, no icon.
    virtual void message(const std::string& text) = 0;
    // An exception's report: stop icon, one OK button, text as errorBoxText gives it.
    virtual void error(const std::string& text) = 0;
};

// The boxes in use; the real ones unless a test installed its own.
MessageBoxes& messageBoxes();
// Installs boxes (nullptr restores the real ones). The caller keeps ownership.
void setMessageBoxes(MessageBoxes* boxes);

// An exception's message as the error box shows it: a "." is added when the message is not empty
// and its last byte sorts after ".", so "x" and "?" get one and ".", "!" and ")" do not.
std::string errorBoxText(const std::string& message);
