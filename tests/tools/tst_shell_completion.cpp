// The completion scripts the build writes from the tables, run in a real bash and a real zsh: what
// they offer after a command line is what the client's and the simulator's tables hold for it,
// and the files, COM names and options are those of that place on the line.
#include "serial/com_ports.h"
#include "tools/boardctl/cli/command_table.h"
#include "tools/boardctl/cli/option_table.h"
#include "tools/boardctl/steps/parameter_arguments.h"
#include "tools/boardctl/steps/setting_arguments.h"
#include "tools/boardsim/options.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Runs the completion scripts in a child bash or zsh and compares the words they print with lists
// built from the programs' own tables or written out in the case. completes_data() holds each case
// as a program, a command line and the words expected, and both shells run the same cases through
// it. run() starts the shell in the temporary folder that initTestCase() has filled and returns
// the printed words. Both sides pass through sorted() before they are compared, so order and
// repeats do not count.
const QString CompletionDir = QStringLiteral(VBT_COMPLETION_DIR);

// bash as it calls a completion: the function `complete -p` names, with the line up to the
// cursor and the word breaks it has by default.
const QString BashRun = uR"(source "$1" || exit 3
registered=$(complete -p "$2") || exit 4
function=${registered#*-F }
function=${function%% *}
COMP_WORDBREAKS=$' \t\n"'"'"'><=;|&(:'
COMP_LINE=$3
COMP_POINT=${#COMP_LINE}
read -ra COMP_WORDS <<<"$COMP_LINE"
[[ $COMP_LINE == *' ' ]] && COMP_WORDS+=('')
COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
"$function" "$2" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
printf '%s\n' "${COMPREPLY[@]}"
)"_s;

// zsh's completion system stands in for by what its builtins would offer: compadd's words that
// start with the word at the cursor, _files the files that do.
const QString ZshRun = uR"(compadd() {
    while [[ $1 == -* && $1 != -- ]]; do
        [[ $1 == -S ]] && shift
        shift
    done
    [[ $1 == -- ]] && shift
    local word
    for word in "$@"; do
        [[ $word == ${cur}* ]] && print -r -- $word
    done
    return 0
}
_files() { print -rl -- ${cur}*(N) }
_hosts() { compadd -- localhost }
words=(${(z)2})
[[ $2 == *' ' ]] && words+=('')
CURRENT=${#words}
source $1
)"_s;

// Repeats go as well as order: a COM name can come both from the fixed table and from the user's
// link.
QStringList sorted(QStringList words)
{
    words.sort();
    words.removeDuplicates();
    return words;
}

QStringList withAll(const QStringList &words)
{
    return words + QStringList{u"all"_s};
}

// For set, whose arguments are code=value: li is expected as li=, with the value left to type.
QStringList withEquals(QStringList words)
{
    for (QString &word : words)
        word += u'=';
    return words;
}

QStringList startingWith(const QStringList &words, const QString &start)
{
    QStringList found;
    for (const QString &word : words) {
        if (word.startsWith(start))
            found << word;
    }
    return found;
}

QStringList standardOptions()
{
    return {u"-h"_s, u"--help"_s, u"--help-all"_s, u"-v"_s, u"-V"_s, u"--version"_s};
}

QStringList optionsOf(BoardCtl::Command command)
{
    QStringList names = standardOptions();
    // One row can serve several commands, so takenBy is a set of flags; the row's name is held
    // without its dashes.
    for (const BoardCtl::OptionRow &row : BoardCtl::optionRows()) {
        if (row.takenBy.testFlag(command))
            names << u"--"_s + row.name;
    }
    return names;
}

// The command has to be in the table, as the result of the lookup is dereferenced at once.
QStringList verbsOf(const QString &command)
{
    return BoardCtl::verbNames(BoardCtl::findCommand(command)->verbs);
}

QStringList addresses()
{
    QStringList words;
    for (int address : BoardCtl::allAddresses())
        words << QString::number(address);
    return words;
}

// The COM names the fixed table gives a device that this machine has.
QStringList portsThere()
{
    QStringList names;
    for (int number = 1; number <= BoardCtl::HighestComNumber; ++number) {
        // An empty device means the table has none for this number. The rest depends on the
        // machine, so the list can differ from one computer to the next.
        const QString device = ComPorts::tableDevice(number);
        if (!device.isEmpty() && QFileInfo::exists(device))
            names << ComPorts::portName(number);
    }
    return names;
}

} // namespace

class ShellCompletionTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // Not a test of its own: Qt Test passes over slots whose names end in _data, and calls
    // bash_data() and zsh_data() before their tests.
    void completes_data();
    void bash_data() { completes_data(); }
    void bash();
    void zsh_data() { completes_data(); }
    void zsh();

private:
    QStringList run(const QString &shell, const QString &program, const QString &line);

    QTemporaryDir place_; // the working folder: a plan file, and the user's COM links
};

void ShellCompletionTest::initTestCase()
{
    QVERIFY(place_.isValid());
    QFile plan(place_.filePath(u"plan.csv"_s));
    QVERIFY(plan.open(QIODevice::WriteOnly));
    QFile hosts(place_.filePath(u"hosts"_s));
    QVERIFY(hosts.open(QIODevice::WriteOnly));
    hosts.write("127.0.0.1 localhost\n::1 localhost ip6-localhost\n");
    hosts.close();
    // Has to lie under the data folder that run() passes as XDG_DATA_HOME, or the link below is
    // not found.
    const QString ports = place_.filePath(u"data/VelmoraBoardTool/ports"_s);
    QVERIFY(QDir().mkpath(ports));
    // A link whose target is gone still names its COM number.
    QVERIFY(QFile::link(u"/dev/null/not-there"_s, ports + u"/COM250"_s));
}

