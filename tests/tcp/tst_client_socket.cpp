// The console's TCP client against real far ends on 127.0.0.1: the events it raises, in order,
// and the failures it raises after them.
#include "protocol/wire_text.h"
#include "tcp/client_socket.h"
#include "tests/support/loopback_peer.h"

#include "tests/support/system_codes.h"

#include <cerrno>
#include <cstring>

#include <QTest>

#include <memory>

namespace {

// Runs a ClientSocket against live loopback ends and compares the list of events and failures it
// gives. Most tests build a Recorded, whose handlers append words to one list, then let the event
// loop run inside the QTRY waits and compare that list. Once a connection stands the list holds
// lookup, connecting, connect and write, so later checks start at index 4. A failure met in the
// event loop reaches the list behind the EventGuard, while one met inside open() or sendText() is
// thrown to the caller as a Failure.
QString errorName(ClientSocket::ErrorEvent event)
{
    // There is no default label, so a compiler that checks switches over enums can point out an
    // enumerator added later without a word here.
    switch (event) {
    case ClientSocket::ErrorEvent::Lookup:
        return u"lookup"_qs;
    case ClientSocket::ErrorEvent::Connect:
        return u"connect"_qs;
    case ClientSocket::ErrorEvent::Send:
        return u"send"_qs;
    case ClientSocket::ErrorEvent::Receive:
        return u"receive"_qs;
    case ClientSocket::ErrorEvent::Disconnect:
        return u"disconnect"_qs;
    case ClientSocket::ErrorEvent::General:
        return u"general"_qs;
    }
    return QString();
}

// A socket with a recorder on every event; the error handler closes, as the window's does.
struct Recorded
{
    // The handlers capture this, so a Recorded has to stay where it was built; a copy or a moved
    // one would still write to the first object.
    Recorded()
    {
        socket.onLookup = [this] { events << u"lookup"_qs; };
        socket.onConnecting = [this] { events << u"connecting"_qs; };
        socket.onConnected = [this] { events << u"connect"_qs; };
        socket.onWritable = [this] { events << u"write"_qs; };
        socket.onData = [this](const QByteArray &block) {
            events << u"read"_qs;
            blocks << fromWireText(block);
        };
        socket.onDisconnected = [this] {
            // A depth above zero means that the event came while the error handler below was
            // inside its close(), and the mark makes that order visible in the list.
            events << u"disconnect"_qs + (depth ? u" (nested)"_qs : QString());
        };
        socket.onError = [this](ClientSocket::ErrorEvent event, int code) {
            events << u"error %1 %2"_qs.arg(errorName(event)).arg(code);
            // close() raises its disconnect before it returns, so the counter has to go up before
            // the call and down after it.
            ++depth;
            socket.close();
            --depth;
        };
    }

    // Opens a connection to the board and waits until both ends have it.
    bool connectTo(BoardPeer &board)
    {
        socket.open(u"127.0.0.1"_qs, board.port());
        // The client may be connected before the far end has accepted, so both are waited for.
        // After 5 seconds without a connection the result is false and the board is not asked.
        return QTest::qWaitFor([this] { return socket.isConnected(); }, 5000) &&
               board.waitForClient();
    }

    QStringList failures;
    EventGuard guard{[this](const QString &message) { failures << message; }};
    // Built from guard, so it must be declared after it. Members go in reverse order, which
    // destroys the socket while the guard and the failures list still exist.
    ClientSocket socket{guard};
    // The handlers write to this member and the two below, which are destroyed before the socket.
    // That relies on the socket's destructor raising no event, which destructionRaisesNothing
    // checks.
    QStringList events;
    QStringList blocks;
    int depth = 0;
};

} // namespace

// Qt Test calls each private slot as a test of its own, and each builds its own socket, so none
// depends on what another left behind.
class ClientSocketTest : public QObject
{
    Q_OBJECT

private slots:
    void connectsWithEventsInOrder();
    void refusedConnect();
    void lookupFailureOfAMalformedName();
    void emptyHostFailsInsideOpen();
    void connectCallRejected();
    void portOutsideTheRangeIsNotOpened();
    void boardClosesTheConnection();
    void boardResetsTheConnection();
    void closeRaisesDisconnectInsideTheCall();
    void closeWhileConnectingDoesNothing();
    void receivesWhateverIsPending();
    void aFloodArrivesInBoundedBlocks();
    void sendsQueuedBytesInOrder();
    void sendPastTheQueueBoundIsRefused();
    void sendWithoutConnectionDoesNothing();
    void sendFailureIsRaisedOutOfTheCall();
    void secondOpenAbandonsThePendingAttempt();
    void destructionRaisesNothing();
};

