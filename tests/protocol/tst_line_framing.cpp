// The cutting of pending serial input into reply lines.
#include "line_framing.h"

#include <QTest>

using namespace Qt::StringLiterals;

// Checks the two steps that turn pending bytes into reply lines: completeLength() gives the length
// up to and including the last LF, and replyLines() splits decoded text at the LFs and ends each
// line at its first CR, which it keeps. One test function runs both on each row, so a row's lines
// must hold for the complete part and for the whole input alike.
class TestLineFraming : public QObject
{
    Q_OBJECT

private slots:
    void cutsCompleteLines_data();
    void cutsCompleteLines();
};

void TestLineFraming::cutsCompleteLines_data()
{
    QTest::addColumn<QByteArray>("pending");
    QTest::addColumn<qsizetype>("complete");
    QTest::addColumn<QStringList>("lines");

    QTest::newRow("nothing") << QByteArray() << qsizetype(0) << QStringList();
    QTest::newRow("one reply") << QByteArray("LI10.0.0.1\r\n") << qsizetype(12)
                               << QStringList{u"LI10.0.0.1\r"_s};
    QTest::newRow("reply without its LF yet")
        << QByteArray("LI10.0.0.1\r") << qsizetype(0) << QStringList();
    // The replies take 11 and 13 bytes with their CR and LF, hence 24.
    QTest::newRow("two replies back to back")
        << QByteArray("LI1.2.3.4\r\nSM255.0.0.0\r\n") << qsizetype(24)
        << QStringList{u"LI1.2.3.4\r"_s, u"SM255.0.0.0\r"_s};
    QTest::newRow("LF without CR")
        << QByteArray("GW10.0.0.254\n") << qsizetype(13) << QStringList{u"GW10.0.0.254"_s};
    // The length counts all ten bytes, yet the line stops at the first CR: the 8.8 after it is
    // dropped.
    QTest::newRow("CR in the middle")
        << QByteArray("DS8.8\r8.8\n") << qsizetype(10) << QStringList{u"DS8.8\r"_s};
    QTest::newRow("two CRs") << QByteArray("LP1\r\r\n") << qsizetype(6) << QStringList{u"LP1\r"_s};
    QTest::newRow("tail after the last LF")
        << QByteArray("LI1\r\nSM25") << qsizetype(5) << QStringList{u"LI1\r"_s};
    QTest::newRow("CR at the end of the tail")
        << QByteArray("LI1\r\nSM2\r") << qsizetype(5) << QStringList{u"LI1\r"_s};
    QTest::newRow("empty line") << QByteArray("\n") << qsizetype(1) << QStringList{QString()};
    QTest::newRow("lone CR") << QByteArray("\r\n") << qsizetype(2) << QStringList{u"\r"_s};
    QTest::newRow("empty lines around a reply") << QByteArray("\nMC1\r\n\n") << qsizetype(7)
                                                << QStringList{QString(), u"MC1\r"_s, QString()};
    // Byte E9 becomes U+00E9 because the test decodes as Latin-1, one character per byte.
    QTest::newRow("bytes above 127 stay")
        << QByteArray("MN Placa \xE9\r\n") << qsizetype(12) << QStringList{u"MN Placa é\r"_s};
}

void TestLineFraming::cutsCompleteLines()
{
    QFETCH(QByteArray, pending);
    QFETCH(qsizetype, complete);
    QFETCH(QStringList, lines);

    QCOMPARE(LineFraming::completeLength(pending), complete);
    QCOMPARE(LineFraming::replyLines(QString::fromLatin1(pending.first(complete))), lines);
    // What follows the last LF is never a line of its own, even when handed in.
    QCOMPARE(LineFraming::replyLines(QString::fromLatin1(pending)), lines);
}

QTEST_APPLESS_MAIN(TestLineFraming)
#include "tst_line_framing.moc"