// The space at the end of a line matters. With it the word at the cursor is a new, empty one;
// without it the last word is the start that each offer must have.
void ShellCompletionTest::completes_data()
{
    using BoardCtl::Command;
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QStringList>("offered");
    const QString ctl = u"velmora-boardctl"_s;
    QTest::newRow("the commands") << ctl << u"velmora-boardctl "_s << BoardCtl::commandNames();
    QTest::newRow("tcp verbs") << ctl << u"velmora-boardctl tcp localhost "_s << verbsOf(u"tcp"_s);
    QTest::newRow("a tcp verb after options")
        << ctl << u"velmora-boardctl --timeout 500 tcp localhost --wait re"_s
        << QStringList{u"restart"_s};
    QTest::newRow("serial verbs") << ctl << u"velmora-boardctl serial COM3 "_s
                                  << verbsOf(u"serial"_s);
    QTest::newRow("setting codes")
        << ctl << u"velmora-boardctl serial COM3 get "_s << withAll(BoardCtl::allCodes());
    // li is already set on this line, yet it is expected again as li= with the other codes in l:
    // nothing is struck off for being used.
    QTest::newRow("setting codes to set")
        << ctl << u"velmora-boardctl serial COM3 set li=10.0.0.5 l"_s
        << withEquals(startingWith(BoardCtl::allCodes(), u"l"_s));
    QTest::newRow("parameter addresses")
        << ctl << u"velmora-boardctl tcp [::1]:2051 get 1 "_s << withAll(addresses());
    QTest::newRow("provision's options") << ctl << u"velmora-boardctl provision --"_s
                                         << startingWith(optionsOf(Command::Provision), u"--"_s);
    QTest::newRow("station's options")
        << ctl << u"velmora-boardctl station plan.csv --m"_s << QStringList{u"--mac-block"_s};
    QTest::newRow("a plan file") << ctl << u"velmora-boardctl provision pl"_s
                                 << QStringList{u"plan.csv"_s};
    QTest::newRow("a report file") << ctl << u"velmora-boardctl provision plan.csv --report pl"_s
                                   << QStringList{u"plan.csv"_s};
    // COM25 is the start of COM250 too. The expected list is worked out, not fixed, because the
    // machine may have devices of its own under such names.
    QTest::newRow("the fixture's COM port, by the user's link")
        << ctl << u"velmora-boardctl station plan.csv --serial COM25"_s
        << startingWith(portsThere() << u"COM250"_s, u"COM25"_s);
    QTest::newRow("the fixture's host")
        << ctl << u"velmora-boardctl station p --tcp localh"_s << QStringList{u"localhost"_s};
    QTest::newRow("nothing for a number")
        << ctl << u"velmora-boardctl provision plan.csv --jobs "_s << QStringList();
    QTest::newRow("nothing after a verb without arguments")
        << ctl << u"velmora-boardctl tcp localhost factory "_s << QStringList();
    QTest::newRow("simulator options")
        << u"velmora-boardsim"_s << u"velmora-boardsim --b"_s << QStringList{u"--boards"_s};
    QTest::newRow("nothing for the simulator's port")
        << u"velmora-boardsim"_s << u"velmora-boardsim --port "_s << QStringList();
}

QStringList ShellCompletionTest::run(const QString &shell, const QString &program,
                                     const QString &line)
{
    QProcess process;
    process.setWorkingDirectory(place_.path());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"XDG_DATA_HOME"_s, place_.filePath(u"data"_s));
    // bash's host names are those of this file, not of the machine's own.
    environment.insert(u"HOSTFILE"_s, place_.filePath(u"hosts"_s));
    process.setProcessEnvironment(environment);
    // zsh's completion files carry a leading underscore, bash's bear the plain program name.
    const QString path =
        CompletionDir + (shell == u"bash"_s ? u"/bash/"_s + program : u"/zsh/_"_s + program);
    // The word after the script given to -c becomes $0, so path is $1 in both shells; then program
    // and line are $2 and $3 in bash, while line is $2 in zsh. The leading options keep the user's
    // startup files out.
    if (shell == u"bash"_s)
        process.start(u"bash"_s, {u"--norc"_s, u"--noprofile"_s, u"-c"_s, BashRun, u"bash"_s, path,
                                  program, line});
    else
        process.start(u"zsh"_s, {u"-f"_s, u"-c"_s, ZshRun, u"zsh"_s, path, line});
    // Also false when the shell could not be started. After kill() the second wait lets the
    // process end before its QProcess is destroyed.
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        return {u"(timed out)"_s};
    }
    const QString errors = QString::fromUtf8(process.readAllStandardError());
    // Any text on standard error fails the case, even with exit code 0. BashRun ends with 3 if the
    // script cannot be sourced and with 4 if it registers no completion for the program, so the
    // latter reads as (exit 4).
    if (process.exitCode() != 0 || !errors.isEmpty())
        return {u"(exit %1) %2"_s.arg(process.exitCode()).arg(errors)};
    // With nothing to offer, bash's printf still prints one empty line; skipping empty parts turns
    // that into an empty list.
    return QString::fromUtf8(process.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

void ShellCompletionTest::bash()
{
    QFETCH(QString, program);
    QFETCH(QString, line);
    QFETCH(QStringList, offered);
    QCOMPARE(sorted(run(u"bash"_s, program, line)), sorted(offered));
}

void ShellCompletionTest::zsh()
{
    QFETCH(QString, program);
    QFETCH(QString, line);
    QFETCH(QStringList, offered);
    QCOMPARE(sorted(run(u"zsh"_s, program, line)), sorted(offered));
}

QTEST_GUILESS_MAIN(ShellCompletionTest)
#include "tst_shell_completion.moc"
