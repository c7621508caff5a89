// The text-to-integer conversion behind port texts and reply fields.
#include "protocol/failure.h"
#include "protocol/integer_conversion.h"

#include <QTest>

// Runs each text through both forms of one conversion, so that they cannot drift apart:
// tryStrToInt answers with an optional, strToInt with the number or a thrown Failure. The
// accepting and the rejecting table together draw the grammar: leading blanks, one optional sign,
// an optional hex prefix, then digits up to the very end of the text.
class IntegerConversionTest : public QObject
{
    Q_OBJECT

private slots:
    void converts_data();
    void converts();
    void rejects_data();
    void rejects();
};

void IntegerConversionTest::converts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("value");
    QTest::newRow("plain") << u"2051"_qs << 2051;
    QTest::newRow("zero") << u"0"_qs << 0;
    QTest::newRow("minus zero") << u"-0"_qs << 0;
    QTest::newRow("leading zeros") << u"000123"_qs << 123;
    QTest::newRow("plus sign") << u"+7"_qs << 7;
    QTest::newRow("minus sign") << u"-5"_qs << -5;
    QTest::newRow("leading blanks") << u"   42"_qs << 42;
    QTest::newRow("blanks then sign") << u"  -42"_qs << -42;
    QTest::newRow("largest") << u"2147483647"_qs << 2147483647;
    QTest::newRow("smallest") << u"-2147483648"_qs << int(-2147483647 - 1);
    QTest::newRow("dollar hex") << u"$FF"_qs << 255;
    QTest::newRow("x hex") << u"x1f"_qs << 31;
    QTest::newRow("X hex") << u"X1F"_qs << 31;
    QTest::newRow("0x hex") << u"0x10"_qs << 16;
    QTest::newRow("0X hex") << u"0X10"_qs << 16;
    QTest::newRow("negative hex") << u"-$10"_qs << -16;
    QTest::newRow("hex leading zeros") << u"$0000000000FF"_qs << 255;
    // Hex digits give a 32-bit pattern that is then read as signed: all bits set is -1, and the
    // top bit alone is -2147483648.
    QTest::newRow("hex wraps to 32 bits") << u"$FFFFFFFF"_qs << -1;
    QTest::newRow("hex sign bit") << u"$80000000"_qs << int(-2147483647 - 1);
    // The sign applies after the wrap: $FFFFFFFF is -1, and negating that gives 1.
    QTest::newRow("negated hex wrap") << u"-$FFFFFFFF"_qs << 1;
    QTest::newRow("blanks before hex") << u" 0x7fffffff"_qs << 2147483647;
}

void IntegerConversionTest::converts()
{
    QFETCH(QString, text);
    QFETCH(int, value);
    QCOMPARE(tryStrToInt(text), std::optional<std::int32_t>(value));
    QCOMPARE(strToInt(text), value);
}

void IntegerConversionTest::rejects_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << QString();
    QTest::newRow("blanks only") << u"   "_qs;
    QTest::newRow("letters") << u"abc"_qs;
    QTest::newRow("trailing blank") << u"12 "_qs;
    QTest::newRow("trailing CR") << u"12\r"_qs;
    QTest::newRow("trailing CR LF") << u"1\r\n"_qs;
    QTest::newRow("leading CR LF") << u"\r\n2"_qs;
    QTest::newRow("leading tab") << u"\t2"_qs;
    QTest::newRow("sign alone") << u"-"_qs;
    QTest::newRow("blank after sign") << u"- 5"_qs;
    QTest::newRow("two signs") << u"+-5"_qs;
    // One past the upper end of the range. Decimal text does not wrap as hex does, so $80000000 is
    // accepted while 2147483648 is not.
    QTest::newRow("decimal too large") << u"2147483648"_qs;
    QTest::newRow("decimal too small") << u"-2147483649"_qs;
    QTest::newRow("decimal far too large") << u"99999999999999999999"_qs;
    QTest::newRow("hex over 32 bits") << u"$100000000"_qs;
    QTest::newRow("dollar alone") << u"$"_qs;
    QTest::newRow("0x alone") << u"0x"_qs;
    QTest::newRow("x alone") << u"x"_qs;
    QTest::newRow("bad hex digit") << u"$FG"_qs;
    QTest::newRow("decimal point") << u"1.5"_qs;
    QTest::newRow("hex letters without prefix") << u"FF"_qs;
    // Unicode counts this and the fullwidth one below as decimal digits, yet only ASCII digits are
    // accepted.
    QTest::newRow("non-ASCII digit") << u"\u0661"_qs;
    QTest::newRow("fullwidth digit") << u"\uFF11"_qs;
    QTest::newRow("field name") << u"OK"_qs;
}

void IntegerConversionTest::rejects()
{
    QFETCH(QString, text);
    QCOMPARE(tryStrToInt(text), std::nullopt);
    try {
        strToInt(text);
        // Reached only when strToInt returns; without it a text wrongly accepted would pass
        // unnoticed here.
        QFAIL("no failure raised");
    } catch (const Failure &failure) {
        // The message quotes the text unchanged, blanks and line ends included, so empty text
        // gives ''.
        QCOMPARE(failure.text(), u"'%1' is not a valid integer value"_qs.arg(text));
    }
}

QTEST_APPLESS_MAIN(IntegerConversionTest)
#include "tst_integer_conversion.moc"
