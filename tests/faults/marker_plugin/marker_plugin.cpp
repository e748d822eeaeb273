// SPDX-FileCopyrightText: 2027 The Vexo alarm developers
// SPDX-License-Identifier: GPL-3.0-or-later
// A plugin as someone could plant it beside a copy of the program. It does nothing as a plugin:
// whatever loads it leaves a file "<plugin>.ran" beside it, written by the code that runs as soon
// as the library is mapped, before Qt looks at what it holds.
#include <QObject>
#include <QtPlugin>

#include <dlfcn.h>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace {

__attribute__((constructor)) void leaveMark()
{
    Dl_info info {};
    if (::dladdr(reinterpret_cast<void*>(&leaveMark), &info) == 0 || !info.dli_fname)
        return;
    const std::string mark = std::string(info.dli_fname) + ".ran";
    const int fd = ::open(mark.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    if (fd >= 0)
        ::close(fd);
}

} // namespace

// Qt reads a plugin's interface and keys without loading it, and loads only one that matches
// what it looks for: the metadata is the plugin kind's own.
class MarkerPlugin : public QObject {
    Q_OBJECT
#if defined(MARKER_IMAGEFORMATS)
    Q_PLUGIN_METADATA(IID "org.qt-project.Qt.QImageIOHandlerFactoryInterface" FILE "keys.json")
#elif defined(MARKER_PLATFORMTHEMES)
    Q_PLUGIN_METADATA(
        IID "org.qt-project.Qt.QPA.QPlatformThemeFactoryInterface.5.1" FILE "keys.json")
#endif
};

#include "marker_plugin.moc"
