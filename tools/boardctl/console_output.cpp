/*
 * Writes text as UTF-8 to standard output or standard error, flushing after each call.
 */
#include "tools/boardctl/console_output.h"

#include <QtGlobal>

#include <cstdio>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <unistd.h>
#endif

namespace BoardCtl {

namespace {

void print(std::FILE *stream, const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    // The length is passed along, so a zero character inside the text does not cut the output
    // short.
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
    return ::_isatty(::_fileno(stderr)) != 0;
#else
    // The Windows branch tests for nonzero because _isatty promises no particular value for a
    // terminal.
    return ::isatty(STDERR_FILENO) == 1;
#endif
}

} // namespace BoardCtl
