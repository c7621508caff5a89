#include "tools/boardctl/cli/console_output.h"

#include <QtGlobal>

#include <cstdio>

#ifdef Q_OS_WIN
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace BoardCtl {

namespace {

#ifdef Q_OS_WIN
// The console behind the stream, or null when the stream is a file, a pipe or nothing.
HANDLE consoleOf(std::FILE *stream)
{
    const auto handle = reinterpret_cast<HANDLE>(::_get_osfhandle(::_fileno(stream)));
    DWORD mode = 0;
    if (handle == INVALID_HANDLE_VALUE || handle == nullptr ||
        ::GetFileType(handle) != FILE_TYPE_CHAR || !::GetConsoleMode(handle, &mode))
        return nullptr;
    return handle;
}

bool writeToConsole(HANDLE console, const QString &text)
{
    const wchar_t *rest = reinterpret_cast<const wchar_t *>(text.utf16());
    qsizetype left = text.size();
    while (left > 0) {
        // The console takes a limited amount per call.
        const DWORD chunk = DWORD(std::min<qsizetype>(left, 8192));
        DWORD written = 0;
        if (!::WriteConsoleW(console, rest, chunk, &written, nullptr) || written == 0)
            return false;
        rest += written;
        left -= written;
    }
    return true;
}
#endif

void print(std::FILE *stream, const QString &text)
{
#ifdef Q_OS_WIN
    if (HANDLE console = consoleOf(stream)) {
        std::fflush(stream);
        if (writeToConsole(console, text))
            return;
    }
#endif
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}

} // namespace

void printOut(const QString &text)
{
    print(stdout, text);
}

void printErr(const QString &text)
{
    print(stderr, text);
}

void printMessage(const QString &message)
{
    printErr(QStringLiteral("velmora-boardctl: ") + message + u'\n');
}

bool errorStreamIsTerminal()
{
#ifdef Q_OS_WIN
    return consoleOf(stderr) != nullptr;
#else
    return ::isatty(STDERR_FILENO) == 1;
#endif
}

bool outputStreamIsTerminal()
{
#ifdef Q_OS_WIN
    return consoleOf(stdout) != nullptr;
#else
    return ::isatty(STDOUT_FILENO) == 1;
#endif
}

bool errorStreamTakesEscapes()
{
#ifdef Q_OS_WIN
    // A console may accept virtual terminal processing and still print the escape as a box and
    // "[K" (Wine's does): a carriage return and blanks are right on every console.
    return false;
#else
    return errorStreamIsTerminal();
#endif
}

} // namespace BoardCtl
