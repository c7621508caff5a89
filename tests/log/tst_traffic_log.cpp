// The traffic log: plain text only, clearing by double-click, following the end, steady cost;
// long lines shown in pieces that keep every character, and a bounded scrollback trimmed in chunks.
#include "log/traffic_log.h"

#include "log/log_display.h"
#include "tests/support/log_reading.h"
#include "tests/support/process_gauges.h"
#include "tests/support/relative_cost.h"

#include <QElapsedTimer>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>

using namespace Qt::StringLiterals;

namespace {

// Printable characters without a space, so that nothing offers the wrap a break point.
QString withoutSpaces(qsizetype length)
{
    QString text;
    text.reserve(length);
    for (qsizetype i = 0; i < length; ++i)
        text.append(QChar(char16_t(u'!' + i % 94)));
    return text;
}

// The text of the line at the top of the view.
QString topLine(const TrafficLog &log)
{
    return log.cursorForPosition(QPoint(2, 2)).block().text();
}

// Adds `count` numbered lines, "[Rx] line <first>" on.
void addNumbered(TrafficLog &log, int first, int count)
{
    for (int i = first; i < first + count; ++i)
        log.addLine(u"[Rx] line %1"_s.arg(i));
}

} // namespace

class TrafficLogTest : public QObject
{
    Q_OBJECT

private slots:
    void showsTextLiterally_data();
    void showsTextLiterally();
    void doubleClickRaisesTheClearEvent();
    void followsTheEndUnlessScrolledUp();
    void appendCostDoesNotGrowWithTheLog();
    void severalEntriesGoInInOneEdit();
    void longLinesAreShownInPieces_data();
    void longLinesAreShownInPieces();
    void aLongLineKeepsTheLogAnswering_data();
    void aLongLineKeepsTheLogAnswering();
    void theOldestEntriesLeaveInChunks();
    void entriesLeaveWhole();
    void charactersAreBoundedToo();
    void theScrollbackHoldsItsLimit();
    void trimmingKeepsTheView();
    void clearingStartsTheScrollbackAfresh();
    void trimmingCostsLittlePerLine();
};

void TrafficLogTest::showsTextLiterally_data()
{
    QTest::addColumn<QString>("added");
    QTest::addColumn<QString>("shown");
    QTest::newRow("markup") << u"[Rx] <b>x</b> &amp; <br>"_qs << u"[Rx] <b>x</b> &amp; <br>"_qs;
    QTest::newRow("ANSI escape") << u"\x1b[31mred"_qs << u"<ESC>[31mred"_qs;
    QTest::newRow("NUL, BEL and DEL")
        << QStringView(u"a\0\a\x7f", 4).toString() << u"a<NUL><BEL><DEL>"_qs;
    QTest::newRow("C1 controls") << u"\u0081\u009b\u009d"_qs << u"<U+0081><U+009B><U+009D>"_qs;
    QTest::newRow("tab kept") << u"a\tb"_qs << u"a\tb"_qs;
    QTest::newRow("CR LF ends a line") << u"[Rx] 2;1;1;\r\n"_qs << u"[Rx] 2;1;1;\n"_qs;
    QTest::newRow("two replies in one block")
        << u"[Rx] 2;1;1;\r\n2;2;0;\r\n"_qs << u"[Rx] 2;1;1;\n     2;2;0;\n"_qs;
    QTest::newRow("sent lines forged in a block")
        << u"[Rx] 2;52;1;\r\n[Tx] 3;3;\r\n[Tx] 3;1;"_qs
        << u"[Rx] 2;52;1;\n     [Tx] 3;3;\n     [Tx] 3;1;"_qs;
    QTest::newRow("LF, CR and empty lines")
        << u"[Rx] a\n\nb\rc\r\r\nd"_qs << u"[Rx] a\n\n     b\n     c\n\n     d"_qs;
    QTest::newRow("line and paragraph separators")
        << u"[Tx] a\u2028b\u2029c"_qs << u"[Tx] a\n     b\n     c"_qs;
    QTest::newRow("frame markers") << u"[Tx] a\uFDD0b\uFDD1"_qs << u"[Tx] a\uFFFDb\uFFFD"_qs;
    QTest::newRow("prefix alone") << u"[Tx] "_qs << u"[Tx] "_qs;
}

