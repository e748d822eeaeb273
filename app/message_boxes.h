// SPDX-FileCopyrightText: 2027 The Vexo alarm developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>
#include <string>

class QWidget;

// The two ways the program speaks to the user. The window and the grid receive the boxes as a
// service, so that tests can answer them without blocking.
class MessageBoxes {
public:
    virtual ~MessageBoxes() = default;
    // One-line notice: the application title as caption, one OK button, no icon.
    virtual void message(const std::string& text) = 0;
    // An exception's report: stop icon, one OK button, text as errorBoxText gives it.
    virtual void error(const std::string& text) = 0;
    // The window the boxes belong to. A box then holds back input to that window alone, so that
    // the bell in the notification area (a window of its own) still takes clicks while a box
    // waits; without one a box holds back the whole program.
    virtual void setOwner(QWidget* owner) { static_cast<void>(owner); }
};

// Modal Qt message boxes, centred on the primary screen.
std::unique_ptr<MessageBoxes> makeSystemMessageBoxes();

// An exception's message as the error box shows it: a "." is added when the message is not empty
// and its last byte sorts after ".", so "x" and "?" get one and ".", "!" and ")" do not.
std::string errorBoxText(const std::string& message);
