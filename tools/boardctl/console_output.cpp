#include "console_output.h"

#include <cstdio>
#include <unistd.h>

namespace BoardCtl {

namespace {

void print(std::FILE *stream, const QString &text)
{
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
    return ::isatty(STDERR_FILENO) == 1;
}

} // namespace BoardCtl
