// The serial device on Windows: a COM port opened for overlapped I/O, read on a thread of its own
// that hands what it read to the user-interface thread, and written from the user-interface
// thread one chunk at a time.
//
// The read waits for the first byte and returns after a gap of a millisecond (an interval-only
// timeout): the one form that returns as soon as bytes come both on Windows and under Wine, and,
// being overlapped, the one that can be stopped (CancelIoEx) when the port is closed. A read that
// fails when we did not cancel it means the device has gone (a pulled adapter; a far side closed
// under Wine ends it with ERROR_BROKEN_PIPE); every read after that would fail at once, so the
// reader stops there and the loss is told once.
#include "serial/serial_device.h"

#include "core/windows_system_text.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <QMetaObject>
#include <QWinEventNotifier>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace {

SystemError lastError()
{
    const DWORD code = GetLastError();
    return {int(code), windowsSystemText(code), {}};
}

// 115200 8N1 (or whatever rate is asked), no flow control of any kind, DTR and RTS held off from
// the moment the settings apply, nothing replaced or stripped in the data.
void applyLineSettings(DCB &dcb, qint32 baudRate)
{
    dcb.BaudRate = DWORD(baudRate);
    dcb.ByteSize = 8;
    dcb.Parity = NOPARITY;
    dcb.StopBits = ONESTOPBIT;
    dcb.fBinary = TRUE;
    dcb.fParity = FALSE;
    dcb.fOutxCtsFlow = FALSE;
    dcb.fOutxDsrFlow = FALSE;
    dcb.fDtrControl = DTR_CONTROL_DISABLE;
    dcb.fDsrSensitivity = FALSE;
    dcb.fTXContinueOnXoff = FALSE;
    dcb.fOutX = FALSE;
    dcb.fInX = FALSE;
    dcb.fErrorChar = FALSE;
    dcb.fNull = FALSE;
    dcb.fRtsControl = RTS_CONTROL_DISABLE;
    dcb.fAbortOnError = FALSE;
    // Unused with flow control off, but a driver refuses a state whose two are equal.
    dcb.XonChar = 0x11;
    dcb.XoffChar = 0x13;
    dcb.EvtChar = '\n';
    dcb.EofChar = '\n';
}

class Win32SerialDevice final : public SerialDevice
{
public:
    using SerialDevice::SerialDevice;

    ~Win32SerialDevice() override { close(); }

    std::optional<SystemError> open(const QString &path, const LineSettings &settings) override
    {
        close();
        const std::wstring name = path.toStdWString();
        // Share mode 0: no other handle to the port while we hold it.
        const HANDLE handle = CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                          OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr);
        if (handle == INVALID_HANDLE_VALUE)
            return lastError();
        if (auto error = configure(handle, settings)) {
            CloseHandle(handle);
            return error;
        }
        handle_ = handle;
        inputBound_ = qMax<qsizetype>(settings.inputQueueSize, ReadChunk);
        outputChunk_ = qMax<qsizetype>(settings.outputQueueSize, 1);
        gone_ = false;
        ++session_;
        startWriting();
        startReading();
        return std::nullopt;
    }

    void close() override
    {
        if (handle_ == INVALID_HANDLE_VALUE)
            return;
        ++session_;
        stopReading();
        stopWriting();
        CloseHandle(handle_);
        handle_ = INVALID_HANDLE_VALUE;
        std::lock_guard lock(mutex_);
        input_.clear();
        held_ = false;
        readablePosted_ = false;
    }

    bool isOpen() const override { return handle_ != INVALID_HANDLE_VALUE; }

    qsizetype bytesAvailable() const override
    {
        std::lock_guard lock(mutex_);
        return input_.size();
    }

    QByteArray read(qsizetype maxSize) override
    {
        std::lock_guard lock(mutex_);
        const QByteArray taken = input_.first(qMin(maxSize, input_.size()));
        input_.remove(0, taken.size());
        roomForInput_.notify_one();
        return taken;
    }

    void holdInput(bool held) override
    {
        std::lock_guard lock(mutex_);
        held_ = held;
        if (held)
            return;
        roomForInput_.notify_one();
        if (!input_.isEmpty())
            postReadable();
    }

    qsizetype write(QByteArrayView bytes) override
    {
        if (!isOpen() || gone_)
            return -1;
        if (writing_ && !settleWrite(false))
            return -1;
        if (writing_ || bytes.isEmpty())
            return 0;
        // The device takes one chunk at a time; the link's queue holds the rest.
        writeBuffer_ = bytes.first(qMin(bytes.size(), outputChunk_)).toByteArray();
        writeOverlapped_ = OVERLAPPED{};
        writeOverlapped_.hEvent = writeDone_;
        ResetEvent(writeDone_);
        if (!WriteFile(handle_, writeBuffer_.constData(), DWORD(writeBuffer_.size()), nullptr,
                       &writeOverlapped_) &&
            GetLastError() != ERROR_IO_PENDING) {
            loseDevice();
            return -1;
        }
        writing_ = true;
        writeWatch_->setEnabled(true);
        return writeBuffer_.size();
    }

    void watchWritable(bool watch) override
    {
        watchWritable_ = watch;
        if (watch && !writing_)
            QMetaObject::invokeMethod(
                this, [this, session = session_.load()] { tellWritable(session); },
                Qt::QueuedConnection);
    }

    Wait waitForWritable(int timeoutMs) override
    {
        if (!isOpen() || gone_)
            return Wait::Failed;
        if (!writing_)
            return Wait::Ready;
        switch (WaitForSingleObject(writeDone_, DWORD(qMax(timeoutMs, 0)))) {
        case WAIT_OBJECT_0:
            return settleWrite(false) ? Wait::Ready : Wait::Failed;
        case WAIT_TIMEOUT:
            return Wait::TimedOut;
        default:
            return Wait::Failed;
        }
    }

    bool isGone() const override { return !isOpen() || gone_; }

    void clearError() override
    {
        if (!isOpen())
            return;
        DWORD errors = 0;
        COMSTAT status{};
        ClearCommError(handle_, &errors, &status);
    }

