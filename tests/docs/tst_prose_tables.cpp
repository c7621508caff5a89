// The prose that restates the parameter table, the settings table or the client's commands (the
// README, the man pages, docs/, the AppStream text, the report schema and the client's own help)
// says what the tables and the program hold: a list of most of a table's codes or addresses is
// the whole list in its order, a count of a table's entries is the table's size, and
// every command and verb of the client's help has its place in the man page and the README.
#include "protocol/board_protocol.h"
#include "protocol/network_settings_protocol.h"
#include "tools/boardctl/cli/cli_options.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

const QString SourceDir = QStringLiteral(VBT_SOURCE_DIR);

QString readText(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

bool skippedFolder(const QString &name)
{
    return name.startsWith(u'.') || name.startsWith(u"build"_s);
}

// Every file of the source tree whose name ends in one of the suffixes, outside build folders.
void collectFiles(const QString &folder, const QStringList &suffixes, QStringList *found)
{
    const QDir dir(SourceDir + u'/' + folder);
    for (const QFileInfo &entry :
         dir.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        const QString relative =
            folder.isEmpty() ? entry.fileName() : folder + u'/' + entry.fileName();
        if (entry.isDir()) {
            if (!skippedFolder(entry.fileName()) && !entry.isSymLink())
                collectFiles(relative, suffixes, found);
        } else if (std::any_of(suffixes.begin(), suffixes.end(),
                               [&](const QString &suffix) { return relative.endsWith(suffix); })) {
            *found << relative;
        }
    }
}

QStringList sourceFiles(const QStringList &suffixes)
{
    QStringList found;
    collectFiles(QString(), suffixes, &found);
    return found;
}

// The text a reader sees: roff requests at a line's start, font changes and escaped hyphens gone.
QString plainProse(const QString &text)
{
    QString plain = text;
    plain.remove(QRegularExpression(u"^\\.[A-Za-z]+"_s, QRegularExpression::MultilineOption));
    plain.remove(QRegularExpression(u"\\\\f[A-Z]"_s));
    plain.replace(u"\\-"_s, u"-"_s);
    return plain;
}

QStringList settingCodes()
{
    QStringList codes;
    for (const auto &setting : NetworkSettingsProtocol::settings())
        codes << setting.code.toLower();
    return codes;
}

QStringList parameterAddresses()
{
    QList<int> addresses;
    for (const auto &parameter : BoardProtocol::parameters())
        addresses << parameter.address;
    std::sort(addresses.begin(), addresses.end());
    QStringList words;
    for (int address : addresses)
        words << QString::number(address);
    return words;
}

// The runs of words, in order, that are all entries of one table, joined by nothing but
// punctuation, "and" or "or". A parenthesis that names no entry (a code's explanation) is read
// past, so that a list with a word on each entry is one run.
QList<QStringList> runsOf(const QString &prose, const QStringList &entries)
{
    QString text = prose;
    static const QRegularExpression aside(u"\\([^()]*\\)"_s);
    static const QRegularExpression word(u"[A-Za-z0-9]+"_s);
    for (auto match = aside.globalMatch(prose); match.hasNext();) {
        const QString inside = match.next().captured();
        bool namesEntry = false;
        for (auto words = word.globalMatch(inside); words.hasNext() && !namesEntry;)
            namesEntry = entries.contains(words.next().captured().toLower());
        if (!namesEntry)
            text.replace(inside, QString(inside.size(), u' '));
    }
    QList<QStringList> runs;
    QStringList run;
    for (auto words = word.globalMatch(text); words.hasNext();) {
        const QString w = words.next().captured().toLower();
        if (entries.contains(w)) {
            run << w;
        } else if (w != u"and"_s && w != u"or"_s) {
            if (!run.isEmpty())
                runs << run;
            run.clear();
        }
    }
    if (!run.isEmpty())
        runs << run;
    return runs;
}

// The prose a user or a maintainer reads, by its place in the tree, and the client's help.
QList<std::pair<QString, QString>> proseTexts()
{
    QList<std::pair<QString, QString>> texts;
    for (const QString &path : sourceFiles({u".md"_s, u".1.in"_s, u".xml.in"_s, u".schema.json"_s}))
        texts << std::pair{path, plainProse(readText(SourceDir + u'/' + path))};
    BoardCtl::UsageStop help;
    if (!BoardCtl::parseCommandLine({u"--help"_s}, &help))
        texts << std::pair{u"velmora-boardctl --help"_s, help.output};
#ifdef VBT_BUILT_MAN_PAGE
    // The manual page's lists are written by the build; what it wrote is read as it is installed.
    texts << std::pair{u"velmora-boardctl.1 as built"_s,
                       plainProse(readText(QStringLiteral(VBT_BUILT_MAN_PAGE)))};
#endif
    return texts;
}

struct Command
{
    QString name;      // tcp, serial, provision
    QStringList verbs; // what follows its board, if anything
};

// The commands of the client's help: each line of its "Commands:" list that starts two blanks
// in is a command word, perhaps its board (a word in capitals) and its verbs ("get",
// "version|model").
QList<Command> helpCommands()
{
    BoardCtl::UsageStop help;
    if (BoardCtl::parseCommandLine({u"--help"_s}, &help))
        return {};
    const QString text = help.output;
    const qsizetype start = text.indexOf(u"\nCommands:\n"_s);
    if (start < 0)
        return {};
    QList<Command> commands;
    static const QRegularExpression line(u"^  ([a-z]+)(?: (\\S*[A-Z]\\S*))?(?: ([a-z|]+)\\b)?"_s);
    for (const QString &row : text.mid(start).split(u'\n').mid(2)) {
        if (row.isEmpty())
            break;
        const auto match = line.match(row);
        if (!match.hasMatch())
            continue;
        auto known = std::find_if(commands.begin(), commands.end(), [&](const Command &command) {
            return command.name == match.captured(1);
        });
        if (known == commands.end())
            known = commands.insert(commands.end(), Command{match.captured(1), {}});
        if (!match.captured(2).isEmpty() && !match.captured(3).isEmpty())
            known->verbs += match.captured(3).split(u'|');
    }
    return commands;
}

// The man page's synopsis: each command word after ".B" and the verbs of its ".BR a | b" line.
QList<Command> synopsisCommands(const QString &manPage)
{
    const qsizetype start = manPage.indexOf(u"\n.SH SYNOPSIS\n"_s);
    const qsizetype end = manPage.indexOf(u"\n.SH "_s, start + 1);
    QList<Command> commands;
    for (const QString &part : manPage.mid(start, end - start).split(u"\n.br\n"_s)) {
        Command command;
        for (const QString &request : part.split(u'\n')) {
            if (request.startsWith(u".B "_s) && !request.contains(u"velmora"_s))
                command.name = request.mid(3).trimmed();
            if (request.startsWith(u".BR "_s) && request.contains(u" | "_s) &&
                !command.name.isEmpty())
                command.verbs = request.mid(4).split(u" | "_s);
        }
        commands << command;
    }
    return commands;
}

} // namespace