void ClientSocketTest::connectsWithEventsInOrder()
{
    BoardPeer board;
    Recorded r;
    r.socket.open(u"127.0.0.1"_qs, board.port());
    QCOMPARE(r.events, QStringList{u"lookup"_qs}); // the rest comes from the event loop
    QCOMPARE(r.socket.state(), ClientSocket::State::LookingUp);
    QTRY_VERIFY_WITH_TIMEOUT(r.socket.isConnected(), 5000);
    // Compared without a further wait: connect and write must both have been raised by the time
    // the wait above sees the connection.
    QCOMPARE(r.events, (QStringList{u"lookup"_qs, u"connecting"_qs, u"connect"_qs, u"write"_qs}));
    QVERIFY(board.waitForClient());
    QVERIFY(r.failures.isEmpty());
}

void ClientSocketTest::refusedConnect()
{
    Recorded r;
    r.socket.open(u"localhost"_qs, refusingPort());
    // The failure is reported after the events, so once it has arrived the event list is complete
    // and can be compared at once.
    QTRY_COMPARE_WITH_TIMEOUT(r.failures.size(), 1, 5000);
    // The error handler calls close() here too, but no disconnect follows, as the connection never
    // stood.
    QCOMPARE(r.events, (QStringList{u"lookup"_qs, u"connecting"_qs,
                                    u"error connect %1"_qs.arg(SystemCodes::ConnectionRefused)}));
    QCOMPARE(r.failures,
             QStringList{u"Asynchronous socket error %1"_qs.arg(SystemCodes::ConnectionRefused)});
    QCOMPARE(r.socket.state(), ClientSocket::State::Idle);
}

void ClientSocketTest::lookupFailureOfAMalformedName()
{
    Recorded r;
    r.socket.open(u"bad name"_qs, 2051);
    QTRY_COMPARE_WITH_TIMEOUT(r.failures.size(), 1, 5000);
    // Here the disconnect carries no nested mark: it is raised after the error handler has
    // returned, not by the close() inside it.
    QCOMPARE(r.events,
             (QStringList{u"lookup"_qs, u"error lookup %1"_qs.arg(SystemCodes::HostNotFound),
                          u"disconnect"_qs}));
    QCOMPARE(r.failures.first(), u"Windows socket error: %1 (%2), on API 'ASync Lookup'"_qs
                                     .arg(SystemCodes::hostNotFoundText())
                                     .arg(SystemCodes::HostNotFound));
    QCOMPARE(r.socket.state(), ClientSocket::State::Idle);
}

void ClientSocketTest::emptyHostFailsInsideOpen()
{
    Recorded r;
    // With an empty host the failure leaves open() itself, so the events are compared without
    // running the event loop. They are the same three as for a malformed name.
    QVERIFY_THROWS_EXCEPTION(Failure, r.socket.open(QString(), 2051));
    QCOMPARE(r.events,
             (QStringList{u"lookup"_qs, u"error lookup %1"_qs.arg(SystemCodes::HostNotFound),
                          u"disconnect"_qs}));
    QCOMPARE(r.socket.state(), ClientSocket::State::Idle);
}

void ClientSocketTest::connectCallRejected()
{
    // The loopback broadcast address: the connect call itself is refused, nothing is sent.
    Recorded r;
    r.socket.open(u"127.255.255.255"_qs, 2051);
    QTRY_COMPARE_WITH_TIMEOUT(r.failures.size(), 1, 5000);
    // A refusal by the call itself skips the error event: the list goes from connecting straight
    // to disconnect, and the failure names the API instead of an asynchronous error.
    QCOMPARE(r.events, (QStringList{u"lookup"_qs, u"connecting"_qs, u"disconnect"_qs}));
    // Only the start and the end of the message are compared; the system's words and code between
    // them are left open.
    QVERIFY2(r.failures.first().startsWith(u"Windows socket error: "_qs),
             qPrintable(r.failures.first()));
    QVERIFY2(r.failures.first().endsWith(u", on API 'connect'"_qs), qPrintable(r.failures.first()));
    QCOMPARE(r.socket.state(), ClientSocket::State::Idle);
}

void ClientSocketTest::portOutsideTheRangeIsNotOpened()
{
    // The highest TCP port is 65535. Cut to 16 bits, 70000 would turn into 4464 and 65536 into 0,
    // so the range has to be checked on the full int.
    for (const int port : {70000, -1, 65536}) {
        Recorded r;
        QVERIFY_THROWS_EXCEPTION(Failure, r.socket.open(u"127.0.0.1"_qs, port));
        // Not even lookup is recorded, so the port is refused before the attempt begins.
        QVERIFY(r.events.isEmpty());
        QCOMPARE(r.socket.state(), ClientSocket::State::Idle);
    }
}

