// The serial link on the Win32 device, against a pseudo-terminal that Wine maps as a COM port:
// the line settings the far side sees, lines that come in promptly and whole, bytes that go out
// exactly, a board that goes away told once, and a close that does not wait on the reader.
//
// The far side is held by tests/windows/pty_bridge.py on the Linux side of the machine, worked
// over loopback TCP; scripts/check-windows starts it and maps its COM ports in the Wine prefix.
#include "core/event_guard.h"
#include "protocol/failure.h"
#include "serial/com_ports.h"
#include "serial/serial_link.h"

#include <QElapsedTimer>
#include <QTcpSocket>
#include <QTest>
#include <QThread>

#include <algorithm>

namespace {

int environmentNumber(const char *name)
{
    return qEnvironmentVariableIntValue(name);
}

// The far side of the pseudo-terminal, through the bridge's one-line commands.
class FarSide
{
public:
    bool connectToBridge()
    {
        const int port = environmentNumber("VBT_PTY_BRIDGE_PORT");
        if (port <= 0)
            return false;
        bridge_.connectToHost(QHostAddress::LocalHost, quint16(port));
        return bridge_.waitForConnected(5000) && command("attach") == "ok";
    }

    QByteArray command(const QByteArray &line)
    {
        bridge_.write(line + '\n');
        QElapsedTimer clock;
        clock.start();
        while (!bridge_.canReadLine() && clock.elapsed() < 5000)
            bridge_.waitForReadyRead(50);
        return bridge_.readLine().trimmed();
    }

    bool send(const QByteArray &bytes) { return command("send " + bytes.toHex()) == "ok"; }

    // Everything the program has sent, waiting (with the event loop running) until `count` bytes
    // have come or the time is up.
    QByteArray received(qsizetype count, int timeoutMs = 5000)
    {
        QElapsedTimer clock;
        clock.start();
        do {
            const QByteArray answer = command("take");
            if (answer.startsWith("data "))
                received_ += QByteArray::fromHex(answer.mid(5));
            if (received_.size() >= count)
                break;
            QTest::qWait(5);
        } while (clock.elapsed() < timeoutMs);
        return received_;
    }

    QMap<QByteArray, QByteArray> settings()
    {
        QMap<QByteArray, QByteArray> fields;
        const QList<QByteArray> words = command("termios").split(' ');
        for (const QByteArray &word : words.mid(1)) {
            const qsizetype equals = word.indexOf('=');
            fields.insert(word.left(equals), word.mid(equals + 1));
        }
        return fields;
    }

private:
    QTcpSocket bridge_;
    QByteArray received_;
};

// A serial link with a record of its events, each noting whether it came on this thread.
struct Recorded
{
    Recorded()
    {
        link.onOpened = [this] { noteEvent(opened); };
        link.onClosed = [this] { noteEvent(closed); };
        link.onLines = [this](const QList<QByteArray> &taken, const QList<bool> &) {
            noteEvent(lineEvents);
            lines += taken;
        };
    }

    void noteEvent(int &count)
    {
        ++count;
        onOwnThread = onOwnThread && QThread::currentThread() == link.thread();
    }

    QStringList failures;
    EventGuard guard{[this](const QString &message) { failures << message; }};
    SerialLink link{guard};
    int opened = 0;
    int closed = 0;
    int lineEvents = 0;
    QList<QByteArray> lines;
    bool onOwnThread = true;
};

} // namespace

class SerialDeviceTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void portNamesOpenInTheDeviceNamespace_data();
    void portNamesOpenInTheDeviceNamespace();
    void opensWithTheLineSettings();
    void linesArrivePromptlyAndWhole();
    void bytesGoOutExactly();
    void aSendTheQueueCannotHoldIsRefused();
    void boardGoneIsToldOnce();
    void closeDoesNotWaitForTheReader();
    void openFailures_data();
    void openFailures();

private:
    bool bridgeRequired() const { return environmentNumber("VBT_REQUIRE_PTY_BRIDGE") != 0; }
    int bridgePort() const { return environmentNumber("VBT_BRIDGE_COM"); }
    FarSide *board_ = nullptr;
    std::unique_ptr<FarSide> boardHolder_;
};

void SerialDeviceTest::init()
{
    const bool needsBoard = !QByteArray(QTest::currentTestFunction()).startsWith("portNames");
    boardHolder_.reset();
    board_ = nullptr;
    if (!needsBoard)
        return;
    boardHolder_ = std::make_unique<FarSide>();
    if (!boardHolder_->connectToBridge() || bridgePort() <= 0) {
        if (bridgeRequired())
            QFAIL("no pseudo-terminal bridge answered (VBT_PTY_BRIDGE_PORT, VBT_BRIDGE_COM)");
        QSKIP("no pseudo-terminal bridge: run through scripts/check-windows");
    }
    board_ = boardHolder_.get();
}

