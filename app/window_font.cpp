// SPDX-FileCopyrightText: 2027 The Vexo alarm developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/window_font.h"

#include <QFontDatabase>
#include <QStringList>

// The face the layout was made for, else one with its metrics, else any sans-serif face. A face
// that is not installed is left out of the list: for a first name it cannot find, Qt ranks every
// installed face as a stand-in before it tries the next name, which costs a millisecond.
QFont windowFont()
{
    static const QStringList families = [] {
        QStringList names { QStringLiteral("Liberation Sans"), QStringLiteral("Arial") };
        if (QFontDatabase::families().contains(
                QStringLiteral("MS Sans Serif"), Qt::CaseInsensitive))
            names.prepend(QStringLiteral("MS Sans Serif"));
        return names;
    }();
    QFont font;
    font.setFamilies(families);
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(11);
    return font;
}
