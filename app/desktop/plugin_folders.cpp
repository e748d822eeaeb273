// SPDX-FileCopyrightText: 2027 The Vexo alarm developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/desktop/plugin_folders.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <optional>

namespace {

constexpr const char* kPluginPathVariable = "QT_PLUGIN_PATH";

// Qt's plugin folder as Qt named it before the application object existed: from then on a
// qt.conf beside the program would be read too.
QString& qtPluginFolder()
{
    static QString folder;
    return folder;
}

// The folders Qt may take for the program's own: the one of the running executable, and the one
// it finds from argv[0] when /proc is not there.
QStringList programFolders(const char* argv0)
{
    QStringList folders;
    auto add = [&](const QString& file) {
        if (file.isEmpty())
            return;
        const QString folder = QDir(QFileInfo(file).absolutePath()).canonicalPath();
        if (!folder.isEmpty() && !folders.contains(folder))
            folders.append(folder);
    };
    add(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath());
    if (argv0 && *argv0) {
        const QString name = QFile::decodeName(argv0);
        add(name.contains(u'/') ? name : QStandardPaths::findExecutable(name));
    }
    return folders;
}

} // namespace

void keepPluginsToQtsFolder(const char* argv0)
{
    qtPluginFolder() = QLibraryInfo::path(QLibraryInfo::PluginsPath);
    // A list set before the application object exists is not kept as it is: when the object is
    // built, Qt makes a new list that holds the program's folder, and carries over only what was
    // removed from its first list and what was added. The program's folder is in that first list
    // only when QT_PLUGIN_PATH names it, so it does while the first list is made; our list then
    // leaves it out, and the new list loses it too (with what QT_PLUGIN_PATH held).
    const std::optional<QByteArray> saved = qEnvironmentVariableIsSet(kPluginPathVariable)
        ? std::optional<QByteArray>(qgetenv(kPluginPathVariable))
        : std::nullopt;
    QByteArray listed = QFile::encodeName(programFolders(argv0).join(QDir::listSeparator()));
    if (saved)
        listed += QDir::listSeparator().toLatin1() + *saved;
    qputenv(kPluginPathVariable, listed);
    QCoreApplication::setLibraryPaths({ qtPluginFolder() });
    if (saved)
        qputenv(kPluginPathVariable, *saved);
    else
        qunsetenv(kPluginPathVariable);
}

void keepPluginsToQtsFolderAgain()
{
    if (QCoreApplication::libraryPaths() != QStringList { qtPluginFolder() })
        QCoreApplication::setLibraryPaths({ qtPluginFolder() });
}
