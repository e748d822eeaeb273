// SPDX-FileCopyrightText: 2027 The Vexo alarm developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QLineEdit;
class QString;

// Makes a line edit take text the way a one-line field should: typed, pasted or dropped text ends
// at its first line break, loses NUL and every other control character, and has its tabs turned
// into spaces; the text around the insertion stays as it was. A line break would split an alarm
// into two lines of the alarms file, and a NUL would end the file's text at the next load.
void keepSingleLine(QLineEdit* edit);

// Shows text that is already the field's own (a message from the alarms file) exactly as it is:
// only what is typed, pasted or dropped is cleaned.
void setOwnText(QLineEdit* edit, const QString& text);