private:
    static constexpr DWORD ReadChunk = 4096;

    static std::optional<SystemError> configure(HANDLE handle, const LineSettings &settings)
    {
        // Only a request: drivers may keep queues of their own size.
        SetupComm(handle, DWORD(settings.inputQueueSize), DWORD(settings.outputQueueSize));
        DCB dcb{};
        dcb.DCBlength = sizeof dcb;
        // A port whose state cannot even be read (under Wine: a COM name mapped to nothing) is
        // no port to talk to.
        if (!GetCommState(handle, &dcb))
            return lastError();
        applyLineSettings(dcb, settings.baudRate);
        if (!SetCommState(handle, &dcb))
            return lastError();
        // Wait for the first byte, then return once a millisecond passes without another. No
        // write timeouts.
        COMMTIMEOUTS timeouts{};
        timeouts.ReadIntervalTimeout = 1;
        if (!SetCommTimeouts(handle, &timeouts))
            return lastError();
        return std::nullopt;
    }

    // --- Reading, on the reader's own thread --------------------------------------------------

    void startReading()
    {
        stopping_ = false;
        readerDone_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        reader_ = std::thread([this, handle = handle_, done = readerDone_] {
            readLoop(handle);
            SetEvent(done);
        });
    }

    void stopReading()
    {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        roomForInput_.notify_one();
        // A read may be issued just after a cancel: cancel again until the reader has gone.
        do {
            CancelIoEx(handle_, nullptr);
        } while (WaitForSingleObject(readerDone_, 20) == WAIT_TIMEOUT);
        reader_.join();
        CloseHandle(readerDone_);
        readerDone_ = nullptr;
    }

    // Waits until the input may grow, or the port closes; false when it closes. Held input goes
    // on filling the bounded buffer, as a terminal's queue would, so the read that ends a hold
    // takes what came meanwhile; only the notifications wait.
    bool waitForRoom()
    {
        std::unique_lock lock(mutex_);
        roomForInput_.wait(lock, [this] { return stopping_ || input_.size() < inputBound_; });
        return !stopping_;
    }

    bool isStopping()
    {
        std::lock_guard lock(mutex_);
        return stopping_;
    }

    void readLoop(HANDLE handle)
    {
        const HANDLE readDone = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        char chunk[ReadChunk];
        while (waitForRoom()) {
            OVERLAPPED overlapped{};
            overlapped.hEvent = readDone;
            DWORD got = 0;
            BOOL ok = ReadFile(handle, chunk, ReadChunk, nullptr, &overlapped);
            if (ok || GetLastError() == ERROR_IO_PENDING)
                ok = GetOverlappedResult(handle, &overlapped, &got, TRUE);
            if (!ok) {
                // Our own cancel ends the read as the port closes; anything else is the device.
                if (!isStopping())
                    loseDevice();
                break;
            }
            if (got == 0) {
                // Interval timeouts never end a read empty on Windows; should a driver do so,
                // wait a little rather than spin.
                Sleep(10);
                continue;
            }
            std::lock_guard lock(mutex_);
            input_.append(chunk, got);
            if (!held_)
                postReadable();
        }
        CloseHandle(readDone);
    }

    // Called with the mutex held. One notification at a time: the link reads everything
    // pending when it comes.
    void postReadable()
    {
        if (readablePosted_)
            return;
        readablePosted_ = true;
        QMetaObject::invokeMethod(
            this, [this, session = session_.load()] { tellReadable(session); },
            Qt::QueuedConnection);
    }

    // --- On the user-interface thread ---------------------------------------------------------

    void tellReadable(quint64 session)
    {
        {
            std::lock_guard lock(mutex_);
            readablePosted_ = false;
            if (session != session_ || held_ || input_.isEmpty())
                return;
        }
        emit readable();
    }

    void tellWritable(quint64 session)
    {
        if (session == session_ && isOpen() && watchWritable_ && !writing_ && !gone_)
            emit writable();
    }

    void tellGone(quint64 session)
    {
        if (session == session_ && isOpen())
            emit troubled();
    }

    // From either thread: the device is gone. Told once, on the user-interface thread.
    void loseDevice()
    {
        if (gone_.exchange(true))
            return;
        QMetaObject::invokeMethod(
            this, [this, session = session_.load()] { tellGone(session); }, Qt::QueuedConnection);
    }

    // --- Writing --------------------------------------------------------------------------------

    void startWriting()
    {
        writeDone_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        writeWatch_ = new QWinEventNotifier(writeDone_, this);
        writeWatch_->setEnabled(false);
        connect(writeWatch_, &QWinEventNotifier::activated, this, [this] {
            if (!writing_ || !settleWrite(false) || writing_)
                return;
            if (watchWritable_)
                emit writable();
        });
    }

    void stopWriting()
    {
        if (writing_) {
            CancelIoEx(handle_, &writeOverlapped_);
            settleWrite(true);
        }
        delete writeWatch_;
        writeWatch_ = nullptr;
        CloseHandle(writeDone_);
        writeDone_ = nullptr;
    }

    // Collects the write in flight, waiting for it or not. False when the device failed it.
    bool settleWrite(bool wait)
    {
        DWORD written = 0;
        if (GetOverlappedResult(handle_, &writeOverlapped_, &written, wait ? TRUE : FALSE)) {
            writeDone();
            return true;
        }
        if (GetLastError() == ERROR_IO_INCOMPLETE)
            return true;
        const bool cancelled = GetLastError() == ERROR_OPERATION_ABORTED && wait;
        writeDone();
        if (!cancelled)
            loseDevice();
        return false;
    }

    void writeDone()
    {
        writing_ = false;
        writeBuffer_.clear();
        if (writeWatch_)
            writeWatch_->setEnabled(false);
    }

    HANDLE handle_ = INVALID_HANDLE_VALUE;
    std::atomic<quint64> session_{0};
    std::atomic<bool> gone_{false};

    // Shared with the reader.
    mutable std::mutex mutex_;
    std::condition_variable roomForInput_;
    QByteArray input_;
    qsizetype inputBound_ = ReadChunk;
    bool held_ = false;
    bool stopping_ = false;
    bool readablePosted_ = false;
    std::thread reader_;
    HANDLE readerDone_ = nullptr;

    // The user-interface thread's alone.
    qsizetype outputChunk_ = 2048;
    QByteArray writeBuffer_;
    OVERLAPPED writeOverlapped_{};
    HANDLE writeDone_ = nullptr;
    QWinEventNotifier *writeWatch_ = nullptr;
    bool writing_ = false;
    bool watchWritable_ = false;
};

} // namespace

SerialDevice *createSerialDevice(QObject *parent)
{
    return new Win32SerialDevice(parent);
}
