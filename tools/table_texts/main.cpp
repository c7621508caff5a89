// vbt-table-texts: the texts the build writes from the client's and the simulator's tables, the
// shell completion scripts and the manual pages' lists, so that none of them is kept by hand.
// Built for the build machine only, never installed.
#include "tools/table_texts/man_lists.h"
#include "tools/table_texts/shell_scripts.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>
#include <optional>

namespace {

// Returns the exit status, so main() can end with "return fail(...)"; bad usage, an unknown
// program and a file error all give 2.
int fail(const QString &message)
{
    std::fputs((QStringLiteral("vbt-table-texts: ") + message + u'\n').toLocal8Bit().constData(),
               stderr);
    return 2;
}

// The count written is compared with the size in UTF-8 bytes, not characters: "Saída" is 5
// characters but 6 bytes. The flush brings out a write error, such as a full disk, that buffering
// would otherwise hide until the file closes.
bool write(const QString &path, const QString &text)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(text.toUtf8()) == text.toUtf8().size() && file.flush();
}

// Empty for a program without tables; main() checks that before it opens the output, so an
// existing file is not truncated.
std::optional<TableTexts::ShellModel> model(const QString &program)
{
    if (program == QStringLiteral("velmora-boardctl"))
        return TableTexts::boardctlModel();
    if (program == QStringLiteral("velmora-boardsim"))
        return TableTexts::boardsimModel();
    return std::nullopt;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    // Without the program's own name, so "bash PROGRAM OUT" counts 3 and "man IN OUT VERSION" 4.
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    const QString usage =
        QStringLiteral("usage: vbt-table-texts bash|zsh PROGRAM OUT | man IN OUT VERSION");
    if (arguments.size() == 3 &&
        (arguments[0] == QStringLiteral("bash") || arguments[0] == QStringLiteral("zsh"))) {
        const auto shell = model(arguments[1]);
        if (!shell)
            return fail(QStringLiteral("no tables for \"%1\"").arg(arguments[1]));
        const QString script = arguments[0] == QStringLiteral("bash")
                                   ? TableTexts::bashCompletion(*shell)
                                   : TableTexts::zshCompletion(*shell);
        return write(arguments[2], script)
                   ? 0
                   : fail(QStringLiteral("cannot write %1").arg(arguments[2]));
    }
    if (arguments.size() == 4 && arguments[0] == QStringLiteral("man")) {
        QFile page(arguments[1]);
        if (!page.open(QIODevice::ReadOnly))
            return fail(QStringLiteral("cannot read %1").arg(arguments[1]));
        // The page is read to its end and the new text built before write() truncates the output.
        const QString text =
            TableTexts::withTableLists(QString::fromUtf8(page.readAll()), arguments[3]);
        return write(arguments[2], text)
                   ? 0
                   : fail(QStringLiteral("cannot write %1").arg(arguments[2]));
    }
    return fail(usage);
}