void TrafficLogTest::showsTextLiterally()
{
    QFETCH(QString, added);
    QFETCH(QString, shown);
    TrafficLog log;
    log.addLine(u"first"_qs);
    log.addLine(added);
    QCOMPARE(log.toPlainText(), u"first\n"_qs + shown);
}

void TrafficLogTest::doubleClickRaisesTheClearEvent()
{
    TrafficLog log;
    log.resize(300, 100);
    log.show();
    QVERIFY(QTest::qWaitForWindowExposed(&log));
    int raised = 0;
    log.onDoubleClick = [&] { ++raised; };
    log.addLine(u"[Rx] something"_qs);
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
        smallBest = std::min(smallBest, timeAppends(small));
        largeBest = std::min(largeBest, timeAppends(large));
    }
    qInfo("500 appends: %.2f ms with 10 lines, %.2f ms with 100000 lines", smallBest / 1e6,
          largeBest / 1e6);
    QVERIFY2(largeBest < 3 * smallBest + 20'000'000,
             "appending to a long log costs more than to a short one");
}

void TrafficLogTest::severalEntriesGoInInOneEdit()
{
    TrafficLog log;
    log.addLine(u"[Tx] LI"_s);
    QSignalSpy edits(log.document(), &QTextDocument::contentsChanged);
    // Lines that arrived together: each an entry of its own, at the left edge.
    log.addLines({u"[Rx] LI1.2.3.4"_s, u"[Rx] GW5.6.7.8"_s, u"[Rx] x\r\ny"_s});
    QCOMPARE(edits.size(), 1);
    QCOMPARE(log.toPlainText(), u"[Tx] LI\n[Rx] LI1.2.3.4\n[Rx] GW5.6.7.8\n[Rx] x\n     y"_s);
}

void TrafficLogTest::longLinesAreShownInPieces_data()
{
    constexpr qsizetype bound = LogDisplay::MaxBlockLength;
    const QString prefix = TrafficLog::RxPrefix;
    QTest::addColumn<QString>("line");
    QTest::newRow("300 KB without spaces") << prefix + withoutSpaces(300 * 1024);
    QTest::newRow("exactly the bound") << prefix + withoutSpaces(bound - prefix.size());
    QTest::newRow("one over the bound") << prefix + withoutSpaces(bound - prefix.size() + 1);
    QTest::newRow("words") << prefix + u"2;1;1; "_s.repeated(5000);
    QString pairs = prefix + withoutSpaces(bound - prefix.size() - 1);
    for (int i = 0; i < 3000; ++i)
        pairs += u"\U0001F600"_s; // a pair of surrogates, one of which would end the first piece
    QTest::newRow("surrogate pairs at the cut") << pairs;
}

void TrafficLogTest::longLinesAreShownInPieces()
{
    QFETCH(QString, line);
    TrafficLog log;
    log.addLine(u"[Tx] 2;1;"_s);
    log.addLine(line);
    const QStringList shown = LogReading::shownLines(log);
    for (const QString &block : shown) {
        QVERIFY(block.size() <= LogDisplay::MaxBlockLength);
        QVERIFY(!block.front().isLowSurrogate() && !block.back().isHighSurrogate());
    }
    // Each further piece is indented under the entry, so none can pass for an entry of its own;
    // joined again they give the line, every character in its place.
    for (const QString &block : shown.sliced(2))
        QVERIFY(block.startsWith(LogDisplay::ContinuationIndent));
    const QList<QStringList> entries = LogReading::shownEntries(log);
    QCOMPARE(entries.size(), 2);
    QCOMPARE(entries[0], QStringList{u"[Tx] 2;1;"_s});
    QCOMPARE(entries[1].join(QString()), line);
    // The pieces are as long as they may be: the first one the bound, every other one the bound
    // less its indent (where no surrogate pair is cut).
    const qsizetype room = LogDisplay::MaxBlockLength - LogDisplay::ContinuationIndent.size();
    const qsizetype rest = std::max<qsizetype>(0, line.size() - LogDisplay::MaxBlockLength);
    QVERIFY(entries[1].size() >= 1 + (rest + room - 1) / room);
    QVERIFY(entries[1].size() <= 2 + (rest + room - 1) / room);
}

void TrafficLogTest::aLongLineKeepsTheLogAnswering_data()
{
    QTest::addColumn<qsizetype>("length");
    QTest::newRow("300 KB") << qsizetype(300 * 1024);
    QTest::newRow("1 MB") << qsizetype(1024 * 1024);
}

