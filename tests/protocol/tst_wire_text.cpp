// Text as the links carry it: Windows-1252, one byte per character, both ways.
#include "protocol/wire_text.h"

#include <QTest>

// Pins a one-byte-per-character mapping between link bytes and QString. fromWireText() has to give
// each of the 256 bytes a character of its own, and toWireText() has to turn those characters back
// into the same bytes. A character with no byte in the code page is sent as one question mark, so
// encoding can lose information while decoding does not.
class WireTextTest : public QObject
{
    Q_OBJECT

private slots:
    void everyByteSurvivesTheRoundTrip();
    void decodes_data();
    void decodes();
    void encodes_data();
    void encodes();
};

void WireTextTest::everyByteSurvivesTheRoundTrip()
{
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(char(b));
    const QString text = fromWireText(all);
    QCOMPARE(text.size(), 256);
    QCOMPARE(toWireText(text), all);
    // Each byte is its own character: no two bytes decode alike.
    QCOMPARE(QSet<QChar>(text.begin(), text.end()).size(), 256);
}

void WireTextTest::decodes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("ascii") << QByteArray("2;1;1;\r\n") << u"2;1;1;\r\n"_qs;
    // The explicit length carries the NUL and the b; a length found by scanning would stop after
    // the a.
    QTest::newRow("NUL") << QByteArray("a\0b", 3) << QStringView(u"a\0b", 3).toString();
    QTest::newRow("euro") << QByteArray("\x80") << u"\u20AC"_qs;
    QTest::newRow("quotes") << QByteArray("\x93\x94") << u"\u201C\u201D"_qs;
    QTest::newRow("undefined 81") << QByteArray("\x81") << u"\u0081"_qs;
    QTest::newRow("undefined 8D 8F 90 9D")
        << QByteArray("\x8D\x8F\x90\x9D") << u"\u008D\u008F\u0090\u009D"_qs;
    QTest::newRow("Latin-1 half") << QByteArray("\xE7\xE3\xA0\xFF")
                                  << u"\u00E7\u00E3\u00A0\u00FF"_qs;
}

void WireTextTest::decodes()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QCOMPARE(fromWireText(bytes), text);
}

void WireTextTest::encodes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("command") << u"3;1;\r"_qs << QByteArray("3;1;\r");
    // The literal is split because a hex escape takes in the hex digits that follow: in one piece,
    // the d and a after ED would become part of the escape.
    QTest::newRow("accents") << u"Saída"_qs
                             << QByteArray("Sa\xED"
                                           "da");
    QTest::newRow("euro and dash") << u"\u20AC\u2014"_qs << QByteArray("\x80\x97");
    QTest::newRow("not in the code page") << u"\u4E2D\u0394"_qs << QByteArray("??");
    // Byte 80 stands for the euro sign, so U+0080 has no byte left. U+0081 differs: byte 81
    // decodes to it, and it encodes back.
    QTest::newRow("C1 control without a 1252 meaning") << u"\u0080"_qs << QByteArray("?");
    // U+1F600 is two QChars, a surrogate pair, and must give one question mark, not two.
    QTest::newRow("outside the BMP is one character") << u"a\U0001F600b"_qs << QByteArray("a?b");
    QTest::newRow("lone surrogate") << QString(QChar(0xD800)) << QByteArray("?");
    QTest::newRow("empty") << QString() << QByteArray();
}

void WireTextTest::encodes()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QCOMPARE(toWireText(text), bytes);
}

QTEST_APPLESS_MAIN(WireTextTest)
#include "tst_wire_text.moc"
