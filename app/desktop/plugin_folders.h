// SPDX-FileCopyrightText: 2027 The Vexo alarm developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Limits the folders Qt loads its plugins from to Qt's own plugin folder. Called before the
// application object is built, and once more right after it.
//
// Qt also looks in the program's own folder, and loads from there the image formats it tries at
// the first icon, the platform theme and the input method. A copy of the program in a folder that
// another user may write would run that user's code in the process of everyone who starts it,
// root's included.
void keepPluginsToQtsFolder(const char* argv0);

// The second call, once the application object exists: it keeps the list as it was made before,
// whatever the construction added.
void keepPluginsToQtsFolderAgain();