class ProseTablesTest : public QObject
{
    Q_OBJECT

private slots:
    void proseIsRead();
    void listsAreWhole_data();
    void listsAreWhole();
    void countsAreTheTables();
    void manPageNamesEveryVerb();
    void readmeShowsEveryVerb();
};

void ProseTablesTest::proseIsRead()
{
    // The checks below look at these; a tree moved or a help without its list would pass them all.
    const QStringList files = sourceFiles({u".md"_s, u".1.in"_s, u".xml.in"_s});
    for (const QString &expected :
         {u"README.md"_s, u"packaging/man/velmora-boardctl.1.in"_s,
          u"packaging/man/VelmoraBoardTool.1.in"_s, u"docs/boardctl.md"_s})
        QVERIFY2(files.contains(expected), qPrintable(expected));
    QVERIFY(!readText(SourceDir + u"/README.md"_s).isEmpty());
#ifdef VBT_BUILT_MAN_PAGE
    QVERIFY(readText(QStringLiteral(VBT_BUILT_MAN_PAGE)).contains(u".SH COMMANDS"_s));
#endif
    QVERIFY(helpCommands().size() >= 3);
}

void ProseTablesTest::listsAreWhole_data()
{
    QTest::addColumn<QStringList>("entries");
    QTest::newRow("setting codes") << settingCodes();
    QTest::newRow("parameter addresses") << parameterAddresses();
}

void ProseTablesTest::listsAreWhole()
{
    // Two thirds of a table is a list of the table, not an example of a few of its entries (a
    // plan's header with some columns): it must hold every entry, in the table's order.
    QFETCH(QStringList, entries);
    const qsizetype wholeFrom = (entries.size() * 2 + 2) / 3;
    int lists = 0;
    QStringList wrong;
    for (const auto &[place, text] : proseTexts()) {
        for (const QStringList &run : runsOf(text, entries)) {
            if (run.size() < wholeFrom)
                continue;
            ++lists;
            if (run != entries)
                wrong << u"%1 lists \"%2\""_s.arg(place, run.join(u' '));
        }
    }
    QVERIFY2(wrong.isEmpty(), qPrintable(u"the table holds \"%1\":\n"_s.arg(entries.join(u' ')) +
                                         wrong.join(u'\n')));
    // The man page and the help list them at least; a list the reading misses would pass.
    QVERIFY(lists >= 2);
}

