// SPDX-FileCopyrightText: 2027 The Vexo alarm developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The byte/text mapping at the widget boundary: valid UTF-8 reads as text, every other byte
// survives the trip to a QString and back.
#include "app/text_bytes.h"

#include <QTest>

#include <string>

// The data tables below have std::string columns, and addColumn and QFETCH carry values by their
// meta-type. The macro belongs outside any namespace, ahead of the first use.
Q_DECLARE_METATYPE(std::string)

namespace {

// Builds the expected text for bytes that form no character: each byte b becomes the lone low
// surrogate 0xDC00 + b, so 0xE9 becomes U+DCE9. Valid UTF-8 never decodes to a lone surrogate, so
// such a unit can't be confused with real text.
QString escaped(std::initializer_list<unsigned char> bytes)
{
    QString text;
    // The bytes must stay unsigned: as a signed char 0xE9 would be -23 and give 0xDBE9, a high
    // surrogate, in place of 0xDCE9.
    for (unsigned char b : bytes)
        text += QChar(static_cast<char16_t>(0xDC00 + b));
    return text;
}

} // namespace

// Qt Test runs each private slot as a test, once for each row of the slot named the same with
// _data added, so a pair must be renamed together.
class TextBytesTest : public QObject {
    Q_OBJECT
private slots:
    void mapsBothWaysWithoutLoss_data()
    {
        QTest::addColumn<std::string>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("ASCII") << std::string("7:30:00=Tea") << QStringLiteral("7:30:00=Tea");
        QTest::newRow("UTF-8") << std::string("Caf\xC3\xA9") << QStringLiteral("Caf\u00E9");
        // Beyond U+FFFF a character takes two UTF-16 units, here D83D DD14. The way back must join
        // the pair before it looks for escapes, since its second half is a low surrogate too.
        QTest::newRow("four-byte UTF-8")
            << std::string("\xF0\x9F\x94\x94!") << QString::fromUcs4(U"\U0001F514!");
        QTest::newRow("three-byte UTF-8")
            << std::string("\xE2\x82\xAC") << QStringLiteral("\u20AC");
        QTest::newRow("last before the surrogates")
            << std::string("\xED\x9F\xBF") << QString(QChar(char16_t(0xD7FF)));
        QTest::newRow("last code point")
            << std::string("\xF4\x8F\xBF\xBF") << QString::fromUcs4(U"\U0010FFFF");
        // Plain arithmetic would make this U+FFFF, which has the shorter form EF BF BF. Decoding
        // it would lose the four bytes on the way back, so each is escaped by itself.
        QTest::newRow("overlong four-byte")
            << std::string("\xF0\x8F\xBF\xBF") << escaped({ 0xF0, 0x8F, 0xBF, 0xBF });
        QTest::newRow("code page byte")
            << std::string("Caf\xE9") << QStringLiteral("Caf") + escaped({ 0xE9 });
        QTest::newRow("cut sequence")
            << std::string("a\xE2\x82") << QStringLiteral("a") + escaped({ 0xE2, 0x82 });
        QTest::newRow("overlong NUL") << std::string("\xC0\x80") << escaped({ 0xC0, 0x80 });
        // Decoded, these three bytes would be U+DCE9, the very unit that stands for the single
        // byte E9, and would be written back as that one byte.
        QTest::newRow("encoded surrogate")
            << std::string("\xED\xB3\xA9") << escaped({ 0xED, 0xB3, 0xA9 });
        QTest::newRow("above U+10FFFF")
            << std::string("\xF4\x90\x80\x80") << escaped({ 0xF4, 0x90, 0x80, 0x80 });
        // Only the stray byte is escaped; decoding resumes at the next byte and still finds the
        // whole character.
        QTest::newRow("stray continuation before text")
            << std::string("\x80\xC3\xA9") << escaped({ 0x80 }) + QStringLiteral("\u00E9");
        // Each edge of each sequence length, and of the surrogates between.
        QTest::newRow("last one-byte") << std::string("\x7F") << QStringLiteral("\u007F");
        // U+0080 is a real character here, distinct from a lone byte 80, which reads as U+DC80.
        QTest::newRow("first two-byte") << std::string("\xC2\x80") << QStringLiteral("\u0080");
        QTest::newRow("overlong two-byte") << std::string("\xC1\xBF") << escaped({ 0xC1, 0xBF });
        QTest::newRow("last two-byte") << std::string("\xDF\xBF") << QStringLiteral("\u07FF");
        QTest::newRow("first three-byte")
            << std::string("\xE0\xA0\x80") << QString(QChar(char16_t(0x0800)));
        QTest::newRow("overlong three-byte")
            << std::string("\xE0\x9F\xBF") << escaped({ 0xE0, 0x9F, 0xBF });
        QTest::newRow("first surrogate")
            << std::string("\xED\xA0\x80") << escaped({ 0xED, 0xA0, 0x80 });
        QTest::newRow("last surrogate")
            << std::string("\xED\xBF\xBF") << escaped({ 0xED, 0xBF, 0xBF });
        QTest::newRow("first after the surrogates")
            << std::string("\xEE\x80\x80") << QString(QChar(char16_t(0xE000)));
        QTest::newRow("last three-byte")
            << std::string("\xEF\xBF\xBF") << QString(QChar(char16_t(0xFFFF)));
        QTest::newRow("first four-byte")
            << std::string("\xF0\x90\x80\x80") << QString::fromUcs4(U"\U00010000");
        QTest::newRow("lead beyond the last")
            << std::string("\xF5\x80\x80\x80") << escaped({ 0xF5, 0x80, 0x80, 0x80 });
        QTest::newRow("lead cut at the end")
            << std::string("a\xC2") << QStringLiteral("a") + escaped({ 0xC2 });
    }

