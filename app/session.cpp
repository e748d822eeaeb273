/*
 * Wires two application signals to the form, which is also each connection's context, so
 * destroying it disconnects both lambdas.
 */
#include "app/session.h"

#include "app/Unit1.h"

#include <QGuiApplication>
#include <QSessionManager>

void followSession(QGuiApplication& app, TForm1& form)
{
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &form,
        [&form](QSessionManager&) { form.saveCheckpoint(); });
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &form, [&form] { form.close(); });
}
