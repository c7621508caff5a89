// The settings window against a serial board that misbehaves: a cable pulled while the port is
// open, a port some other opener holds, and a board that talks without pause. The window must
// tell the user once, never spin on a dead device, lose no line, and open again afterwards.
#include "serial/serial_link.h"
#include "tests/support/process_gauges.h"
#include "tests/support/settings_fixture.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>

#include <chrono>
#include <thread>

#include <sys/file.h>

using namespace Qt::StringLiterals;

namespace {

constexpr int Patience = 10000;
// Numbers the fixed COM table has no device for, so nothing here can reach real hardware.
constexpr int FirstPort = 170;

const QString openFailedText = u"Não foi possível abrir a porta serial."_s;

QString lostText(int portNumber)
{
    return u"The device of serial port COM%1 is no longer available"_s.arg(portNumber);
}

// A program outside this one that holds the device with an advisory lock, as terminal programs
// and lock-aware tools do, until it is stopped.
class ForeignHolder
{
public:
    explicit ForeignHolder(const QString &devicePath)
    {
        // Without a fork of its own, so that stopping it really lets the lock go.
        process_.start(u"flock"_s,
                       {u"--no-fork"_s, u"--exclusive"_s, devicePath, u"sleep"_s, u"30"_s});
        path_ = QFile::encodeName(devicePath);
    }
    ~ForeignHolder() { release(); }

