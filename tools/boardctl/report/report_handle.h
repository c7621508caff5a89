// The report file as the system holds it: opened without ever truncating what it holds, locked
// for the whole run so that a second run on it stops at once, and read and written with the
// system's own calls, so that a failure comes with the system's own text ("No space left on
// device") and a run never reads a report while another one writes it.
#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

namespace BoardCtl {

class ReportHandle
{
public:
    enum class Opened
    {
        Yes,
        Failed, // the error says why
        Held    // another run has it; the error names the holder where the system can tell
    };

    ReportHandle() = default;
    ~ReportHandle();
    ReportHandle(const ReportHandle &) = delete;
    ReportHandle &operator=(const ReportHandle &) = delete;

    // For writing at its end, creating it when it is not there; an exclusive lock on a regular
    // file. A FIFO that nothing reads is refused rather than waited on.
    Opened openToWrite(const QString &path, QString *error);
    // A regular file only, with a shared lock: a report another run still writes is refused.
    Opened openToRead(const QString &path, QString *error);

    bool isOpen() const { return native_ != Closed; }
    bool isRegular() const { return regular_; }
    bool created() const { return created_; }
    // Bytes the file holds; 0 when it is not a regular file.
    qint64 size() const;
    // Whether path names this very file (after symbolic links, and through any hard link).
    bool isFile(const QString &path) const;

    // Whole or not at all: a write cut short (a full disk) is taken back off a regular file.
    bool append(const QByteArray &bytes, QString *error);
    // Up to max bytes from offset; -1 on an error.
    qint64 read(qint64 offset, char *buffer, qint64 max, QString *error) const;
    bool truncate(qint64 size, QString *error);
    // A file this handle created and nothing was written to goes again.
    void abandon(const QString &path);

private:
    static constexpr std::intptr_t Closed = -1;
    std::intptr_t native_ = Closed;
    bool regular_ = false;
    bool created_ = false;
    bool written_ = false;
};

} // namespace BoardCtl