void ClientSocketTest::boardClosesTheConnection()
{
    BoardPeer board;
    Recorded r;
    QVERIFY(r.connectTo(board));
    board.send("bye");
    board.closeConnection();
    QTRY_COMPARE_WITH_TIMEOUT(r.socket.state(), ClientSocket::State::Idle, 5000);
    QCOMPARE(r.events.mid(4), (QStringList{u"read"_qs, u"disconnect"_qs}));
    QCOMPARE(r.blocks, QStringList{u"bye"_qs}); // what came before the close is not lost
    QVERIFY(r.failures.isEmpty());
}

void ClientSocketTest::boardResetsTheConnection()
{
    BoardPeer board;
    Recorded r;
    QVERIFY(r.connectTo(board));
    board.resetConnection();
    QTRY_COMPARE_WITH_TIMEOUT(r.failures.size(), 1, 5000);
    // The error handler finds the connection still open, so its close() raises the disconnect from
    // inside the error event.
    QCOMPARE(r.events.mid(4), (QStringList{u"error receive %1"_qs.arg(SystemCodes::ConnectionReset),
                                           u"disconnect (nested)"_qs}));
    QCOMPARE(r.failures,
             QStringList{u"Asynchronous socket error %1"_qs.arg(SystemCodes::ConnectionReset)});
    QCOMPARE(r.socket.state(), ClientSocket::State::Idle);
}

void ClientSocketTest::closeRaisesDisconnectInsideTheCall()
{
    BoardPeer board;
    Recorded r;
    QVERIFY(r.connectTo(board));
    bool connectedDuringEvent = true;
    // Replaces the recorder's handler, to look at the socket's state and call close() again from
    // within the event.
    r.socket.onDisconnected = [&] {
        r.events << u"disconnect"_qs;
        connectedDuringEvent = r.socket.isConnected();
        r.socket.close(); // a second close from inside finds nothing to close
    };
    r.socket.close();
    // No event loop has run since close(), so the one new entry must have been raised inside that
    // call.
    QCOMPARE(r.events.mid(4), QStringList{u"disconnect"_qs});
    QVERIFY(!connectedDuringEvent);
    QVERIFY(board.clientSawClose());
    r.socket.close();
    // Four events from connecting and one disconnect make five; neither the close() inside the
    // event nor the one just made adds another.
    QCOMPARE(r.events.size(), 5);
}

void ClientSocketTest::closeWhileConnectingDoesNothing()
{
    PendingListener listener;
    // A full backlog leaves a new connection attempt unanswered, which is what holds the socket in
    // Connecting long enough to be looked at.
    if (!listener.full())
        QSKIP("the loopback listener's backlog could not be filled on this kernel");
    Recorded r;
    r.socket.open(u"127.0.0.1"_qs, listener.port());
    QTRY_COMPARE_WITH_TIMEOUT(r.socket.state(), ClientSocket::State::Connecting, 5000);
    r.socket.close();
    QCOMPARE(r.socket.state(), ClientSocket::State::Connecting);
    QCOMPARE(r.events, (QStringList{u"lookup"_qs, u"connecting"_qs}));
}

void ClientSocketTest::receivesWhateverIsPending()
{
    BoardPeer board;
    Recorded r;
    QVERIFY(r.connectTo(board));
    // Two replies written at once arrive as one block, terminators and all.
    board.send("2;1;1;\r\n2;2;0;\r\n");
    QTRY_COMPARE_WITH_TIMEOUT(r.blocks.size(), 1, 5000);
    QCOMPARE(r.blocks.first(), u"2;1;1;\r\n2;2;0;\r\n"_qs);
    // Every byte value comes through as its own character.
    QByteArray all;
    // The counter is an int because a char could not reach 256 to end the loop.
    for (int b = 0; b < 256; ++b)
        all.append(char(b));
    board.send(all);
    // The two replies are 8 bytes each, 16 together, and the 256 values follow. The blocks are
    // joined because TCP may deliver those in more than one piece.
    QTRY_COMPARE_WITH_TIMEOUT(r.blocks.join(QString()).size(), 16 + 256, 5000);
    QCOMPARE(toWireText(r.blocks.join(QString()).mid(16)), all);
    // Each event carried bytes, and with everything handed over no further event comes.
    const QStringList handed = r.blocks;
    QVERIFY(!handed.contains(QString()));
    for (int turn = 0; turn < 200; ++turn)
        QCoreApplication::processEvents();
    QCOMPARE(r.blocks, handed);
}