void SerialDeviceTest::portNamesOpenInTheDeviceNamespace_data()
{
    QTest::addColumn<int>("portNumber");
    QTest::addColumn<QString>("path");
    QTest::newRow("COM1") << 1 << u"\\\\.\\COM1"_qs;
    QTest::newRow("COM9") << 9 << u"\\\\.\\COM9"_qs;
    QTest::newRow("COM10") << 10 << u"\\\\.\\COM10"_qs;
    QTest::newRow("COM256") << 256 << u"\\\\.\\COM256"_qs;
}

void SerialDeviceTest::portNamesOpenInTheDeviceNamespace()
{
    QFETCH(int, portNumber);
    QFETCH(QString, path);
    QCOMPARE(ComPorts::openPath(portNumber), path);
    QCOMPARE(ComPorts::devicePath(portNumber), path);
    QCOMPARE(ComPorts::portName(portNumber), u"COM%1"_qs.arg(portNumber));
}

void SerialDeviceTest::opensWithTheLineSettings()
{
    Recorded r;
    r.link.open(bridgePort());
    QCOMPARE(r.opened, 1);
    QVERIFY(r.link.holdsDevice());
    const QMap<QByteArray, QByteArray> settings = board_->settings();
    qInfo("the far side sees: %s", board_->command("termios").constData());
    QCOMPARE(settings.value("ispeed"), QByteArray("115200"));
    QCOMPARE(settings.value("ospeed"), QByteArray("115200"));
    QCOMPARE(settings.value("csize"), QByteArray("8"));
    for (const char *off : {"parenb", "cstopb", "crtscts", "ixon", "ixoff", "icanon", "echo",
                            "opost", "icrnl", "istrip"})
        QVERIFY2(settings.value(off) == "0", off);
    r.link.close();
    QCOMPARE(r.closed, 1);
    QVERIFY(r.failures.isEmpty());
}

void SerialDeviceTest::linesArrivePromptlyAndWhole()
{
    Recorded r;
    r.link.open(bridgePort());
    // A line in pieces is one line, raised once its LF has come.
    QVERIFY(board_->send("LI19"));
    QTest::qWait(200);
    QCOMPARE(r.lineEvents, 0);
    QVERIFY(board_->send("2.168.0.200\r\n"));
    QTRY_COMPARE_WITH_TIMEOUT(r.lines.size(), 1, 5000);
    QCOMPARE(r.lines.first(), QByteArray("LI192.168.0.200\r"));

    // One line at a time, each raised soon after it reaches the device.
    QList<qint64> delays;
    for (int i = 0; i < 20; ++i) {
        const qsizetype before = r.lines.size();
        // Spaced out, so the link's own pacing of line events does not hold any back.
        QTest::qWait(SerialLink::LineEventIntervalMs + 10);
        QVERIFY(board_->send("VR1.0." + QByteArray::number(i) + "\r\n"));
        // The bridge has written the bytes when it answers.
        QElapsedTimer clock;
        clock.start();
        QVERIFY(QTest::qWaitFor([&] { return r.lines.size() > before; }, 5000));
        delays << clock.elapsed();
        QCOMPARE(r.lines.last(), "VR1.0." + QByteArray::number(i) + '\r');
    }
    std::sort(delays.begin(), delays.end());
    qInfo("from the far side's write to the line event: median %lld ms, longest %lld ms",
          delays.at(delays.size() / 2), delays.last());
    QVERIFY2(delays.at(delays.size() / 2) < 250, "lines should not wait for a timeout to end");

    // Every byte value comes through, a burst larger than one read included.
    QByteArray burst;
    for (int i = 0; burst.size() < 20000; ++i)
        burst += QByteArray(1, char(i % 256)).replace('\n', 'n');
    burst += '\n';
    const qsizetype before = r.lines.size();
    QVERIFY(board_->send(burst));
    QTRY_VERIFY_WITH_TIMEOUT(r.lines.size() > before + 4, 10000);
    QCOMPARE(r.lines.mid(before).join(), burst.chopped(1));
    QVERIFY(r.onOwnThread);
    QVERIFY(r.failures.isEmpty());
}

void SerialDeviceTest::bytesGoOutExactly()
{
    Recorded r;
    r.link.open(bridgePort());
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(char(b));
    all += "LI10.20.30.40\r\n";
    r.link.send(all);
    QCOMPARE(board_->received(all.size()), all);
    // A full queue's worth at once, then more while it is still going out.
    const QByteArray full(SerialLink::OutputQueueSize, 'x');
    r.link.send(full);
    r.link.send("GW0.0.0.0\r\n");
    QCOMPARE(board_->received(all.size() + full.size() + 11), all + full + "GW0.0.0.0\r\n");
    QTRY_COMPARE_WITH_TIMEOUT(r.link.pendingOutput(), qsizetype(0), 5000);
    QVERIFY(r.failures.isEmpty());
}