    // True once the lock is taken: a probe of our own can no longer take it.
    bool holds()
    {
        return QTest::qWaitFor(
            [this] {
                const int fd = ::open(path_.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
                if (fd < 0)
                    return false;
                const bool taken = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
                ::close(fd);
                return taken;
            },
            Patience);
    }
    void release()
    {
        if (process_.state() == QProcess::NotRunning)
            return;
        process_.kill();
        process_.waitForFinished(Patience);
    }

private:
    QProcess process_;
    QByteArray path_;
};

} // namespace

class SerialFaultsTest : public QObject
{
    Q_OBJECT

private slots:
    void cablePulledWhileOpenThenReopened_data();
    void cablePulledWhileOpenThenReopened();
    void pulledWhileASendWaitsForRoom_data();
    void pulledWhileASendWaitsForRoom();
    void portHeldByAnotherOpener_data();
    void portHeldByAnotherOpener();
    void boardThatNeverPausesLosesNoLine();
};

void SerialFaultsTest::cablePulledWhileOpenThenReopened_data()
{
    QTest::addColumn<bool>("sendingWhenPulled"); // output queued that the board never reads
    QTest::newRow("idle") << false;
    QTest::newRow("with output queued") << true;
}

void SerialFaultsTest::cablePulledWhileOpenThenReopened()
{
    QFETCH(bool, sendingWhenPulled);
    const int port = FirstPort;
    SettingsFixture f;
    QVERIFY(f.show());
    const int descriptorsBefore = ProcessGauges::openDescriptors();
    {
        PtyBoard board(port);
        QVERIFY(board.isValid());
        f.openPort(port);
        QVERIFY(f.button("Button2")->isEnabled());
        if (sendingWhenPulled) {
            board.stopReading();
            // Fills the terminal's own buffer, then the link's queue behind it.
            QGuiApplication::clipboard()->setText(QString(1500, u'A'));
            QTest::keyClick(f.edit("Edit1"), Qt::Key_V, Qt::ControlModifier);
            for (int i = 0; i < 500 && f.link()->pendingOutput() == 0; ++i)
                f.click("Button3");
            QVERIFY(f.link()->pendingOutput() > 0);
            f.failures.clear(); // a full queue's refusal is the link's own, tested with it
        }

        board.closeFarSide();
        QTRY_COMPARE_WITH_TIMEOUT(f.failures, QStringList{lostText(port)}, Patience);
        // A dead device must not keep the window busy: over half a second it uses next to no
        // processor time, and says nothing more.
        const double cpuBefore = ProcessGauges::cpuSeconds();
        QTest::qWait(500);
        QVERIFY(ProcessGauges::cpuSeconds() - cpuBefore < 0.15 * ProcessGauges::SlowFactor);
        QCOMPARE(f.failures, QStringList{lostText(port)});
        QVERIFY(f.presenter.boxes.isEmpty());
        QVERIFY(f.button("Button2")->isEnabled()); // still the port-open state, as the user left it
        QVERIFY(!f.link()->holdsDevice());

        // A send is logged, then refused with the loss; it returns at once instead of waiting.
        QElapsedTimer clock;
        clock.start();
        f.click("Button16");
        // Not the wait for room a send to a device that is there may take.
        QVERIFY2(clock.elapsed() < SerialLink::SendWaitMs * ProcessGauges::SlowFactor,
                 qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(f.failures.size(), 2);
        QCOMPARE(f.failures.last(), lostText(port));
        QVERIFY(f.logLines().endsWith(u"[Tx] VR"_s));

        f.click("Button2");
        QVERIFY(f.button("Button1")->isEnabled());
        QCOMPARE(f.failures.size(), 2);
    }
    QCOMPARE(ProcessGauges::openDescriptors(), descriptorsBefore);

    // The adapter plugged in again (a new device behind the same COM name): it opens and talks.
    PtyBoard again(port);
    QVERIFY(again.isValid());
    f.openPort(port);
    QVERIFY(f.button("Button2")->isEnabled());
    QVERIFY(again.write("LI10.1.2.3\r\n"));
    QTRY_COMPARE_WITH_TIMEOUT(f.edit("MaskEdit1")->text(), u"10.1.2.3"_s, Patience);
    f.click("Button5");
    QTRY_COMPARE_WITH_TIMEOUT(again.received(), QByteArray("LI\r\n"), Patience);
    QCOMPARE(f.failures.size(), 2);
    QVERIFY(f.presenter.boxes.isEmpty());
}

void SerialFaultsTest::pulledWhileASendWaitsForRoom_data()
{
    QTest::addColumn<bool>("duringTheWait"); // or just before the click, the link none the wiser
    QTest::newRow("pulled just before the send") << false;
    QTest::newRow("pulled while the send waits") << true;
}

void SerialFaultsTest::pulledWhileASendWaitsForRoom()
{
    QFETCH(bool, duringTheWait);
    const int port = FirstPort + 3;
    SettingsFixture f;
    QVERIFY(f.show());
    PtyBoard board(port);
    QVERIFY(board.isValid());
    f.openPort(port);
    QVERIFY(f.button("Button2")->isEnabled());

    // A board that reads nothing: the terminal's buffer fills, then the link's queue, until the
    // next line no longer fits in it.
    board.stopReading();
    const QString line(1500, u'A');
    const qsizetype lineSize = line.size() + 2; // with CR LF
    QGuiApplication::clipboard()->setText(line);
    QTest::keyClick(f.edit("Edit1"), Qt::Key_V, Qt::ControlModifier);
    for (int i = 0; i < 500 && f.link()->pendingOutput() + lineSize <= SerialLink::OutputQueueSize;
         ++i)
        f.click("Button3");
    QVERIFY(f.link()->pendingOutput() + lineSize > SerialLink::OutputQueueSize);
    QVERIFY(f.failures.isEmpty());

    std::thread puller;
    if (duringTheWait)
        puller = std::thread([&board] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            board.closeFarSide();
        });
    else
        board.closeFarSide();
    QElapsedTimer clock;
    clock.start();
    f.click("Button3");
    const qint64 waited = clock.elapsed();
    if (puller.joinable())
        puller.join();
    // The send gave up when the device went, not at the end of its wait.
    QVERIFY2(waited < SerialLink::SendWaitMs - 100, qPrintable(QString::number(waited)));

    // Both, in that order, and then nothing more: the link settles as for any pulled device.
    const QStringList both = {u"Output buffer is full. Please check comm status."_s,
                              lostText(port)};
    QTRY_COMPARE_WITH_TIMEOUT(f.failures, both, Patience);
    QTRY_COMPARE_WITH_TIMEOUT(board.openCount(), 1, Patience);
    QTest::qWait(200);
    QCOMPARE(f.failures, both);
    QVERIFY(!f.link()->holdsDevice());
    QVERIFY(f.button("Button2")->isEnabled());
    f.click("Button2");
    QVERIFY(f.button("Button1")->isEnabled());
    QCOMPARE(f.failures, both);
    QVERIFY(f.presenter.boxes.isEmpty());
}

void SerialFaultsTest::portHeldByAnotherOpener_data()
{
    QTest::addColumn<bool>("otherProgram"); // or a second settings window of this program
    QTest::newRow("another settings window") << false;
    QTest::newRow("another program's lock") << true;
}

void SerialFaultsTest::portHeldByAnotherOpener()
{
    QFETCH(bool, otherProgram);
    if (otherProgram && QStandardPaths::findExecutable(u"flock"_s).isEmpty())
        QSKIP("flock(1) is not installed");
    const int port = FirstPort + 1;
    PtyBoard board(port);
    QVERIFY(board.isValid());
    SettingsFixture holderWindow;
    std::unique_ptr<ForeignHolder> holderProgram;
    if (otherProgram) {
        holderProgram = std::make_unique<ForeignHolder>(board.devicePath());
        QVERIFY(holderProgram->holds());
    } else {
        holderWindow.openPort(port);
        QVERIFY(holderWindow.link()->isOpen());
    }

    SettingsFixture f;
    QVERIFY(f.show());
    const QStringList enabledBefore = f.enabledControls();
    f.openPort(port);
    QCOMPARE(f.presenter.texts(), QStringList{openFailedText});
    QCOMPARE(f.enabledControls(), enabledBefore);
    QVERIFY(!f.link()->isOpen());
    QVERIFY(f.failures.isEmpty());
    // The holder is left alone: the board still talks to it.
    if (!otherProgram) {
        QVERIFY(board.write("GW10.0.0.1\r\n"));
        QTRY_COMPARE_WITH_TIMEOUT(holderWindow.edit("MaskEdit4")->text(), u"10.0.0.1"_s, Patience);
    }

    // Once the holder lets go, the port opens.
    if (otherProgram)
        holderProgram->release();
    else
        holderWindow.click("Button2");
    f.openPort(port);
    QVERIFY(f.link()->isOpen());
    QCOMPARE(f.presenter.texts(), QStringList{openFailedText});
}

void SerialFaultsTest::boardThatNeverPausesLosesNoLine()
{
    const int port = FirstPort + 2;
    PtyBoard board(port);
    QVERIFY(board.isValid());
    SettingsFixture f;
    QVERIFY(f.show());
    f.openPort(port);
    QVERIFY(f.link()->isOpen());

    // Three seconds of lines without a pause at the line's own speed (115200 baud is 11520 bytes
    // a second), written in pieces that cut them anywhere.
    constexpr int Lines = 2000;
    constexpr qsizetype PieceSize = 1152; // a tenth of a second of the line
    QByteArray stream;
    for (int i = 0; i < Lines; ++i)
        stream += "GW10." + QByteArray::number(i / 256 % 256) + '.' + QByteArray::number(i % 256) +
                  ".1\r\n";
    for (qsizetype at = 0; at < stream.size(); at += PieceSize) {
        QVERIFY(
            board.write(QByteArrayView(stream).sliced(at, qMin(PieceSize, stream.size() - at))));
        QTest::qWait(100);
    }
    QTRY_COMPARE_WITH_TIMEOUT(f.logLines().size(), Lines, Patience * ProcessGauges::SlowFactor);
    const QStringList lines = f.logLines();
    for (int i = 0; i < Lines; ++i) {
        const QString expected = u"[Rx] GW10.%1.%2.1"_s.arg(i / 256 % 256).arg(i % 256);
        if (lines[i] != expected)
            QFAIL(qPrintable(u"line %1 is \"%2\", not \"%3\""_s.arg(i).arg(lines[i], expected)));
    }
    QCOMPARE(f.edit("MaskEdit4")->text(), u"10.7.207.1"_s);
    QVERIFY(f.failures.isEmpty());
}

QTEST_MAIN(SerialFaultsTest)
#include "tst_serial_faults.moc"