void ClientSocketTest::aFloodArrivesInBoundedBlocks()
{
    BoardPeer board;
    Recorded r;
    r.socket.open(u"127.0.0.1"_qs, board.port());
    QTRY_VERIFY_WITH_TIMEOUT(r.socket.isConnected(), 5000);
    QVERIFY(board.waitForClient());
    QByteArray flood;
    // The running number makes each line different, so a lost, repeated or swapped piece shows
    // when the whole is compared. The loop ends with the first line that reaches 4 MiB.
    for (int i = 0; flood.size() < 4 * 1024 * 1024; ++i)
        flood += "2;1;1;#" + QByteArray::number(i) + "\r\n";
    // The board writes far faster than anyone reads: TCP holds it back, so that no data event
    // has more to log at once than the connection's receive buffer.
    board.send(flood);
    QTRY_COMPARE_WITH_TIMEOUT(r.blocks.join(QString()).size(), flood.size(), 20000);
    QCOMPARE(toWireText(r.blocks.join(QString())), flood);
    qsizetype largest = 0;
    for (const QString &block : std::as_const(r.blocks))
        largest = std::max(largest, block.size());
    qInfo("%lld blocks, the largest %lld bytes", qlonglong(r.blocks.size()), qlonglong(largest));
    // The bound allows four times the named size; Linux, for one, doubles a receive buffer size
    // that is asked for.
    QVERIFY(largest <= 4 * ClientSocket::ReceiveBufferSize);
}

void ClientSocketTest::sendsQueuedBytesInOrder()
{
    BoardPeer board;
    Recorded r;
    QVERIFY(r.connectTo(board));
    // While the board is not reading: more than the socket buffers hold, and megabytes queued.
    QByteArray expected;
    // The loop stops at half the bound, well before a send would be refused, and the limit of 1000
    // ends it should the queue never grow.
    for (int i = 0; i < 1000 && r.socket.pendingOutput() < ClientSocket::MaxPendingOutput / 2;
         ++i) {
        // Each chunk repeats its own number, so a wrong order shows: 0 gives 40000 bytes, 10 gives
        // 60000.
        const QString chunk = u"%1;"_qs.arg(i).repeated(20000);
        r.socket.sendText(chunk);
        expected += chunk.toLatin1();
    }
    // Proves that the loop ended because of the queue and not because it ran out of turns.
    QVERIFY(r.socket.pendingOutput() >= ClientSocket::MaxPendingOutput / 2);
    // Drops the events of connecting, so that the write event told after the queue drains stands
    // alone.
    r.events.clear();
    QVERIFY(board.receivedWhileServing(expected.size(), 30000) == expected);
    QTRY_COMPARE_WITH_TIMEOUT(r.socket.pendingOutput(), qsizetype(0), 5000);
    QCOMPARE(r.events, QStringList{u"write"_qs}); // told once the connection took everything
    QVERIFY(r.failures.isEmpty());
}

void ClientSocketTest::sendPastTheQueueBoundIsRefused()
{
    BoardPeer board;
    Recorded r;
    QVERIFY(r.connectTo(board));
    // The board reads nothing until the queue cannot take the next chunk.
    QByteArray expected;
    QString chunk;
    for (int i = 0; i < 2000; ++i) {
        // Padding to four digits gives each chunk the same size: 5 characters times 12000, or
        // 60000 bytes.
        chunk = u"%1;"_qs.arg(i, 4, 10, QChar(u'0')).repeated(12000);
        // Tested before sending, so after the loop chunk is the one that does not fit and has not
        // been sent. It is the one tried below.
        if (r.socket.pendingOutput() + chunk.size() > ClientSocket::MaxPendingOutput)
            break;
        r.socket.sendText(chunk);
        expected += chunk.toLatin1();
    }
    const qsizetype queued = r.socket.pendingOutput();
    QVERIFY(queued > ClientSocket::MaxPendingOutput - chunk.size());

    QString raised;
    try {
        r.socket.sendText(chunk);
    } catch (const Failure &failure) {
        raised = failure.text();
    }
    QCOMPARE(raised, u"Windows socket error: %1 (%2), on API 'send'"_qs
                         .arg(SystemCodes::callText(SystemCodes::WouldBlock))
                         .arg(SystemCodes::WouldBlock));
    // Only that send is refused: nothing of it is queued, and the connection goes on.
    QCOMPARE(r.socket.pendingOutput(), queued);
    QVERIFY(r.socket.isConnected());
    // No error event is raised for a full queue; if it were, the recorder's handler would close
    // the connection.
    QCOMPARE(r.events, (QStringList{u"lookup"_qs, u"connecting"_qs, u"connect"_qs, u"write"_qs}));

    // What was queued goes out in order once the board reads, and sending works again.
    QVERIFY(board.receivedWhileServing(expected.size(), 30000) == expected);
    QTRY_COMPARE_WITH_TIMEOUT(r.socket.pendingOutput(), qsizetype(0), 5000);
    // Removes what has been compared already, so that the next five bytes can be compared on their
    // own.
    board.takeReceived();
    r.socket.sendText(u"2;1;\r"_qs);
    QCOMPARE(board.receivedWhileServing(5), QByteArray("2;1;\r"));
    QVERIFY(r.failures.isEmpty());
}

