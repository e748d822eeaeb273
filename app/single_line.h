#pragma once

class QLineEdit;

// Makes a line edit take text the way a one-line field should: pasted or dropped text ends at its
// first line break, and the text around the insertion stays. A line break in a message would
// otherwise split its alarm into two lines of the alarms file and break the settings file.
void keepSingleLine(QLineEdit* edit);
