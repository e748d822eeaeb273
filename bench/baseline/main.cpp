// SPDX-FileCopyrightText: 2027 The Vexo alarm developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The yardstick for the whole program: one window, one label showing the time, a 1000 ms timer
// that updates it and a 500 ms timer, both precise like the alarm clock's. Whatever this costs
// at idle, any Qt program doing the same periodic work costs at least as much.
#include <QApplication>
#include <QLabel>
#include <QTime>
#include <QTimer>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QLabel label;
    label.setWindowTitle(QStringLiteral("vexo-baseline"));
    label.setMinimumSize(200, 60);
    label.setAlignment(Qt::AlignCenter);
    label.setText(QTime::currentTime().toString(QStringLiteral("HH:mm:ss")));
    // Away from the alarm clock's place, so that the two never cover each other.
    label.move(500, 400);

    QTimer clock;
    clock.setTimerType(Qt::PreciseTimer);
    clock.setInterval(1000);
    QObject::connect(&clock, &QTimer::timeout, &label,
        [&label] { label.setText(QTime::currentTime().toString(QStringLiteral("HH:mm:ss"))); });
    clock.start();

    // Stands for the banner's timer, which at rest changes nothing on screen.
    int halfSeconds = 0;
    QTimer banner;
    banner.setTimerType(Qt::PreciseTimer);
    banner.setInterval(500);
    QObject::connect(&banner, &QTimer::timeout, &label, [&halfSeconds] { ++halfSeconds; });
    banner.start();

    label.show();
    return QApplication::exec();
}