void ProseTablesTest::countsAreTheTables()
{
    // A number of parameters or settings after "the", "its" or "all" restates a table's size, in
    // prose or in a comment: it is the size the table has. "a row with three settings" is not a
    // count of the table.
    static const QStringList numbers = {
        u"zero"_s,   u"one"_s,      u"two"_s,      u"three"_s,   u"four"_s,   u"five"_s,
        u"six"_s,    u"seven"_s,    u"eight"_s,    u"nine"_s,    u"ten"_s,    u"eleven"_s,
        u"twelve"_s, u"thirteen"_s, u"fourteen"_s, u"fifteen"_s, u"sixteen"_s};
    static const QRegularExpression count(
        u"\\b(?:the|its|their|all|board's)\\s+(\\w+)\\s+(?:network\\s+)?(parameters|settings)\\b"_s,
        QRegularExpression::CaseInsensitiveOption);
    const qsizetype sizes[] = {qsizetype(BoardProtocol::parameters().size()),
                               qsizetype(NetworkSettingsProtocol::settings().size())};
    QStringList wrong;
    for (const QString &path : sourceFiles({u".md"_s, u".in"_s, u".h"_s, u".cpp"_s, u".json"_s})) {
        const QString text = plainProse(readText(SourceDir + u'/' + path));
        for (auto match = count.globalMatch(text); match.hasNext();) {
            const auto found = match.next();
            const QString word = found.captured(1).toLower();
            bool isNumber = false;
            qsizetype said = numbers.indexOf(word);
            if (said < 0)
                said = word.toInt(&isNumber);
            else
                isNumber = true;
            if (!isNumber)
                continue;
            const qsizetype size = sizes[found.captured(2).toLower() == u"settings"_s ? 1 : 0];
            if (said != size)
                wrong << u"%1: \"%2\", and the table holds %3"_s
                             .arg(path, found.captured().simplified())
                             .arg(size);
        }
    }
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(u'\n')));
}

void ProseTablesTest::manPageNamesEveryVerb()
{
    // The synopsis names each command with the verbs the help gives it, and each verb has its
    // entry under COMMANDS.
#ifdef VBT_BUILT_MAN_PAGE
    // The synopsis' verbs are the build's; the entries under COMMANDS are written by hand.
    const QString manPage = readText(QStringLiteral(VBT_BUILT_MAN_PAGE));
#else
    const QString manPage = readText(SourceDir + u"/packaging/man/velmora-boardctl.1.in"_s);
#endif
    const qsizetype commandsAt = manPage.indexOf(u"\n.SH COMMANDS\n"_s);
    QVERIFY(commandsAt > 0);
    const QString commandsPart =
        manPage.mid(commandsAt, manPage.indexOf(u"\n.SH "_s, commandsAt + 1) - commandsAt);
    const QList<Command> synopsis = synopsisCommands(manPage);
    for (const Command &command : helpCommands()) {
        const auto listed = std::find_if(synopsis.begin(), synopsis.end(),
                                         [&](const Command &c) { return c.name == command.name; });
        QVERIFY2(listed != synopsis.end(), qPrintable(u"synopsis: no "_s + command.name));
        QStringList helpVerbs = command.verbs;
        QStringList manVerbs = listed->verbs;
        helpVerbs.sort();
        manVerbs.sort();
        helpVerbs.removeDuplicates();
        QVERIFY2(manVerbs == helpVerbs,
                 qPrintable(u"synopsis of %1: %2; the help: %3"_s.arg(
                     command.name, manVerbs.join(u' '), helpVerbs.join(u' '))));
        for (const QString &verb : command.verbs) {
            const QRegularExpression entry(u"\n\\.B[IR]? (?:[^\n]*\", \" )?\"?"_s + verb +
                                           u"\\b"_s);
            QVERIFY2(entry.match(commandsPart).hasMatch(),
                     qPrintable(u"COMMANDS: no entry for %1 %2"_s.arg(command.name, verb)));
        }
    }
}

void ProseTablesTest::readmeShowsEveryVerb()
{
    // The README's client examples show each verb, as a command line or named in one's comment.
    const QString readme = readText(SourceDir + u"/README.md"_s);
    const qsizetype section = readme.indexOf(u"## From the command line"_s);
    const qsizetype block = readme.indexOf(u"```sh\n"_s, section);
    QVERIFY(section >= 0 && block > section);
    const QStringList lines =
        readme.mid(block, readme.indexOf(u"\n```"_s, block) - block).split(u'\n');
    for (const Command &command : helpCommands()) {
        const QStringList verbs = command.verbs.isEmpty() ? QStringList{QString()} : command.verbs;
        for (const QString &verb : verbs) {
            const bool shown = std::any_of(lines.begin(), lines.end(), [&](const QString &line) {
                if (!line.startsWith(u"velmora-boardctl "_s + command.name + u' '))
                    return false;
                const qsizetype comment = line.indexOf(u" #"_s);
                const QStringList words = line.left(comment).split(u' ', Qt::SkipEmptyParts);
                return verb.isEmpty() || words.contains(verb) ||
                       line.mid(comment).contains(u'"' + verb + u'"');
            });
            QVERIFY2(shown, qPrintable(u"README: no example of %1 %2"_s.arg(command.name, verb)));
        }
    }
}

QTEST_GUILESS_MAIN(ProseTablesTest)
#include "tst_prose_tables.moc"