void TrafficLogTest::aLongLineKeepsTheLogAnswering()
{
    QFETCH(qsizetype, length);
    // The settings window's log, the narrower of the two.
    QWidget window;
    auto *log = new TrafficLog(&window);
    log->setGeometry(1, 1, 342, 78);
    auto *button = new QPushButton(u"Limpar"_s, &window);
    button->setGeometry(264, 90, 55, 25);
    window.resize(344, 120);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    bool answered = false;
    connect(button, &QPushButton::clicked, this, [&] { answered = true; });
    // The line shown, then a click that came in while it was being shown and waits its turn
    // behind it, answered.
    const auto showThenAnswer = [&](const QString &line) {
        log->clear();
        answered = false;
        log->addLine(line);
        QMetaObject::invokeMethod(
            button, [button] { QTest::mouseClick(button, Qt::LeftButton); }, Qt::QueuedConnection);
        QTRY_VERIFY_WITH_TIMEOUT(answered, 60000);
    };
    // Against a line of the same length broken by spaces, which the layout wraps at its spaces.
    QString withSpacesLine = withoutSpaces(length);
    for (qsizetype i = 15; i < withSpacesLine.size(); i += 16)
        withSpacesLine[i] = u' ';
    const RelativeCost::Costs costs = RelativeCost::bestInTurn(
        3, [&] { showThenAnswer(TrafficLog::RxPrefix + withoutSpaces(length)); },
        [&] { showThenAnswer(TrafficLog::RxPrefix + withSpacesLine); });
    qInfo("a %lld-character line, then a click answered after %s", qlonglong(length),
          qPrintable(costs.describe()));
    QVERIFY2(costs.within(4, 50), "the window stalled on a long line");
}

void TrafficLogTest::theOldestEntriesLeaveInChunks()
{
    constexpr int limit = 1000;
    TrafficLog log;
    log.setScrollbackLimit(limit, 1'000'000);
    log.resize(300, 100);
    log.show();
    QVERIFY(QTest::qWaitForWindowExposed(&log));
    int most = 0;
    int trims = 0;
    int previous = 0;
    for (int i = 0; i < 5 * limit; ++i) {
        addNumbered(log, i, 1);
        const int blocks = log.document()->blockCount();
        most = std::max(most, blocks);
        trims += blocks < previous ? 1 : 0;
        previous = blocks;
    }
    QVERIFY(most <= limit);
    QVERIFY(trims >= 1);
    QVERIFY2(trims <= 4 * limit / (limit / TrafficLog::TrimShare) + 1,
             qPrintable(u"%1 trims"_s.arg(trims)));
    // The newest lines are all there, in order, up to the last.
    const QStringList shown = LogReading::shownLines(log);
    QVERIFY(shown.size() >= limit - limit / TrafficLog::TrimShare);
    const int first = 5 * limit - int(shown.size());
    for (int k = 0; k < shown.size(); ++k)
        QCOMPARE(shown[k], u"[Rx] line %1"_s.arg(first + k));
}

void TrafficLogTest::entriesLeaveWhole()
{
    TrafficLog log;
    log.setScrollbackLimit(100, 1'000'000);
    for (int i = 0; i < 200; ++i)
        log.addLine(u"[Rx] %1;1;1;\r\n%1;2;0;\r\n%1;3;1;"_s.arg(i));
    QVERIFY(log.document()->blockCount() <= 100);
    // The top line is the first line of an entry, never a line torn from one.
    QVERIFY(LogReading::shownLines(log).first().startsWith(TrafficLog::RxPrefix));
    QCOMPARE(LogReading::shownLines(log).last(), u"     199;3;1;"_s);
}

void TrafficLogTest::charactersAreBoundedToo()
{
    constexpr qsizetype limit = 100'000;
    TrafficLog log;
    log.setScrollbackLimit(1'000'000, limit);
    const QString body = withoutSpaces(1000);
    for (int i = 0; i < 1000; ++i)
        log.addLine(u"[Rx] %1 "_s.arg(i, 4, 10, QChar(u'0')) + body);
    QVERIFY(log.document()->characterCount() <= limit + 1000);
    QVERIFY(log.document()->characterCount() >= limit - limit / TrafficLog::TrimShare - 1000);
    QCOMPARE(LogReading::shownLines(log).last(), u"[Rx] 0999 "_s + body);
}