void SerialDeviceTest::aSendTheQueueCannotHoldIsRefused()
{
    Recorded r;
    r.link.open(bridgePort());
    QElapsedTimer clock;
    clock.start();
    QString raised;
    try {
        r.link.send(QByteArray(SerialLink::OutputQueueSize + 1, 'y'));
    } catch (const Failure &failure) {
        raised = failure.text();
    }
    QCOMPARE(raised, u"Output buffer is full. Please check comm status."_qs);
    QVERIFY2(clock.elapsed() >= 900, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(r.link.pendingOutput(), qsizetype(0));
    // None of it went out, and the port still works.
    r.link.send("VR\r\n");
    QCOMPARE(board_->received(4), QByteArray("VR\r\n"));
}

void SerialDeviceTest::boardGoneIsToldOnce()
{
    Recorded r;
    r.link.open(bridgePort());
    QVERIFY(board_->send("MN\r\n"));
    QTRY_COMPARE_WITH_TIMEOUT(r.lines.size(), 1, 5000);
    QCOMPARE(board_->command("hangup"), QByteArray("ok"));
    QTRY_COMPARE_WITH_TIMEOUT(r.failures.size(), 1, 5000);
    qInfo("told: %s", qPrintable(r.failures.first()));
    QCOMPARE(r.failures.first(),
             u"The device of serial port COM%1 is no longer available"_qs.arg(bridgePort()));
    // No storm: a dead device is not asked again.
    QTest::qWait(500);
    QCOMPARE(r.failures.size(), 1);
    // The window keeps its port-open state until "Fechar".
    QVERIFY(r.link.isOpen());
    QVERIFY(!r.link.holdsDevice());
    // A send now is told the device is gone, at once, not that the buffer is full.
    QElapsedTimer clock;
    clock.start();
    QString raised;
    try {
        r.link.send("LI\r\n");
    } catch (const Failure &failure) {
        raised = failure.text();
    }
    QCOMPARE(raised, r.failures.first());
    // Not the wait for room a send to a device that is there may take.
    QVERIFY2(clock.elapsed() < SerialLink::SendWaitMs,
             qPrintable(QString::number(clock.elapsed())));
    r.link.close();
    QCOMPARE(r.closed, 1);
    QVERIFY(r.onOwnThread);
}

void SerialDeviceTest::closeDoesNotWaitForTheReader()
{
    Recorded r;
    for (int round = 0; round < 3; ++round) {
        r.link.open(bridgePort());
        QTest::qWait(20); // the reader's read is pending now
        QElapsedTimer clock;
        clock.start();
        r.link.close();
        // A close that waited for the reader would wait for data that never comes.
        QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
    }
    // Opened again, the port still answers both ways.
    r.link.open(bridgePort());
    QVERIFY(board_->send("RTOK\r\n"));
    QTRY_COMPARE_WITH_TIMEOUT(r.lines.size(), 1, 5000);
    r.link.send("RT\r\n");
    QCOMPARE(board_->received(4), QByteArray("RT\r\n"));
    QCOMPARE(r.opened, 4);
    QCOMPARE(r.closed, 3);
    QVERIFY(r.failures.isEmpty());
}

void SerialDeviceTest::openFailures_data()
{
    QTest::addColumn<int>("portNumber");
    QTest::addColumn<QString>("code");
    // A COM name with no device at all: ERROR_FILE_NOT_FOUND.
    QTest::newRow("no such port") << 250 << u"(2)"_qs;
    // Under Wine, a name mapped to nothing opens, but its state cannot be read.
    QTest::newRow("mapped to nothing") << environmentNumber("VBT_DANGLING_COM") << QString();
}

void SerialDeviceTest::openFailures()
{
    QFETCH(int, portNumber);
    QFETCH(QString, code);
    QVERIFY(portNumber > 0);
    Recorded r;
    QString raised;
    try {
        r.link.open(portNumber);
    } catch (const Failure &failure) {
        raised = failure.text();
    }
    qInfo("%s", qPrintable(raised));
    QVERIFY2(raised.startsWith(u"Cannot open \\\\.\\COM%1: "_qs.arg(portNumber)),
             qPrintable(raised));
    QVERIFY2(raised.endsWith(code), qPrintable(raised));
    QVERIFY(!r.link.isOpen());
    QCOMPARE(r.opened, 0);
    QCOMPARE(r.closed, 0);
}

QTEST_MAIN(SerialDeviceTest)
#include "tst_serial_device.moc"
