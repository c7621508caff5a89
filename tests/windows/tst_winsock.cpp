// The console's socket and lookup seams on Winsock, below the link: Winsock's own codes, the
// system's words for them as the failure texts use them, and readiness seen for a connect whose
// outcome Winsock reports only once.
#include "tcp/host_resolver.h"
#include "tcp/tcp_socket.h"
#include "tests/support/loopback_peer.h"
#include "tests/support/system_codes.h"

#include <QTest>

namespace {

constexpr std::uint32_t Loopback = 0x7F000001;
constexpr std::uint32_t LoopbackBroadcast = 0x7FFFFFFF;

// A socket with counters on its readiness handlers, connected to a port on 127.0.0.1.
struct Watched
{
    explicit Watched(std::uint16_t port)
    {
        int error = -1;
        socket = TcpSocket::create(error);
        createError = error;
        if (!socket)
            return;
        socket->setReadinessHandlers([this] { ++readable; },
                                     [this] {
                                         ++writable;
                                         socket->watchWritable(false);
                                         connectError = socket->takePendingError();
                                     });
        connectCall = socket->startConnect(Loopback, port);
        socket->watchWritable(true);
    }

    std::unique_ptr<TcpSocket> socket;
    int createError = -1;
    int connectCall = -1;
    int connectError = -1;
    int readable = 0;
    int writable = 0;
};

} // namespace

class WinsockTest : public QObject
{
    Q_OBJECT

private slots:
    void socketWorksBeforeAnythingElseStartedWinsock();
    void systemWordsAsTheFailureTextsUseThem_data();
    void systemWordsAsTheFailureTextsUseThem();
    void refusalIsSeenThroughTheNotifier();
    void connectToABoardIsWritableOnce();
    void connectCallRejectedByTheSystem();
    void lookupOfAMalformedName_data();
    void lookupOfAMalformedName();
    void lookupOfLocalhost();
};

void WinsockTest::socketWorksBeforeAnythingElseStartedWinsock()
{
    // Nothing in this process has touched Winsock yet: the socket seam starts it itself.
    int error = -1;
    const std::unique_ptr<TcpSocket> socket = TcpSocket::create(error);
    QVERIFY2(socket, qPrintable(QString::number(error)));
    QCOMPARE(error, 0);
    QCOMPARE(TcpSocket::bufferFullCode(), WSAEWOULDBLOCK);
}

void WinsockTest::systemWordsAsTheFailureTextsUseThem_data()
{
    QTest::addColumn<int>("code");
    QTest::newRow("refused") << int(WSAECONNREFUSED);
    QTest::newRow("reset") << int(WSAECONNRESET);
    QTest::newRow("aborted") << int(WSAECONNABORTED);
    QTest::newRow("timed out") << int(WSAETIMEDOUT);
    QTest::newRow("unreachable") << int(WSAENETUNREACH);
    QTest::newRow("would block") << int(WSAEWOULDBLOCK);
    QTest::newRow("host not found") << int(WSAHOST_NOT_FOUND);
    QTest::newRow("no data") << int(WSANO_DATA);
}

void WinsockTest::systemWordsAsTheFailureTextsUseThem()
{
    QFETCH(int, code);
    const QString text = TcpSocket::systemText(code);
    qInfo("%d: \"%s\" (the system's own: \"%s\")", code, qPrintable(text),
          qPrintable(SystemCodes::description(code)));
    QVERIFY(!text.isEmpty());
    // Mid-sentence in "Windows socket error: %s (%d), on API '%s'": no line end, no full stop.
    QVERIFY2(!text.back().isSpace() && text.back() != u'.', qPrintable(text));
    QVERIFY(!text.contains(u'\r') && !text.contains(u'\n'));
    // The system's words where it has them (Wine lacks some), whatever language they are in.
    if (!SystemCodes::description(code).isEmpty())
        QCOMPARE(text, SystemCodes::description(code));
}

void WinsockTest::refusalIsSeenThroughTheNotifier()
{
    Watched w(refusingPort());
    QVERIFY(w.socket);
    QCOMPARE(w.connectCall, 0); // under way: the refusal comes later
    QTRY_COMPARE_WITH_TIMEOUT(w.writable, 1, 5000);
    QCOMPARE(w.connectError, int(WSAECONNREFUSED));
    QCOMPARE(w.socket->takePendingError(), 0); // asking clears it
    QTest::qWait(100);
    QCOMPARE(w.writable, 1);
}

void WinsockTest::connectToABoardIsWritableOnce()
{
    BoardPeer board;
    Watched w(board.port());
    QVERIFY(w.socket);
    QTRY_COMPARE_WITH_TIMEOUT(w.writable, 1, 5000);
    QCOMPARE(w.connectError, 0);
    QVERIFY(board.waitForClient());
    // Readable is a level: raised while bytes wait, quiet once they are taken.
    w.socket->watchReadable(true);
    board.send("2;1;1;\r");
    QTRY_VERIFY_WITH_TIMEOUT(w.readable > 0, 5000);
    QCOMPARE(w.socket->pendingBytes(), qsizetype(7));
    char bytes[16];
    const TcpSocket::Transfer got = w.socket->receive(bytes, sizeof bytes);
    QCOMPARE(got.outcome, TcpSocket::Transfer::Outcome::Moved);
    QCOMPARE(QByteArray(bytes, int(got.bytes)), QByteArray("2;1;1;\r"));
    const int afterReading = w.readable;
    QTest::qWait(100);
    QCOMPARE(w.readable, afterReading);
    // The board's orderly close keeps the socket readable, with an end to read.
    board.closeConnection();
    QTRY_VERIFY_WITH_TIMEOUT(w.readable > afterReading, 5000);
    QCOMPARE(w.socket->peek().outcome, TcpSocket::Transfer::Outcome::Ended);
}

void WinsockTest::connectCallRejectedByTheSystem()
{
    int error = -1;
    const std::unique_ptr<TcpSocket> socket = TcpSocket::create(error);
    QVERIFY(socket);
    const int code = socket->startConnect(LoopbackBroadcast, 2051);
    qInfo("connect to 127.255.255.255: %d \"%s\"", code, qPrintable(TcpSocket::systemText(code)));
    QCOMPARE(code, int(WSAENETUNREACH));
}

void WinsockTest::lookupOfAMalformedName_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::newRow("space") << QByteArray("bad name");
    QTest::newRow("empty label") << QByteArray("a..b");
}

void WinsockTest::lookupOfAMalformedName()
{
    QFETCH(QByteArray, name);
    // Asked of the system itself: no name server is asked for such a name.
    const HostLookupResult result = HostResolver::system()->resolve(name);
    QVERIFY(!result.found);
    QCOMPARE(result.error, int(WSAHOST_NOT_FOUND));
    QCOMPARE(result.description, SystemCodes::hostNotFoundText());
    // What the link reports for a name it does not even ask about is the same.
    const HostLookupResult shortCut = HostResolver::notFound();
    QCOMPARE(shortCut.error, result.error);
    QCOMPARE(shortCut.description, result.description);
}

void WinsockTest::lookupOfLocalhost()
{
    const HostLookupResult result = HostResolver::system()->resolve("localhost");
    QVERIFY(result.found);
    QCOMPARE(result.address, Loopback);
}

QTEST_MAIN(WinsockTest)
#include "tst_winsock.moc"