    // The second comparison starts from the expected text, which the first has just shown to equal
    // the decoded one, so together they prove the round trip.
    void mapsBothWaysWithoutLoss()
    {
        QFETCH(std::string, bytes);
        QFETCH(QString, text);
        QCOMPARE(toQString(bytes), text);
        QCOMPARE(toBytes(text), bytes);
    }

    // A character set of the locale's other than UTF-8: each byte it gives a character reads as
    // that character, any other byte survives as in UTF-8.
    void otherCodePagesMapBothWays_data()
    {
        QTest::addColumn<QString>("codeset");
        QTest::addColumn<std::string>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("ISO-8859-1") << "ISO-8859-1" << std::string("R\xE9union \xE0 9h")
                                    << QStringLiteral("R\u00E9union \u00E0 9h");
        QTest::newRow("ISO-8859-1 edges") << "ISO-8859-1" << std::string("\x7F\x80\xFF", 3)
                                          << QStringLiteral("\u007F\u0080\u00FF");
        // The length is given because a std::string built from the bare literal would end at the
        // NUL.
        QTest::newRow("NUL") << "ISO-8859-1" << std::string("a\0b", 3)
                             << QStringLiteral("a") + QChar(char16_t(0)) + QStringLiteral("b");
        // The same byte is the currency sign U+00A4 in ISO-8859-1, so this row fails if the two
        // sets are mixed up.
        QTest::newRow("ISO-8859-15 euro")
            << "ISO-8859-15" << std::string("\xA4") << QStringLiteral("\u20AC");
        QTest::newRow("CP1252 byte with no character")
            << "CP1252" << std::string("\x80\x81") << QStringLiteral("\u20AC") + escaped({ 0x81 });
        QTest::newRow("EUC-JP") << "EUC-JP" << std::string("\xA4\xA2!")
                                << QStringLiteral("\u3042!");
        // A4 opens a two-byte character here; with no second byte it is escaped, not dropped.
        QTest::newRow("EUC-JP cut character")
            << "EUC-JP" << std::string("a\xA4") << QStringLiteral("a") + escaped({ 0xA4 });
        // C3 A9 lies outside ASCII, yet the row expects one character and not two escapes.
        QTest::newRow("ASCII is read as UTF-8")
            << "ANSI_X3.4-1968" << std::string("Caf\xC3\xA9") << QStringLiteral("Caf\u00E9");
    }
    void otherCodePagesMapBothWays()
    {
        QFETCH(QString, codeset);
        QFETCH(std::string, bytes);
        QFETCH(QString, text);
        const CodePage page(codeset.toStdString());
        QCOMPARE(page.decode(bytes), text);
        QCOMPARE(page.encode(text), bytes);
    }

    // Typed text the set has no byte for is written as a code page program writes it.
    void charactersTheCodePageLacksBecomeQuestionMarks_data()
    {
        QTest::addColumn<QString>("codeset");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<std::string>("bytes");
        QTest::newRow("euro in Latin-1")
            << "ISO-8859-1" << QStringLiteral("5 \u20AC") << std::string("5 ?");
        // The surrogate pair counts as one character and gives one question mark, not two.
        QTest::newRow("four-byte in Latin-1")
            << "ISO-8859-1" << QString::fromUcs4(U"\U0001F514!") << std::string("?!");
        QTest::newRow("bell in EUC-JP")
            << "EUC-JP" << QString::fromUcs4(U"\U0001F514\u3042") << std::string("?\xA4\xA2");
    }
    // Checked in one direction only: a question mark can't tell which character it replaced.
    void charactersTheCodePageLacksBecomeQuestionMarks()
    {
        QFETCH(QString, codeset);
        QFETCH(QString, typed);
        QFETCH(std::string, bytes);
        QCOMPARE(CodePage(codeset.toStdString()).encode(typed), bytes);
    }

    // D800 is a high surrogate with no partner. DC41 lies in the low range but would stand for
    // byte 41, an ASCII letter that always decodes as itself and so is never escaped. Both are
    // written as U+FFFD, the bytes EF BF BD.
    void surrogateThatIsNoEscapeBecomesReplacement()
    {
        QCOMPARE(
            toBytes(QStringLiteral("a") + QChar(char16_t(0xD800))), std::string("a\xEF\xBF\xBD"));
        QCOMPARE(toBytes(QString(QChar(char16_t(0xDC41)))), std::string("\xEF\xBF\xBD"));
    }
};

QTEST_MAIN(TextBytesTest)
#include "text_bytes_test.moc"
