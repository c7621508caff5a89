// The report file on Windows: a byte-range lock (LockFileEx) on one byte far past any end the
// file will reach, so that a second run's lock fails at once while readers of the report (type,
// a text editor) are not kept from its lines, which a lock on them would do on Windows. Windows
// does not say which process holds such a lock.
#include "tools/boardctl/report/report_handle.h"

#include "core/windows_system_text.h"

#include <QFileInfo>

#include <windows.h>

namespace BoardCtl {

namespace {

HANDLE handleOf(std::intptr_t native)
{
    return reinterpret_cast<HANDLE>(native);
}

// The path is resolved against the current folder before the slashes are turned: out/run.jsonl in
// C:\lab becomes C:\lab\out\run.jsonl.
std::wstring nativePath(const QString &path)
{
    return QFileInfo(path).absoluteFilePath().replace(u'/', u'\\').toStdWString();
}

// The two halves join to offset 0x7FFFFFFFFFFFFFFE, one below the greatest signed 64-bit value.
// Writer and reader must both lock this same byte, or their locks would never meet.
OVERLAPPED lockPlace()
{
    OVERLAPPED place{};
    place.Offset = 0xFFFFFFFEu;
    place.OffsetHigh = 0x7FFFFFFFu;
    return place;
}

// A writer asks for an exclusive lock and a reader for a shared one, so several readers may hold
// the byte together but none beside a writer. Yes with a text in error means the file is open but
// could not be locked; Yes with an empty error means the lock is held.
ReportHandle::Opened lockPlaceOf(HANDLE handle, bool exclusive, QString *error)
{
    OVERLAPPED place = lockPlace();
    const DWORD flags = LOCKFILE_FAIL_IMMEDIATELY | (exclusive ? LOCKFILE_EXCLUSIVE_LOCK : 0);
    if (LockFileEx(handle, flags, 0, 1, 0, &place))
        return ReportHandle::Opened::Yes;
    const DWORD code = GetLastError();
    if (code == ERROR_LOCK_VIOLATION || code == ERROR_IO_PENDING) {
        // Left empty because the holder cannot be named; readResume picks its shorter message by
        // this.
        error->clear();
        return ReportHandle::Opened::Held;
    }
    *error = windowsSystemText(code);
    return ReportHandle::Opened::Yes;
}

bool fileIdOf(HANDLE handle, BY_HANDLE_FILE_INFORMATION *info)
{
    return GetFileInformationByHandle(handle, info) != 0;
}

} // namespace

ReportHandle::~ReportHandle()
{
    if (isOpen())
        CloseHandle(handleOf(native_));
}

// All three share modes are given, so a second run that opens the same way gets past CreateFileW
// and learns from the lock, as Held, that the file is in use. Without them it would fail here with
// a sharing error instead.
ReportHandle::Opened ReportHandle::openToWrite(const QString &path, QString *error)
{
    const HANDLE handle = CreateFileW(nativePath(path).c_str(), GENERIC_READ | GENERIC_WRITE,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        *error = windowsSystemText(GetLastError());
        return Opened::Failed;
    }
    // With OPEN_ALWAYS a successful call still sets the last error, to ERROR_ALREADY_EXISTS when
    // the file was there before. It must be read before another system call replaces it, and
    // abandon relies on it to spare a file this run did not create.
    created_ = GetLastError() != ERROR_ALREADY_EXISTS;
    native_ = reinterpret_cast<std::intptr_t>(handle);
    // A pipe or a console has no end to seek to and no bytes to lock, so it is written as it
    // comes, without a lock.
    regular_ = GetFileType(handle) == FILE_TYPE_DISK;
    error->clear();
    return regular_ ? lockPlaceOf(handle, true, error) : Opened::Yes;
}

ReportHandle::Opened ReportHandle::openToRead(const QString &path, QString *error)
{
    const HANDLE handle = CreateFileW(nativePath(path).c_str(), GENERIC_READ,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        *error = windowsSystemText(GetLastError());
        return Opened::Failed;
    }
    // Stored before the type is checked, so that the destructor closes the handle on the refusal
    // below as well.
    native_ = reinterpret_cast<std::intptr_t>(handle);
    regular_ = GetFileType(handle) == FILE_TYPE_DISK;
    if (!regular_) {
        *error = QStringLiteral("it is not a regular file");
        return Opened::Failed;
    }
    error->clear();
    return lockPlaceOf(handle, false, error);
}

// Gives 0 for anything that is not a disk file and when the size cannot be read, so takeReport
// treats a pipe as holding no earlier record.
qint64 ReportHandle::size() const
{
    LARGE_INTEGER bytes{};
    if (!regular_ || !GetFileSizeEx(handleOf(native_), &bytes))
        return 0;
    return qint64(bytes.QuadPart);
}

// Compares the volume's serial number and the file's index, not the spelling of the path, so a
// relative path or a hard link to the open report still counts as the same file.
bool ReportHandle::isFile(const QString &path) const
{
    if (!isOpen())
        return false;
    // Access 0 asks for the file's attributes only, not its data. The backup flag lets a folder be
    // opened too, which then simply compares as another file.
    const HANDLE other = CreateFileW(nativePath(path).c_str(), 0,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                     nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (other == INVALID_HANDLE_VALUE)
        return false;
    BY_HANDLE_FILE_INFORMATION mine{};
    BY_HANDLE_FILE_INFORMATION theirs{};
    const bool same = fileIdOf(handleOf(native_), &mine) && fileIdOf(other, &theirs) &&
                      mine.dwVolumeSerialNumber == theirs.dwVolumeSerialNumber &&
                      mine.nFileIndexHigh == theirs.nFileIndexHigh &&
                      mine.nFileIndexLow == theirs.nFileIndexLow;
    CloseHandle(other);
    return same;
}

bool ReportHandle::append(const QByteArray &bytes, QString *error)
{
    const HANDLE handle = handleOf(native_);
    const qint64 before = size();
    // The handle has one file pointer, which read and truncate both move, so each append first
    // sets it to the end.
    if (regular_) {
        LARGE_INTEGER end{};
        end.QuadPart = before;
        SetFilePointerEx(handle, end, nullptr, FILE_BEGIN);
    }
    const char *data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        DWORD written = 0;
        // WriteFile takes a 32-bit count, so one call is given 1 GiB at most: 2.5 GiB goes out as
        // 1, 1 and 0.5. The loop also carries on after a short write.
        if (!WriteFile(handle, data, DWORD(qMin<qsizetype>(left, 1 << 30)), &written, nullptr) ||
            written == 0) {
            const DWORD code =
                written == 0 && GetLastError() == ERROR_SUCCESS ? ERROR_DISK_FULL : GetLastError();
            // Needed only when part of the bytes went out: if 100 of 300 were written, the file
            // goes back to its size before the call. The code was saved first, because truncate
            // makes system calls of its own and may fill error, which is then set to the write's
            // failure.
            if (regular_ && left != bytes.size())
                truncate(before, error);
            *error = windowsSystemText(code);
            return false;
        }
        written_ = true;
        data += written;
        left -= qsizetype(written);
    }
    return true;
}

// Returns the number of bytes read, 0 at the end of the file and -1 on failure. It may give fewer
// than max, so the caller moves on by the result.
qint64 ReportHandle::read(qint64 offset, char *buffer, qint64 max, QString *error) const
{
    OVERLAPPED at{};
    // The offset is split into 32-bit halves: 0x100000005 becomes Offset 5 and OffsetHigh 1.
    at.Offset = DWORD(quint64(offset) & 0xFFFFFFFFu);
    at.OffsetHigh = DWORD(quint64(offset) >> 32);
    DWORD got = 0;
    if (ReadFile(handleOf(native_), buffer, DWORD(qMin<qint64>(max, 1 << 30)), &got, &at))
        return qint64(got);
    const DWORD code = GetLastError();
    // A read at an explicit offset at or past the end fails with this code, which is the normal
    // end of the file and not an error.
    if (code == ERROR_HANDLE_EOF)
        return 0;
    *error = windowsSystemText(code);
    return -1;
}

// SetEndOfFile cuts at the file pointer, so the pointer has to be moved first; it stays at the new
// end.
bool ReportHandle::truncate(qint64 size, QString *error)
{
    const HANDLE handle = handleOf(native_);
    LARGE_INTEGER place{};
    place.QuadPart = size;
    if (SetFilePointerEx(handle, place, nullptr, FILE_BEGIN) && SetEndOfFile(handle))
        return true;
    *error = windowsSystemText(GetLastError());
    return false;
}

void ReportHandle::abandon(const QString &path)
{
    // The size is asked while the handle is still open. All three conditions must hold, so a file
    // that was there before, or has taken a byte from this run, stays.
    if (!created_ || written_ || size() != 0)
        return;
    CloseHandle(handleOf(native_));
    // Marks the handle as gone, so that the destructor does not close it a second time.
    native_ = Closed;
    DeleteFileW(nativePath(path).c_str());
}

} // namespace BoardCtl
