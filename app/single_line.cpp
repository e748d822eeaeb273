#include "app/single_line.h"

#include <QLineEdit>
#include <QValidator>

#include <algorithm>

namespace {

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
        const auto isBreak = [](QChar c) { return c == u'\n' || c == u'\r'; };
        if (std::none_of(input.cbegin(), input.cend(), isBreak))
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
        QString inserted = input.mid(prefix, input.size() - prefix - suffix);
        const auto cut = std::find_if(inserted.cbegin(), inserted.cend(), isBreak);
        inserted.truncate(cut - inserted.cbegin());
        inserted.remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
        QString head = input.left(prefix);
        QString tail = input.right(suffix);
        head.remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
        tail.remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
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
