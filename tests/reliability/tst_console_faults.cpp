// The console window against a board that misbehaves: resets and closes at awkward moments,
// garbage between replies, a board that stops reading while the console sends, and connects
// that never finish. Whatever happens, every received byte reaches the log, the user hears of
// each failure once, and no descriptor is left behind.
#include "tests/support/blocking_resolver.h"
#include "tests/support/console_fixture.h"
#include "tests/support/loopback_peer.h"
#include "tests/support/process_gauges.h"
#include "tests/support/raw_board.h"

#include <QDir>

#include <cerrno>
#include <cstring>

using namespace Qt::StringLiterals;
using namespace ConsoleControls;

namespace {

// One thing the board does, in the order of a row's script.
struct Step
{
    enum Kind
    {
        Write,
        WriteUrgent, // one byte sent as TCP urgent data
        AwaitReceived,
        Reset,
        Close
    } kind;
    QByteArray bytes = {};
    int count = 0; // AwaitReceived: this many "[Rx] " entries in the log
};

Step write(const QByteArray &bytes)
{
    return {Step::Write, bytes};
}
Step writeUrgent(char byte)
{
    return {Step::WriteUrgent, QByteArray(1, byte)};
}
Step awaitReceived(int count)
{
    return {Step::AwaitReceived, {}, count};
}
const Step reset{Step::Reset};
const Step closeOrderly{Step::Close};

QStringList receivedLines(const ConsoleWindow &form)
{
    QStringList lines;
    for (const QString &line : logText(form).split(u'\n')) {
        if (line.startsWith(TrafficLog::RxPrefix))
            lines.append(line);
    }
    return lines;
}

int receivedEntries(const ConsoleWindow &form)
{
    return int(logText(form).count(TrafficLog::RxPrefix));
}

int threadsOfThisProcess()
{
    return int(QDir(u"/proc/self/task"_s).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

// The host as typed on the i-th press: the same name each time, or another loopback address
// (looked up as a name all the same, and answered without any name server by the system).
QString hostTyped(int i, bool distinct)
{
    return distinct ? u"127.0.0.%1"_s.arg(i + 1) : u"localhost"_s;
}

const QString resetReport = u"Asynchronous socket error %1."_s.arg(ECONNRESET);

} // namespace

Q_DECLARE_METATYPE(QList<Step>)

class ConsoleFaultsTest : public QObject
{
    Q_OBJECT

private slots:
    void boardMisbehaves_data();
    void boardMisbehaves();
    void boardClosesWhileTheConsoleSends();
    void boardThatNeverReadsCannotFillTheMemory();
    void pendingConnectIsAbandoned_data();
    void pendingConnectIsAbandoned();
    void abandonedSlowLookupsHoldNoThreadEach_data();
    void abandonedSlowLookupsHoldNoThreadEach();
};

void ConsoleFaultsTest::boardMisbehaves_data()
{
    QTest::addColumn<QList<Step>>("script");
    QTest::addColumn<QStringList>("received"); // the "[Rx] " lines of the log
    QTest::addColumn<QStringList>("reports");
    QTest::addColumn<QString>("status");
    QTest::addColumn<bool>("connected");
    QTest::addColumn<int>("relay1"); // RadioGroup3's selection afterwards

    const QString disconnected = u"Socket disconnected..."_s;
    QTest::newRow("reply, then the board closes")
        << QList<Step>{write("2;1;1;\r\n"), closeOrderly} << QStringList{u"[Rx] 2;1;1;"_s}
        << QStringList{} << disconnected << false << 1;
    QTest::newRow("reply, then a reset")
        << QList<Step>{write("2;1;1;\r\n"), reset} << QStringList{u"[Rx] 2;1;1;"_s}
        << QStringList{resetReport} << disconnected << false << 1;
    QTest::newRow("reset in the middle of a block")
        << QList<Step>{write("2;1;"), reset} << QStringList{u"[Rx] 2;1;"_s}
        << QStringList{u"'' is not a valid integer value."_s, resetReport} << disconnected << false
        << 0;
    QTest::newRow("reset in the middle of the second block")
        << QList<Step>{write("2;1;1;\r\n"), awaitReceived(1), write("2;1;0"), reset}
        << QStringList{u"[Rx] 2;1;1;"_s, u"[Rx] 2;1;0"_s}
        << QStringList{u"'' is not a valid integer value."_s, resetReport} << disconnected << false
        << 1;
    QTest::newRow("garbage, then a reply")
        << QList<Step>{write("\xff\xfe;\x1b[0m\r\n"), awaitReceived(1), write("2;1;1;\r\n"),
                       awaitReceived(2)}
        << QStringList{u"[Rx] \u00ff\u00fe;<ESC>[0m"_s, u"[Rx] 2;1;1;"_s}
        << QStringList{u"'\u00ff\u00fe' is not a valid integer value."_s}
        << u"Socket receive bytes: 8"_s << true << 1;
    // Urgent data is a byte like any other: shown where it came, and it holds nothing up.
    QTest::newRow("urgent byte, then a reply")
        << QList<Step>{writeUrgent('!'), awaitReceived(1), write("2;1;1;\r\n"), awaitReceived(2)}
        << QStringList{u"[Rx] !"_s, u"[Rx] 2;1;1;"_s}
        << QStringList{u"'' is not a valid integer value."_s} << u"Socket receive bytes: 8"_s
        << true << 1;
    QTest::newRow("reply, then an urgent byte, then a reply")
        << QList<Step>{write("2;1;0;"),  writeUrgent('!'),    write("\r\n"),
                       awaitReceived(1), write("2;1;1;\r\n"), awaitReceived(2)}
        << QStringList{u"[Rx] 2;1;0;!"_s, u"[Rx] 2;1;1;"_s} << QStringList{}
        << u"Socket receive bytes: 8"_s << true << 1;
}

void ConsoleFaultsTest::boardMisbehaves()
{
    QFETCH(QList<Step>, script);
    QFETCH(QStringList, received);
    QFETCH(QStringList, reports);
    QFETCH(QString, status);
    QFETCH(bool, connected);
    QFETCH(int, relay1);

    RawBoard board;
    ConsoleFixture c;
    const int descriptorsBefore = ProcessGauges::openDescriptors();
    QVERIFY(c.connectTo(board.port()));
    QVERIFY(board.accept());
    for (const Step &step : script) {
        switch (step.kind) {
        case Step::Write:
            QVERIFY(board.write(step.bytes));
            break;
        case Step::WriteUrgent:
            QCOMPARE(::send(board.descriptor(), step.bytes.constData(), 1, MSG_OOB | MSG_NOSIGNAL),
                     1);
            break;
        case Step::AwaitReceived:
            QTRY_COMPARE_WITH_TIMEOUT(receivedEntries(c.form), step.count, 5000);
            break;
        case Step::Reset:
            board.reset();
            break;
        case Step::Close:
            board.close();
            break;
        }
    }
    if (!connected)
        QTRY_VERIFY_WITH_TIMEOUT(!c.link()->isConnected(), 5000);
    QTRY_COMPARE_WITH_TIMEOUT(c.presenter.texts(), reports, 5000);
    // Nothing more trickles in afterwards: each failure is told once.
    QTest::qWait(100);
    QCOMPARE(c.presenter.texts(), reports);
    QCOMPARE(receivedLines(c.form), received);
    QCOMPARE(c.form.statusText(), status);
    QCOMPARE(c.link()->isConnected(), connected);
    QCOMPARE(c.button(1)->isEnabled(), !connected);
    QCOMPARE(c.button(2)->isEnabled(), connected);
    QCOMPARE(c.group(3)->itemIndex(), relay1);
    if (!connected)
        QCOMPARE(ProcessGauges::openDescriptors(), descriptorsBefore);
}

void ConsoleFaultsTest::boardClosesWhileTheConsoleSends()
{
    RawBoard board;
    ConsoleFixture c;
    const int descriptorsBefore = ProcessGauges::openDescriptors();
    board.shrinkReceiveBuffer();
    QVERIFY(c.connectTo(board.port()));
    QVERIFY(board.accept());

    // The board reads nothing, so the console's sends pile up until the connection is full.
    type(c.field(u"Edit1"_s), QString(8000, u'x'));
    int sends = 0;
    while (c.link()->pendingOutput() == 0 && sends < 5000) {
        QTest::mouseClick(c.button(3), Qt::LeftButton);
        ++sends;
    }
    QVERIFY2(c.link()->pendingOutput() > 0, "the connection never filled up");
    QCOMPARE(int(c.logText().count(TrafficLog::TxPrefix)), sends);

    // It goes away with the console's bytes unread: the system answers with a reset.
    board.close();
    QTRY_VERIFY_WITH_TIMEOUT(!c.link()->isConnected(), 5000);
    QTRY_COMPARE_WITH_TIMEOUT(c.presenter.texts(), QStringList{resetReport}, 5000);
    QCOMPARE(c.form.statusText(), u"Socket disconnected..."_s);
    QCOMPARE(c.link()->pendingOutput(), 0);
    QVERIFY(c.button(1)->isEnabled());
    QVERIFY(!c.button(3)->isEnabled());

    // Enter still reaches the send, which now has no connection: logged, nothing reported.
    QTest::keyClick(c.field(u"Edit1"_s), Qt::Key_Return);
    QCOMPARE(int(c.logText().count(TrafficLog::TxPrefix)), sends + 1);
    QTest::qWait(100);
    QCOMPARE(c.presenter.texts(), QStringList{resetReport});
    QCOMPARE(ProcessGauges::openDescriptors(), descriptorsBefore);

    // And the console connects again as if nothing had happened.
    QVERIFY(c.connectTo(board.port()));
    QVERIFY(board.accept());
    click(c.button(9));
    QCOMPARE(board.receive(5), QByteArray("2;1;\r"));
}

void ConsoleFaultsTest::boardThatNeverReadsCannotFillTheMemory()
{
    RawBoard board;
    ConsoleFixture c;
    QVERIFY(c.connectTo(board.port()));
    QVERIFY(board.accept());
    QLineEdit *commandLine = c.field(u"Edit1"_s);

    // Long command lines, each numbered, sent with Enter while the board reads nothing, the
    // window turning between presses as it would for a user, until a send is refused.
    const QString filler(2000, u'x');
    QByteArray sent;
    int refusedAt = -1;
    for (int i = 0; i < 9999 && refusedAt < 0; ++i) {
        const QString line = u"%1;"_s.arg(i, 4, 10, QChar(u'0')) + filler;
        type(commandLine, line);
        QTest::keyClick(commandLine, Qt::Key_Return);
        QCoreApplication::processEvents();
        QVERIFY(c.link()->pendingOutput() <= ClientSocket::MaxPendingOutput);
        if (!c.presenter.boxes.isEmpty())
            refusedAt = i;
        else
            sent += line.toLatin1() + '\r';
    }
    QVERIFY2(refusedAt > 0, "the console's sends never filled the connection");
    const QString refused = u"Windows socket error: %1 (%2), on API 'send'"_s
                                .arg(QString::fromLocal8Bit(std::strerror(EWOULDBLOCK)))
                                .arg(EWOULDBLOCK);
    QCOMPARE(c.presenter.texts(), QStringList{refused});
    qInfo("refused at line %d, with %lld bytes queued", refusedAt,
          qlonglong(c.link()->pendingOutput()));
    QVERIFY(c.link()->pendingOutput() > ClientSocket::MaxPendingOutput - 2006);
    // The refused line was not logged, and the connection is untouched.
    QCOMPARE(int(c.logText().count(TrafficLog::TxPrefix)), refusedAt);
    QVERIFY(!c.logText().contains(u"[Tx] %1;"_s.arg(refusedAt, 4, 10, QChar(u'0'))));
    QVERIFY(inConnectedState(c.form));
    QCOMPARE(c.form.statusText(), u"Socket write..."_s);

    // Once the board reads, every line accepted arrives whole and in order, the refused one not
    // at all, and the connection takes the next line as usual.
    QCOMPARE(board.receive(sent.size(), 30000).size(), sent.size());
    QVERIFY(board.receive(sent.size()) == sent);
    QTRY_COMPARE_WITH_TIMEOUT(c.link()->pendingOutput(), 0, 5000);
    type(commandLine, u"2;1;"_s);
    QTest::keyClick(commandLine, Qt::Key_Return);
    QCOMPARE(board.receive(sent.size() + 5).sliced(sent.size()), QByteArray("2;1;\r"));
    QCOMPARE(c.presenter.texts(), QStringList{refused});
}

void ConsoleFaultsTest::pendingConnectIsAbandoned_data()
{
    QTest::addColumn<bool>("toALiveBoard"); // where the second "Abrir" goes
    QTest::newRow("second Abrir to the same unanswering board") << false;
    QTest::newRow("second Abrir to a live board") << true;
}

void ConsoleFaultsTest::pendingConnectIsAbandoned()
{
    QFETCH(bool, toALiveBoard);
    PendingListener listener;
    if (!listener.full())
        QSKIP("the loopback listener's backlog could not be filled on this kernel");
    RawBoard board;
    ConsoleFixture c;
    const int descriptorsBefore = ProcessGauges::openDescriptors();
    open(c.form, u"127.0.0.1"_s, QString::number(listener.port()));
    QTRY_COMPARE_WITH_TIMEOUT(c.link()->state(), ClientSocket::State::Connecting, 5000);

    // "Fechar" has nothing to close while the connect is pending: it is not even offered.
    QVERIFY(!c.button(2)->isEnabled());
    QTest::mouseClick(c.button(2), Qt::LeftButton);
    QCOMPARE(c.link()->state(), ClientSocket::State::Connecting);
    QVERIFY(c.dotsTimer()->isActive());

    // Abandoned again and again: each abandoned attempt gives its descriptor back.
    for (int i = 0; i < 20; ++i) {
        QTest::mouseClick(c.button(1), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(c.link()->state(), ClientSocket::State::Connecting, 5000);
    }
    QTest::qWait(0); // lets the abandoned notifiers go
    QCOMPARE(ProcessGauges::openDescriptors(), descriptorsBefore + 1);

    if (toALiveBoard) {
        c.statuses.clear();
        QVERIFY(c.connectTo(board.port()));
        QVERIFY(board.accept());
        QCOMPARE(c.statusTexts(), (QStringList{u"Socket lookup..."_s, u"Socket connecting"_s,
                                               u"Socket connected..."_s, u"Socket write..."_s}));
        QTest::mouseClick(c.button(2), Qt::LeftButton);
        QCOMPARE(c.form.statusText(), u"Socket disconnected..."_s);
        board.close();
    } else {
        QTRY_COMPARE_WITH_TIMEOUT(c.form.statusText(), u"Socket connecting."_s, 5000);
        QVERIFY(c.button(1)->isEnabled());
    }
    QVERIFY(c.presenter.boxes.isEmpty());
    if (toALiveBoard)
        QCOMPARE(ProcessGauges::openDescriptors(), descriptorsBefore);
}

void ConsoleFaultsTest::abandonedSlowLookupsHoldNoThreadEach_data()
{
    QTest::addColumn<bool>("distinctNames");
    QTest::addColumn<int>("mostThreads"); // that the lookups may hold at once
    QTest::newRow("the same name each time") << false << 1;
    QTest::newRow("another host each time") << true << LookupRunner::MaxThreads;
}

void ConsoleFaultsTest::abandonedSlowLookupsHoldNoThreadEach()
{
    QFETCH(bool, distinctNames);
    QFETCH(int, mostThreads);
    constexpr int Presses = 50;
    RawBoard board;
    const auto resolver = std::make_shared<BlockingResolver>();
    // However the test ends, no lookup thread is left blocked behind it.
    const auto releaseAtTheEnd = qScopeGuard([&] { resolver->release(); });
    ConsoleFixture c(resolver);
    const int threadsBefore = threadsOfThisProcess();

    // "Abrir" again and again while the name service answers nothing.
    type(c.field(u"MaskEdit2"_s), QString::number(board.port()));
    for (int i = 0; i < Presses; ++i) {
        type(c.field(u"MaskEdit1"_s), hostTyped(i, distinctNames));
        QTest::mouseClick(c.button(1), Qt::LeftButton);
        QCoreApplication::processEvents();
    }
    // How many of the abandoned lookups had started before the next press depends on the
    // threads' timing; never more than the cap.
    QTRY_VERIFY_WITH_TIMEOUT(resolver->blocked() >= 1, 5000);
    QTest::qWait(100); // time for any thread too many to show
    qInfo("%d threads before, %d with %d lookups abandoned, %d blocked", threadsBefore,
          threadsOfThisProcess(), Presses - 1, resolver->blocked());
    QVERIFY(threadsOfThisProcess() <= threadsBefore + mostThreads);
    QVERIFY(resolver->blocked() <= mostThreads);
    QCOMPARE(c.statusTexts(), QStringList{u"Socket lookup..."_s}); // shown anew at each press
    QVERIFY(c.presenter.boxes.isEmpty());

    // The answers come: only the last attempt's is taken, the abandoned ones are dropped, and
    // the lookups that never started are never asked.
    c.statuses.clear();
    resolver->release();
    QVERIFY(board.accept());
    QTRY_COMPARE_WITH_TIMEOUT(c.form.statusText(), u"Socket write..."_s, 5000);
    QTest::qWait(100);
    QCOMPARE(c.statusTexts(),
             (QStringList{u"Socket connecting"_s, u"Socket connected..."_s, u"Socket write..."_s}));
    QVERIFY(inConnectedState(c.form));
    QVERIFY(c.presenter.boxes.isEmpty());
    const QByteArrayList asked = resolver->asked();
    QVERIFY(asked.size() <= mostThreads + 1);
    QCOMPARE(asked.last(), hostTyped(Presses - 1, distinctNames).toLatin1());
    // And the lookup threads go once nothing is left to look up.
    QTRY_VERIFY_WITH_TIMEOUT(threadsOfThisProcess() <= threadsBefore, 5000);
}

QTEST_MAIN(ConsoleFaultsTest)
#include "tst_console_faults.moc"