void ClientSocketTest::sendWithoutConnectionDoesNothing()
{
    Recorded r;
    r.socket.sendText(u"2;1;\r"_qs);
    QVERIFY(r.events.isEmpty());
    QVERIFY(r.failures.isEmpty());
}

void ClientSocketTest::sendFailureIsRaisedOutOfTheCall()
{
    BoardPeer board;
    Recorded r;
    QVERIFY(r.connectTo(board));
    board.resetConnection();
    // No event loop runs in between, so the send is the first to hear of the reset.
    QString raised;
    try {
        // The first sends may still succeed while the reset is on its way, so the send is repeated
        // until one throws.
        for (int i = 0; i < 1000 && raised.isEmpty(); ++i)
            r.socket.sendText(u"1;1;1;\r"_qs);
    } catch (const Failure &failure) {
        raised = failure.text();
    }
    QVERIFY2(raised.endsWith(u", on API 'send'"_qs), qPrintable(raised));
    QCOMPARE(r.events.mid(4).size(), 2);
    // The code is left open, since a system may report a reset connection in more than one way on
    // sending.
    QVERIFY(r.events.at(4).startsWith(u"error send "_qs));
    QCOMPARE(r.events.at(5), u"disconnect (nested)"_qs);
    QCOMPARE(r.socket.state(), ClientSocket::State::Idle);
}

void ClientSocketTest::secondOpenAbandonsThePendingAttempt()
{
    PendingListener listener;
    if (!listener.full())
        QSKIP("the loopback listener's backlog could not be filled on this kernel");
    BoardPeer board;
    Recorded r;
    r.socket.open(u"127.0.0.1"_qs, listener.port());
    QTRY_COMPARE_WITH_TIMEOUT(r.socket.state(), ClientSocket::State::Connecting, 5000);
    r.socket.open(u"127.0.0.1"_qs, board.port());
    QTRY_VERIFY_WITH_TIMEOUT(r.socket.isConnected(), 5000);
    // The abandoned attempt leaves its lookup and connecting in the list but no disconnect or
    // failure; connect and write come once, for the second.
    QCOMPARE(r.events, (QStringList{u"lookup"_qs, u"connecting"_qs, u"lookup"_qs, u"connecting"_qs,
                                    u"connect"_qs, u"write"_qs}));
    QVERIFY(r.failures.isEmpty());
}

void ClientSocketTest::destructionRaisesNothing()
{
    BoardPeer board;
    QStringList failures;
    EventGuard guard([&](const QString &message) { failures << message; });
    auto socket = std::make_unique<ClientSocket>(guard);
    bool connected = false;
    int afterwards = 0;
    socket->onConnected = [&] { connected = true; };
    socket->open(u"127.0.0.1"_qs, board.port());
    QTRY_VERIFY_WITH_TIMEOUT(connected, 5000);
    QVERIFY(board.waitForClient());
    // Set only once the connection stands, so the counter holds nothing but what the destruction
    // raises.
    socket->onDisconnected = [&] { ++afterwards; };
    socket->onError = [&](ClientSocket::ErrorEvent, int) { ++afterwards; };
    socket.reset();
    QVERIFY(board.clientSawClose());
    QTest::qWait(50);
    QCOMPARE(afterwards, 0);

    // An attempt still looking up is dropped as quietly: its answer never arrives.
    auto looking = std::make_unique<ClientSocket>(guard);
    looking->onConnecting = [&] { ++afterwards; };
    looking->open(u"localhost"_qs, board.port());
    // No event loop runs between open() and here, so the attempt is destroyed before its lookup
    // can be answered. onConnecting would be the first sign of an answer.
    looking.reset();
    QTest::qWait(200);
    QCOMPARE(afterwards, 0);
    QVERIFY(failures.isEmpty());
}

// Creates the application object whose event loop the waits run. The test class is declared in a
// .cpp, so its moc output has to be included after it.
QTEST_MAIN(ClientSocketTest)
#include "tst_client_socket.moc"
