#include "tools/boardsim/serial_side.h"

#include "tools/boardsim/settings_lines.h"
#include "tools/boardsim/sim_log.h"

#include <QSocketNotifier>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace BoardSim {

namespace {

// What the board holds back for a far end that does not read; more is a far end gone astray.
constexpr qsizetype MaxOutput = 64 * 1024;

// Raw from the start: a pseudo-terminal echoes in its default mode, and the board would then
// hear its own answers before the settings window has set the line up.
void makeRaw(int fd)
{
    termios settings{};
    ::tcgetattr(fd, &settings);
    ::cfmakeraw(&settings);
    ::cfsetispeed(&settings, B115200);
    ::cfsetospeed(&settings, B115200);
    ::tcsetattr(fd, TCSANOW, &settings);
}

} // namespace

SerialSide::SerialSide(SettingsStore &store, const FaultPlan &faults, const QString &logPrefix,
                       QObject *parent)
    : QObject(parent), store_(store), faults_(faults),
      channel_(logPrefix + QStringLiteral("serial")),
      answers_([this](const QByteArray &b) { write(b); }, this)
{
}

SerialSide::~SerialSide()
{
    drop();
}

bool SerialSide::start(int comNumber, QString *error)
{
    char name[128] = {};
    if (::openpty(&master_, &slave_, name, nullptr, nullptr) != 0) {
        *error = QStringLiteral("Cannot create a pseudo-terminal: %1.")
                     .arg(QString::fromLocal8Bit(std::strerror(errno)));
        master_ = slave_ = -1;
        return false;
    }
    ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
    ::fcntl(master_, F_SETFD, FD_CLOEXEC);
    ::fcntl(slave_, F_SETFD, FD_CLOEXEC);
    makeRaw(slave_);
    devicePath_ = QString::fromLocal8Bit(name);
    if (!link_.attach(comNumber, devicePath_, error)) {
        drop();
        return false;
    }
    reader_ = new QSocketNotifier(master_, QSocketNotifier::Read, this);
    connect(reader_, &QSocketNotifier::activated, this, [this] { readable(); });
    writer_ = new QSocketNotifier(master_, QSocketNotifier::Write, this);
    writer_->setEnabled(false);
    connect(writer_, &QSocketNotifier::activated, this, [this] { writeQueued(); });
    logLine(channel_, QStringLiteral("COM%1 is %2").arg(link_.number()).arg(devicePath_));
    return true;
}

void SerialSide::drop()
{
    answers_.clear();
    // Later: a drop may come from inside the reader's own notification.
    for (QSocketNotifier *notifier : {reader_, writer_}) {
        if (notifier) {
            notifier->setEnabled(false);
            notifier->deleteLater();
        }
    }
    reader_ = writer_ = nullptr;
    link_.detach();
    if (master_ >= 0)
        ::close(master_);
    if (slave_ >= 0)
        ::close(slave_);
    master_ = slave_ = -1;
    output_.clear();
}

void SerialSide::setAsleep(bool asleep)
{
    // What the board had still to say goes out before it goes quiet, as its restart answer must.
    if (asleep)
        answers_.flushNow();
    asleep_ = asleep;
    splitter_.clear();
}

void SerialSide::readable()
{
    char buffer[4096];
    const ssize_t n = ::read(master_, buffer, sizeof buffer);
    if (n < 0 && (errno == EAGAIN || errno == EINTR))
        return;
    if (n <= 0) {
        // Only when no one holds the near end, which this side itself prevents; never spin on it.
        logLine(
            channel_,
            QStringLiteral("read failed: %1").arg(QString::fromLocal8Bit(std::strerror(errno))));
        reader_->setEnabled(false);
        return;
    }
    if (asleep_)
        return;
    for (const QByteArray &line : splitter_.take(QByteArrayView(buffer, n))) {
        answer(line);
        if (master_ < 0)
            return;
    }
}

void SerialSide::answer(const QByteArray &line)
{
    logLine(channel_, QStringLiteral("<- ") + spelt(line));
    if (passesLimit(faults_.dropSerialAfter, ++lines_)) {
        logLine(channel_, QStringLiteral("dropping the serial side (fault)"));
        drop();
        if (onDropped)
            onDropped();
        return;
    }
    const SettingsAnswer reply = answerSettingsLine(store_, line);
    if (!reply.note.isEmpty())
        logLine(channel_, QStringLiteral("   ignored: ") + reply.note);
    if (!reply.lines.isEmpty())
        answers_.schedule(shapeAnswer(faults_, ++answerCount_, reply.lines, reply.companion));
    if (reply.restart && onRestart)
        onRestart();
}

void SerialSide::write(const QByteArray &bytes)
{
    if (master_ < 0)
        return;
    logLine(channel_, QStringLiteral("-> ") + spelt(bytes));
    if (output_.size() + bytes.size() > MaxOutput) {
        logLine(channel_, QStringLiteral("   dropped: the far end reads nothing"));
        return;
    }
    output_ += bytes;
    writeQueued();
}

void SerialSide::writeQueued()
{
    while (!output_.isEmpty()) {
        const ssize_t n = ::write(master_, output_.constData(), size_t(output_.size()));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        output_.remove(0, n);
    }
    writer_->setEnabled(!output_.isEmpty());
}

} // namespace BoardSim
