// SPDX-FileCopyrightText: 2027 The Vexo alarm developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QGuiApplication;
class TForm1;

// Ties the window to the desktop session: a session manager's request to save (sent for
// checkpoints and for a log-out the user may still cancel) saves both files and the program keeps
// running; the application being told to quit closes the window, which saves.
void followSession(QGuiApplication& app, TForm1& form);

// When the connection to the display breaks (the X server or the compositor ended under the
// program, as a session does that ends without asking its programs first), Qt ends the process at
// once by exit(1). Until the window goes, such an end saves both files as a close does, and the
// program ends with exit code 0.
void saveWhenDisplayGoes(TForm1& form);
