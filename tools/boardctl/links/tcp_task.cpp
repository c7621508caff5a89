/*
 * Carries out parameter steps against one board as chains of callbacks: each helper starts an
 * exchange on the client and goes on in its callback, so no call blocks. A chain ends in next(),
 * which starts the following step, or in fail(), which ends the run. One that reached neither
 * would stall the run, and one that called next() twice would start two steps on a client that
 * holds a single exchange. The acknowledge state learned in one step is kept for those after it.
 */
#include "tools/boardctl/links/tcp_task.h"

#include "tools/boardctl/links/reply_lines.h"
#include "tools/boardctl/steps/parameter_arguments.h"

#include <QTimer>

namespace BoardCtl {

namespace {

// Takes only a reply for this address, so a line about another parameter is passed over. The value
// travels as decimal text, because the client's results are strings, and read() turns it back into
// a number.
TcpBoardClient::Matcher parameterReplyFor(int address)
{
    return [address](const QString &line) -> std::optional<QString> {
        const auto reply = parameterReplyIn(line);
        if (!reply || reply->address != address)
            return std::nullopt;
        return QString::number(reply->value);
    };
}

// For a message the board confirms by sending the same line back; white space around the line is
// ignored.
TcpBoardClient::Matcher exactly(const QString &expected)
{
    return [expected](const QString &line) -> std::optional<QString> {
        if (line.trimmed() != expected)
            return std::nullopt;
        return QStringLiteral("acknowledged");
    };
}

// An address the protocol table does not know counts as having the factory value 0.
int factoryValue(int address)
{
    const BoardProtocol::Parameter *parameter = BoardProtocol::parameterAt(address);
    return parameter ? parameter->factoryValue : 0;
}

} // namespace

TcpTask::TcpTask(TcpTarget target, QList<TcpStep> steps, int timeoutMs, QObject *parent)
    : StepRunner(std::move(steps), QStringLiteral("connect"), parent), target_(std::move(target)),
      client_(timeoutMs, this), timeoutMs_(timeoutMs)
{
    retryGap_.setSingleShot(true);
    retryGap_.setInterval(RetryGapMs);
    connect(&retryGap_, &QTimer::timeout, this, [this] { waitForReturn(); });
}

void TcpTask::start()
{
    // No step is current until next() runs, so a failure here is reported under the name
    // "connect".
    client_.open(target_, [this](const ExchangeResult &result) {
        if (!result.ok)
            return fail(result);
        next();
    });
}

void TcpTask::run(const TcpStep &step)
{
    const QString key = QString::number(step.address);
    switch (step.kind) {
    case TcpStep::Kind::Read:
    case TcpStep::Kind::Record:
        return read(step.address, [this, key](int value) {
            record(key, QString::number(value));
            next();
        });
    case TcpStep::Kind::Check:
        return read(step.address, [this, key, step](int value) {
            // The record comes first, since mismatch() writes its error into the last record.
            record(key, QString::number(value), QString::number(step.value));
            if (value != step.value)
                mismatch(QStringLiteral("the board holds %1, not %2").arg(value).arg(step.value));
            next();
        });
    case TcpStep::Kind::Write:
        // The continuation runs only when the board holds the wanted value, so one number serves
        // as both the held and the expected one. When the board holds another, confirmWrite()
        // records that and moves on by itself.
        return write(step.address, step.value, [this, key, step] {
            record(key, QString::number(step.value), QString::number(step.value));
            next();
        });
    case TcpStep::Kind::Factory:
        return restoreFactory();
    case TcpStep::Kind::Restart:
        return restart(step.value);
    case TcpStep::Kind::Raw:
        return sendRaw(step.text);
    }
}

void TcpTask::read(int address, ThenValue then)
{
    client_.request(BoardProtocol::readRequest(address), parameterReplyFor(address),
                    [this, address, then](const ExchangeResult &result) {
                        if (!result.ok)
                            return fail(result);
                        const int value = result.value.toInt();
                        // Any read of 53 updates the kept state, and does so before the
                        // continuation that may depend on it. This covers both the read-back after
                        // a write of 53 and the question knowAcknowledge() asks.
                        if (address == BoardProtocol::AcknowledgeAddress)
                            acknowledges_ = value != 0;
                        then(value);
                    });
}

void TcpTask::knowAcknowledge(Then then)
{
    // Tests whether the state is known, not whether it is on: a known "off" skips the question
    // too.
    if (acknowledges_)
        return then();
    read(BoardProtocol::AcknowledgeAddress, [then](int) { then(); });
}

void TcpTask::write(int address, int value, Then then)
{
    // Whether a write of 53 itself is acknowledged depends on the board: the read that follows
    // answers after it either way, and whichever reply comes first carries the new state.
    if (address == BoardProtocol::AcknowledgeAddress)
        return writeThenReadBack(address, value, then);
    knowAcknowledge([this, address, value, then] {
        // Has a value by now: an earlier read set it, or the read just made did; had that read
        // failed, the run would have ended instead.
        if (*acknowledges_)
            writeAcknowledged(address, value, then);
        else
            writeThenReadBack(address, value, then);
    });
}

void TcpTask::writeAcknowledged(int address, int value, Then then)
{
    client_.request(BoardProtocol::writeRequest(address, value), parameterReplyFor(address),
                    [this, address, value, then](const ExchangeResult &result) {
                        if (!result.ok)
                            return fail(result);
                        confirmWrite(address, value, result.value.toInt(), then);
                    });
}

void TcpTask::writeThenReadBack(int address, int value, Then then)
{
    // The post ends once the socket has taken the message, so the read goes out behind the write
    // on the same connection, and its reply shows the value held after it.
    client_.post(BoardProtocol::writeRequest(address, value),
                 [this, address, value, then](const ExchangeResult &result) {
                     if (!result.ok)
                         return fail(result);
                     read(address, [this, address, value, then](int held) {
                         confirmWrite(address, value, held, then);
                     });
                 });
}

// Judges a write by the value the board reported. Say 1=5 was written and a late reply still says
// 1=3: the parameter is read again, and if that gives 5 the write counts. If it gives 3, the step
// is recorded with value 3 and expected 5.
void TcpTask::confirmWrite(int address, int value, int held, Then then)
{
    if (held == value)
        return then();
    // A reply to an earlier message can arrive late (a doubled answer split in two); a read now
    // tells what the board really holds.
    read(address, [this, address, value, then](int now) {
        if (now == value)
            return then();
        // What the board holds is kept, and the steps after this one are still made.
        record(QString::number(address), QString::number(now), QString::number(value));
        mismatch(QStringLiteral("the board kept %1").arg(now));
        // The step's own continuation is left out here, since it would record the step a second
        // time.
        next();
    });
}

void TcpTask::restoreFactory()
{
    client_.post(BoardProtocol::restoreFactoryParameters(), [this](const ExchangeResult &result) {
        if (!result.ok)
            return fail(result);
        // The board answers in order, so these reads come back only after the reset: every
        // parameter is read against its factory value.
        factoryAddresses_ = allAddresses();
        confirmFactory(0);
    });
}

// Reads one address per call and calls itself from the reply, as the client holds one exchange at
// a time. One record stands for the whole reset. A wrong value ends the run, unlike a failed check
// or a write the board did not keep.
void TcpTask::confirmFactory(qsizetype at)
{
    if (at >= factoryAddresses_.size()) {
        record(QString(), QStringLiteral("restored"));
        return next();
    }
    const int address = factoryAddresses_[at];
    read(address, [this, at, address](int value) {
        const int expected = factoryValue(address);
        if (value != expected)
            return fail(QStringLiteral("after the reset the board holds %1=%2, not its factory "
                                       "value %3")
                            .arg(address)
                            .arg(value)
                            .arg(expected),
                        false);
        confirmFactory(at + 1);
    });
}

void TcpTask::restart(int waitMs)
{
    restartWaitMs_ = waitMs;
    // Whether the board will acknowledge is asked first; that answer also shows it reads what it
    // is sent, so a board that closes at once fails here, before the restart is written.
    knowAcknowledge([this] {
        const QString message = BoardProtocol::restartBoard();
        client_.request(message, exactly(message),
                        [this](const ExchangeResult &result) { restarted(result); });
    });
}

void TcpTask::restarted(const ExchangeResult &result)
{
    // A board that closes or stays silent after the request may be restarting already, so neither
    // ends the run. Other failures do.
    if (!result.ok && !result.closedByBoard && !result.timedOut)
        return fail(result);
    client_.close();
    if (restartWaitMs_ > 0) {
        // A close already seen is half of the proof. After a mere acknowledgement the board may
        // still be up, so its going away has yet to be observed.
        restartGone_ = result.closedByBoard;
        restartClock_.start();
        return waitForReturn();
    }
    record(QString(),
           result.ok ? QStringLiteral("acknowledged") : QStringLiteral("sent, not confirmed"));
    next();
}

// The board restarts once it has gone away (closed the connection or refused a new one) and
// then accepts connections again.
void TcpTask::waitForReturn()
{
    // Looked at only before an attempt: with a wait of 5000 ms, an attempt begun at 4900 may still
    // succeed after the limit.
    if (restartClock_.elapsed() > restartWaitMs_)
        return fail(QStringLiteral("the board did not come back within %1 ms").arg(restartWaitMs_),
                    false);
    client_.open(target_, [this](const ExchangeResult &result) {
        if (result.ok && restartGone_) {
            record(QString(), QStringLiteral("back after %1 ms").arg(restartClock_.elapsed()));
            return next();
        }
        // Either the attempt failed, or it succeeded before the board was seen to go, which may
        // still be the time before the restart. A failed attempt sets restartGone_, and the next
        // success then counts as the return. The gap timer carries the loop on, and closeLink()
        // stops it, so an abort ends the waiting.
        client_.close();
        restartGone_ = restartGone_ || !result.ok;
        retryGap_.start();
    });
}

void TcpTask::sendRaw(const QString &text)
{
    client_.gather(text, [this](const ExchangeResult &result) {
        if (!result.ok)
            return fail(result);
        record(QString(), result.value);
        // A cut answer is still a success; the note tells the user that the recorded text may be
        // incomplete.
        if (result.cut)
            note(QStringLiteral("the board kept talking: stopped after %1 lines or "
                                "%2 ms")
                     .arg(TcpBoardClient::MaxGatheredLines)
                     .arg(timeoutMs_));
        next();
    });
}

} // namespace BoardCtl
