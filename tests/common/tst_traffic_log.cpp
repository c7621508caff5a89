// The traffic log: plain text only, clearing by double-click, following the end, steady cost.
#include "traffic_log.h"

#include <QElapsedTimer>
#include <QScrollBar>
#include <QTest>

class TrafficLogTest : public QObject
{
    Q_OBJECT

private slots:
    void showsTextLiterally_data();
    void showsTextLiterally();
    void doubleClickRaisesTheClearEvent();
    void followsTheEndUnlessScrolledUp();
    void appendCostDoesNotGrowWithTheLog();
};

void TrafficLogTest::showsTextLiterally_data()
{
    QTest::addColumn<QString>("added");
    QTest::addColumn<QString>("shown");
    QTest::newRow("markup") << u"[Rx] <b>x</b> &amp; <br>"_qs << u"[Rx] <b>x</b> &amp; <br>"_qs;
    // The escape character 0x1B is shown as the visible symbol U+241B, which is 0x2400 plus its
    // code, and the rest of the sequence stays as text.
    QTest::newRow("ANSI escape") << u"\x1b[31mred"_qs << u"\u241B[31mred"_qs;
    // The explicit length of 4 keeps the text whole, as a length found by searching for the end
    // would stop at the NUL. DEL, 0x7F, does not follow the 0x2400 sum and has its own symbol,
    // U+2421.
    QTest::newRow("NUL, BEL and DEL") << QStringView(u"a\0\a\x7f", 4).toString() << u"a\u2400\u2407\u2421"_qs;
    QTest::newRow("tab kept") << u"a\tb"_qs << u"a\tb"_qs;
    QTest::newRow("CR LF ends a line") << u"[Rx] 2;1;1;\r\n"_qs << u"[Rx] 2;1;1;\n"_qs;
    QTest::newRow("two replies in one block") << u"[Rx] 2;1;1;\r\n2;2;0;\r\n"_qs << u"[Rx] 2;1;1;\n2;2;0;\n"_qs;
    QTest::newRow("prefix alone") << u"[Tx] "_qs << u"[Tx] "_qs;
}

void TrafficLogTest::showsTextLiterally()
{
    QFETCH(QString, added);
    QFETCH(QString, shown);
    TrafficLog log;
    log.addLine(u"first"_qs);
    log.addLine(added);
    // Neither the first text nor the call carries a line end, so the break between the two entries
    // comes from addLine.
    QCOMPARE(log.toPlainText(), u"first\n"_qs + shown);
}

void TrafficLogTest::doubleClickRaisesTheClearEvent()
{
    TrafficLog log;
    log.resize(300, 100);
    log.show();
    QVERIFY(QTest::qWaitForWindowExposed(&log));
    int raised = 0;
    log.OnDblClick = [&] { ++raised; };
    log.addLine(u"[Rx] something"_qs);
    // A scroll area gets its mouse events through the viewport, so the click is sent there and the
    // point is in viewport coordinates.
    QTest::mouseDClick(log.viewport(), Qt::LeftButton, {}, QPoint(20, 8));
    QCOMPARE(raised, 1);
}

void TrafficLogTest::followsTheEndUnlessScrolledUp()
{
    TrafficLog log;
    log.resize(300, 100);
    log.show();
    QVERIFY(QTest::qWaitForWindowExposed(&log));
    QScrollBar *bar = log.verticalScrollBar();
    for (int i = 0; i < 200; ++i)
        log.addLine(u"[Rx] line %1"_qs.arg(i));
    // Without a scrollable range the next check would compare 0 with 0 and prove nothing.
    QVERIFY(bar->maximum() > 0);
    QCOMPARE(bar->value(), bar->maximum());

    bar->setValue(0); // the user scrolls up to read
    log.addLine(u"[Rx] more"_qs);
    QCOMPARE(bar->value(), 0);
}

void TrafficLogTest::appendCostDoesNotGrowWithTheLog()
{
    const auto timeAppends = [](TrafficLog &log) {
        QElapsedTimer clock;
        clock.start();
        for (int i = 0; i < 500; ++i)
            log.addLine(u"[Rx] 2;1;1;"_qs);
        // Processing events inside the timed span counts the layout and painting that the appends
        // put off.
        QCoreApplication::processEvents();
        return clock.nsecsElapsed();
    };
    TrafficLog small;
    TrafficLog large;
    for (TrafficLog *log : {&small, &large}) {
        log->resize(400, 100);
        log->show();
        QVERIFY(QTest::qWaitForWindowExposed(log));
    }
    small.addLine(u"[Rx] 2;1;1;\n"_qs.repeated(10));
    large.addLine(u"[Rx] 2;1;1;\n"_qs.repeated(100000));
    QCoreApplication::processEvents();

    // The best of a few rounds each, so a busy machine does not decide the outcome.
    qint64 smallBest = std::numeric_limits<qint64>::max();
    qint64 largeBest = std::numeric_limits<qint64>::max();
    for (int round = 0; round < 5; ++round) {
        // Each round adds 500 lines to both logs, so the small one ends at about 2,500 lines
        // against more than 100,000, still a wide gap.
        smallBest = std::min(smallBest, timeAppends(small));
        largeBest = std::min(largeBest, timeAppends(large));
    }
    qInfo("500 appends: %.2f ms with 10 lines, %.2f ms with 100000 lines", smallBest / 1e6, largeBest / 1e6);
    // The fixed 20 ms, given in nanoseconds, keep noise from deciding when the times are tiny: a
    // best of 5 ms for the small log allows the large one just under 35 ms.
    QVERIFY2(largeBest < 3 * smallBest + 20'000'000, "appending to a long log costs more than to a short one");
}

QTEST_MAIN(TrafficLogTest)
#include "tst_traffic_log.moc"
