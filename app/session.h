#pragma once

class QGuiApplication;
class TForm1;

// Ties the window to the desktop session: a session manager's request to save (sent for
// checkpoints and for a log-out the user may still cancel) saves both files and the program keeps
// running; the application being told to quit closes the window, which saves.
void followSession(QGuiApplication& app, TForm1& form);
