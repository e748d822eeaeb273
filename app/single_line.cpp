// SPDX-FileCopyrightText: 2027 The Vexo alarm developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/single_line.h"

#include "app/text_bytes.h"
#include "engine/alarm_list.h"

#include <QLineEdit>
#include <QValidator>

#include <algorithm>

namespace {

bool isBreak(QChar c)
{
    return c == u'\n' || c == u'\r';
}

bool isControl(QChar c)
{
    return c.category() == QChar::Other_Control;
}

// What a one-line field keeps of inserted text, by the engine's rule over its bytes.
QString cleanInsertion(const QString& text)
{
    return toQString(vexo::singleLineText(toBytes(text)));
}

class SingleLineValidator final : public QValidator {
public:
    explicit SingleLineValidator(QLineEdit* edit)
        : QValidator(edit)
        , m_before(edit->text())
    {
        // The field's own text already holds the change while it is validated, so the text
        // before it is kept here.
        connect(
            edit, &QLineEdit::textChanged, this, [this](const QString& text) { m_before = text; });
    }

    State validate(QString& input, int& pos) const override
    {
        if (std::none_of(input.cbegin(), input.cend(), isControl))
            return Acceptable;
        // What differs from the text before the change is what was inserted.
        const QString& before = m_before;
        qsizetype prefix = 0;
        while (prefix < before.size() && prefix < input.size() && before[prefix] == input[prefix])
            ++prefix;
        qsizetype suffix = 0;
        while (suffix < before.size() - prefix && suffix < input.size() - prefix
            && before[before.size() - 1 - suffix] == input[input.size() - 1 - suffix])
            ++suffix;
        const QString inserted = cleanInsertion(input.mid(prefix, input.size() - prefix - suffix));
        // The text that was there keeps its own bytes (a tab loaded from the alarms file stays a
        // tab), all but what would end the line.
        const auto endsLine = [](QChar c) { return isBreak(c) || c == QChar(0); };
        QString head = input.left(prefix);
        QString tail = input.right(suffix);
        head.removeIf(endsLine);
        tail.removeIf(endsLine);
        input = head + inserted + tail;
        pos = static_cast<int>(head.size() + inserted.size());
        return Acceptable;
    }

private:
    QString m_before;
};

} // namespace

void keepSingleLine(QLineEdit* edit)
{
    edit->setValidator(new SingleLineValidator(edit));
}

void setOwnText(QLineEdit* edit, const QString& text)
{
    const QValidator* validator = edit->validator();
    edit->setValidator(nullptr);
    edit->setText(text);
    edit->setValidator(validator);
}
