// The byte/text mapping at the widget boundary: valid UTF-8 reads as text, every other byte
// survives the trip to a QString and back.
#include "app/text_bytes.h"

#include <QTest>

#include <string>

Q_DECLARE_METATYPE(std::string)

namespace {

QString escaped(std::initializer_list<unsigned char> bytes)
{
    QString text;
    for (unsigned char b : bytes)
        text += QChar(static_cast<char16_t>(0xDC00 + b));
    return text;
}

} // namespace

class TextBytesTest : public QObject {
    Q_OBJECT
private slots:
    void mapsBothWaysWithoutLoss_data()
    {
        QTest::addColumn<std::string>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("ASCII") << std::string("7:30:00=Tea") << QStringLiteral("7:30:00=Tea");
        QTest::newRow("UTF-8") << std::string("Caf\xC3\xA9") << QStringLiteral("Caf\u00E9");
        QTest::newRow("four-byte UTF-8")
            << std::string("\xF0\x9F\x94\x94!") << QString::fromUcs4(U"\U0001F514!");
        QTest::newRow("three-byte UTF-8")
            << std::string("\xE2\x82\xAC") << QStringLiteral("\u20AC");
        QTest::newRow("last before the surrogates")
            << std::string("\xED\x9F\xBF") << QString(QChar(char16_t(0xD7FF)));
        QTest::newRow("last code point")
            << std::string("\xF4\x8F\xBF\xBF") << QString::fromUcs4(U"\U0010FFFF");
        QTest::newRow("overlong four-byte")
            << std::string("\xF0\x8F\xBF\xBF") << escaped({ 0xF0, 0x8F, 0xBF, 0xBF });
        QTest::newRow("code page byte")
            << std::string("Caf\xE9") << QStringLiteral("Caf") + escaped({ 0xE9 });
        QTest::newRow("cut sequence")
            << std::string("a\xE2\x82") << QStringLiteral("a") + escaped({ 0xE2, 0x82 });
        QTest::newRow("overlong NUL") << std::string("\xC0\x80") << escaped({ 0xC0, 0x80 });
        QTest::newRow("encoded surrogate")
            << std::string("\xED\xB3\xA9") << escaped({ 0xED, 0xB3, 0xA9 });
        QTest::newRow("above U+10FFFF")
            << std::string("\xF4\x90\x80\x80") << escaped({ 0xF4, 0x90, 0x80, 0x80 });
        QTest::newRow("stray continuation before text")
            << std::string("\x80\xC3\xA9") << escaped({ 0x80 }) + QStringLiteral("\u00E9");
    }

    void mapsBothWaysWithoutLoss()
    {
        QFETCH(std::string, bytes);
        QFETCH(QString, text);
        QCOMPARE(toQString(bytes), text);
        QCOMPARE(toBytes(text), bytes);
    }

    void surrogateThatIsNoEscapeBecomesReplacement()
    {
        QCOMPARE(
            toBytes(QStringLiteral("a") + QChar(char16_t(0xD800))), std::string("a\xEF\xBF\xBD"));
        QCOMPARE(toBytes(QString(QChar(char16_t(0xDC41)))), std::string("\xEF\xBF\xBD"));
    }
};

QTEST_MAIN(TextBytesTest)
#include "text_bytes_test.moc"