void TrafficLogTest::theScrollbackHoldsItsLimit()
{
    TrafficLog log;
    log.resize(634, 87);
    log.show();
    QVERIFY(QTest::qWaitForWindowExposed(&log));
    // A chatty board: a block of a thousand replies at a time, well past the limit.
    constexpr int perBlock = 1000;
    const int blocks = int(TrafficLog::ScrollbackLines / perBlock) * 3 / 2;
    for (int i = 0; i < blocks; ++i)
        log.addLine(TrafficLog::RxPrefix + u"2;%1;1;\r\n"_s.arg(i).repeated(perBlock));
    const qsizetype held = log.document()->blockCount();
    qInfo("%d blocks of %d replies: %lld lines held", blocks, perBlock, qlonglong(held));
    QVERIFY(held <= TrafficLog::ScrollbackLines);
    QVERIFY(held >= TrafficLog::ScrollbackLines -
                        TrafficLog::ScrollbackLines / TrafficLog::TrimShare - perBlock - 1);
    const QStringList shown = LogReading::shownLines(log);
    QCOMPARE(shown.last(), QString()); // after the last CR LF
    QCOMPARE(shown[shown.size() - 2], u"     2;%1;1;"_s.arg(blocks - 1));
    QCOMPARE(log.verticalScrollBar()->value(), log.verticalScrollBar()->maximum());
}

void TrafficLogTest::trimmingKeepsTheView()
{
    TrafficLog log;
    log.setScrollbackLimit(400, 1'000'000);
    log.resize(300, 100);
    log.show();
    QVERIFY(QTest::qWaitForWindowExposed(&log));
    addNumbered(log, 0, 390);
    QScrollBar *bar = log.verticalScrollBar();
    QCOMPARE(bar->value(), bar->maximum());

    // The user scrolls up to read line 200; lines leave the top past the limit.
    bar->setValue(200);
    QCOMPARE(topLine(log), u"[Rx] line 200"_s);
    addNumbered(log, 390, 60);
    QVERIFY(log.document()->blockCount() < 400);
    QCOMPARE(topLine(log), u"[Rx] line 200"_s);

    // Back at the end, the view follows the newest lines through further trims.
    bar->setValue(bar->maximum());
    addNumbered(log, 450, 300);
    QCOMPARE(bar->value(), bar->maximum());
    const QPoint bottom(2, log.viewport()->height() - 4);
    QCOMPARE(log.cursorForPosition(bottom).block().text(), u"[Rx] line 749"_s);
}

void TrafficLogTest::clearingStartsTheScrollbackAfresh()
{
    TrafficLog log;
    log.setScrollbackLimit(100, 1'000'000);
    addNumbered(log, 0, 90);
    log.clear();
    addNumbered(log, 1000, 100);
    // The cleared lines no longer count: all hundred new ones stay.
    const QStringList shown = LogReading::shownLines(log);
    QCOMPARE(shown.size(), 100);
    QCOMPARE(shown.first(), u"[Rx] line 1000"_s);
}

void TrafficLogTest::trimmingCostsLittlePerLine()
{
    constexpr int limit = 20'000;
    constexpr int appends = 20'000;
    TrafficLog below;
    TrafficLog past;
    below.setScrollbackLimit(100 * limit, 100'000'000);
    past.setScrollbackLimit(limit, 100'000'000);
    for (TrafficLog *log : {&below, &past}) {
        log->resize(400, 100);
        log->show();
        QVERIFY(QTest::qWaitForWindowExposed(log));
    }
    addNumbered(past, 0, limit);
    const auto timeAppends = [](TrafficLog &log) {
        QElapsedTimer clock;
        clock.start();
        addNumbered(log, 0, appends);
        QCoreApplication::processEvents();
        return clock.nsecsElapsed();
    };
    qint64 belowBest = std::numeric_limits<qint64>::max();
    qint64 pastBest = std::numeric_limits<qint64>::max();
    for (int round = 0; round < 3; ++round) {
        belowBest = std::min(belowBest, timeAppends(below));
        pastBest = std::min(pastBest, timeAppends(past));
    }
    qInfo("%d appends: %.1f ms below the limit, %.1f ms past it", appends, belowBest / 1e6,
          pastBest / 1e6);
    QVERIFY2(pastBest < 2 * belowBest + 20'000'000, "trimming the scrollback costs too much");
}

QTEST_MAIN(TrafficLogTest)
#include "tst_traffic_log.moc"
