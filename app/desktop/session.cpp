// SPDX-FileCopyrightText: 2027 The Vexo alarm developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/desktop/session.h"

#include "app/Unit1.h"

#include <QGuiApplication>
#include <QSessionManager>

#include <cstdlib>
#include <stdlib.h>
#include <utility>

namespace {

TForm1* formToSave = nullptr;

void onExit(int status, void*)
{
    // Our own ends return from main with 0; a status that is not 0 while the window stands is
    // Qt's end for a display it lost.
    if (status == 0 || !formToSave || !std::exchange(formToSave, nullptr)->closeWithoutDisplay())
        return;
    // Nothing else is left to do: the files are saved, and the rest of the exit would only run
    // Qt's teardown against a display that is gone.
    std::_Exit(0);
}

} // namespace

void followSession(QGuiApplication& app, TForm1& form)
{
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &form,
        [&form](QSessionManager&) { form.saveCheckpoint(); });
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &form, [&form] { form.close(); });
}

void saveWhenDisplayGoes(TForm1& form)
{
    static const bool registered = ::on_exit(onExit, nullptr) == 0;
    if (!registered)
        return;
    formToSave = &form;
    QObject::connect(&form, &QObject::destroyed, [] { formToSave = nullptr; });
}
