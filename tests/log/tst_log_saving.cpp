// Saving the traffic log: every entry as the log shows it, each line stamped with when, in UTF-8
// plain text (control characters by name, one LF per line) that every tool takes for text;
// nothing written unless asked, a failure shown in the error box with nothing lost, and nothing
// claimed of what the scrollback had already let go. Reached from the log's context menu.
#include "log/log_file.h"
#include "log/traffic_log.h"

#include "protocol/wire_text.h"
#include "tests/support/log_reading.h"
#include "tests/support/recording_presenter.h"
#include "widgets/error_box.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

// How a saved log ends its lines here: CR LF on Windows, LF elsewhere.
#ifdef Q_OS_WIN
constexpr bool WindowsLineEnds = true;
#else
constexpr bool WindowsLineEnds = false;
#endif

struct SavedLine
{
    QString stamp;
    QString text;
};

// The file's lines, each split into its stamp and its text; empty when the file is not UTF-8
// or a line has no stamp.
QList<SavedLine> readSaved(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QByteArray bytes = file.readAll();
#ifdef Q_OS_WIN
    // Marked as UTF-8, and every line ended by CR LF, no LF alone.
    if (!bytes.startsWith(LogFile::Utf8ByteOrderMark) || bytes.count('\n') != bytes.count("\r\n"))
        return {};
    bytes = bytes.sliced(3).replace("\r\n", "\n");
#endif
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString content = utf8(bytes);
    if (utf8.hasError() || !content.endsWith(u'\n'))
        return {};
    static const QRegularExpression line(
        u"^(\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}(?:Z|[+-]\\d\\d:\\d\\d)) (.*)$"_s,
        QRegularExpression::DotMatchesEverythingOption);
    QList<SavedLine> lines;
    for (const QString &text : content.chopped(1).split(u'\n')) {
        const QRegularExpressionMatch match = line.match(text);
        if (!match.hasMatch())
            return {};
        lines.append({match.captured(1), match.captured(2)});
    }
    return lines;
}

QStringList textsOf(const QList<SavedLine> &lines)
{
    QStringList texts;
    for (const SavedLine &line : lines)
        texts.append(line.text);
    return texts;
}

qint64 msecsOf(const SavedLine &line)
{
    return QDateTime::fromString(line.stamp, Qt::ISODateWithMs).toMSecsSinceEpoch();
}

// A log that saves where the test says, and shows its boxes to a recorder.
struct SavingLog
{
    SavingLog()
    {
        log.setPresenter(&presenter);
        log.askSavePath = [this](QWidget *) {
            ++asked;
            return path;
        };
    }

    QTemporaryDir folder;
    QString path = folder.filePath(u"registro.txt"_s);
    int asked = 0;
    RecordingPresenter presenter;
    TrafficLog log;
};

} // namespace

class LogSavingTest : public QObject
{
    Q_OBJECT

private slots:
    void savesEveryEntryAsTheLogShowsIt();
    void receivedBytesBecomeTheSavedLine_data();
    void receivedBytesBecomeTheSavedLine();
    void everyByteValueSavesAsText();
    void stampsEachLineWithWhenItWasLogged();
    void aFailureToWriteIsShownAndLosesNothing();
    void nothingIsWrittenUnlessAsked();
    void entriesTheScrollbackLetGoAreNotClaimed();
    void theContextMenuOffersSaving();
    void theFileDialogAsksWhere();
    void theFileDialogStartsInTheDocuments_data();
    void theFileDialogStartsInTheDocuments();
    void windowsLineEnds_data();
    void windowsLineEnds();
};

void LogSavingTest::savesEveryEntryAsTheLogShowsIt()
{
    SavingLog s;
    static constexpr char16_t withControls[] = u"[Rx] \x1b[31mred\0\a\x7f \u20AC\u00E9";
    const QString controls = QStringView(withControls, std::size(withControls) - 1).toString();
    const QString longLine = u"[Rx] "_s + u"0123456789"_s.repeated(2000);
    s.log.addLine(u"[Tx] 2;1;"_s);
    s.log.addLine(u"[Rx] 2;1;1;\r\n2;2;0;\r\n"_s);
    s.log.addLine(controls);
    s.log.addLines({u"[Rx] LI1.2.3.4"_s, u"[Rx] GW5.6.7.8"_s});
    s.log.addLine(longLine);
    s.log.addLine(u"[Tx] \U0001F600 a\rb"_s);
    // What the user types into the log on screen is no entry of it.
    s.log.moveCursor(QTextCursor::End);
    QTest::keyClicks(&s.log, u"typed by hand"_s);
    QVERIFY(s.log.toPlainText().endsWith(u"typed by hand"_s));

    s.log.saveLog();
    QCOMPARE(s.asked, 1);
    QVERIFY(s.presenter.boxes.isEmpty());
    const QStringList expected = {
        u"[Tx] 2;1;"_s,
        u"[Rx] 2;1;1;"_s, // one LF ends each line: no CR before it
        u"     2;2;0;"_s, // indented under its entry, as on screen
        QString(),        // the empty line the block's last CR LF makes on screen
        u"[Rx] <ESC>[31mred<NUL><BEL><DEL> \u20AC\u00E9"_s, // by name, as on screen
        u"[Rx] LI1.2.3.4"_s,
        u"[Rx] GW5.6.7.8"_s,
        longLine, // one line, not the pieces it is shown in
        u"[Tx] \U0001F600 a"_s,
        u"     b"_s, // a lone CR ends a line, as on screen
    };
    QCOMPARE(textsOf(readSaved(s.path)), expected);
    QFile file(s.path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QVERIFY(bytes.contains("red<NUL><BEL><DEL> \xE2\x82\xAC\xC3\xA9")); // UTF-8
    QVERIFY(bytes.contains("\xF0\x9F\x98\x80"));
    // No CR of the entries' own: on Windows only the one that ends each line.
#ifdef Q_OS_WIN
    QCOMPARE(bytes.count('\r'), bytes.count("\r\n"));
#else
    QVERIFY(!bytes.contains('\r'));
#endif
}

void LogSavingTest::receivedBytesBecomeTheSavedLine_data()
{
    QTest::addColumn<QByteArray>("received");
    QTest::addColumn<QStringList>("saved");
    const auto row = [](const char *name, QByteArrayView bytes, const QStringList &saved) {
        QTest::newRow(name) << bytes.toByteArray() << saved;
    };
    // A block's closing line end leaves an empty line after it, on screen and in the file.
    row("a reply", "2;1;1;\r\n", {u"[Rx] 2;1;1;"_s, QString()});
    row("two replies", "2;1;1;\r\n2;2;0;\r\n", {u"[Rx] 2;1;1;"_s, u"     2;2;0;"_s, QString()});
    row("a line without CR", "LI1.2.3.4\n", {u"[Rx] LI1.2.3.4"_s, QString()});
    row("a CR at the end", "2;1;1;\r", {u"[Rx] 2;1;1;"_s, QString()});
    row("a CR alone", "a\rb", {u"[Rx] a"_s, u"     b"_s});
    row("an empty line between", "a\n\nb", {u"[Rx] a"_s, QString(), u"     b"_s});
    row("no line end", "2;1;", {u"[Rx] 2;1;"_s});
    row("a colour sequence", "\x1b[31mred\x1b[0m", {u"[Rx] <ESC>[31mred<ESC>[0m"_s});
    row("a window title sequence", "\x1b]0;owned\x07", {u"[Rx] <ESC>]0;owned<BEL>"_s});
    row("NUL, SOH, ESC apart", QByteArrayView("\0\x01\x1b", 3), {u"[Rx] <NUL><SOH><ESC>"_s});
    row("backspace, tab, VT, FF, DEL", "a\bb\tc\x0b\x0c\x7f", {u"[Rx] a<BS>b\tc<VT><FF><DEL>"_s});
    row("the last C0 controls", "\x1c\x1d\x1e\x1f", {u"[Rx] <FS><GS><RS><US>"_s});
    row("Windows-1252 letters", "\x80 \xe9\xe7\xe3", {u"[Rx] \u20AC \u00E9\u00E7\u00E3"_s});
    row("the five bytes Windows-1252 leaves undefined", "\x81\x8d\x8f\x90\x9d",
        {u"[Rx] <U+0081><U+008D><U+008F><U+0090><U+009D>"_s});
    row("a name's own letters", "<ESC>", {u"[Rx] <ESC>"_s});
}

void LogSavingTest::receivedBytesBecomeTheSavedLine()
{
    QFETCH(QByteArray, received);
    QFETCH(QStringList, saved);
    SavingLog s;
    // As a window logs a block: its prefix and the bytes as wire text.
    s.log.addLine(TrafficLog::RxPrefix + fromWireText(received));
    s.log.saveLog();
    QCOMPARE(textsOf(readSaved(s.path)), saved);
    // The same form as on screen, line for line.
    QCOMPARE(s.log.toPlainText().split(u'\n'), saved);
}

void LogSavingTest::everyByteValueSavesAsText()
{
    SavingLog s;
    QByteArray all;
    for (int b = 0; b < 256; ++b) {
        all.append(char(b));
        s.log.addLine(TrafficLog::RxPrefix + fromWireText(QByteArray(1, char(b))));
    }
    s.log.addLine(TrafficLog::RxPrefix + fromWireText(all));
    s.log.addLine(TrafficLog::TxPrefix + fromWireText(all));
    s.log.saveLog();

    QFile file(s.path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QVERIFY(!readSaved(s.path).isEmpty()); // UTF-8, every line stamped
    // Nothing a terminal takes for a control: no C0 but the LFs, no DEL, no C1 in UTF-8.
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        const bool lineEnd = b == '\n' || (b == '\r' && WindowsLineEnds && i + 1 < bytes.size() &&
                                           bytes[i + 1] == '\n');
        QVERIFY2((b >= 0x20 && b != 0x7F) || lineEnd || b == '\t',
                 qPrintable(u"byte %1 at %2"_s.arg(b).arg(i)));
        if (b == 0xC2 && i + 1 < bytes.size()) {
            const auto next = static_cast<unsigned char>(bytes[i + 1]);
            QVERIFY2(next < 0x80 || next > 0x9F, qPrintable(u"C1 control at %1"_s.arg(i)));
        }
    }

    // And the tools a technician reaches for agree.
    const QString fileTool = QStandardPaths::findExecutable(u"file"_s);
    const QString grepTool = QStandardPaths::findExecutable(u"grep"_s);
    if (fileTool.isEmpty() || grepTool.isEmpty())
        QSKIP("file or grep is not installed");
    QProcess fileRun;
    fileRun.start(fileTool, {u"-b"_s, s.path});
    QVERIFY(fileRun.waitForFinished(30000));
    const QString said = QString::fromLocal8Bit(fileRun.readAllStandardOutput()).trimmed();
    QVERIFY2(said.contains(u"text"_s) && said.contains(u"UTF-8"_s), qPrintable(said));
    QProcess grepRun;
    // -I takes a binary file for one without a match: a text file has its lines found.
    grepRun.start(grepTool, {u"-I"_s, u"-c"_s, u"Rx"_s, s.path});
    QVERIFY(grepRun.waitForFinished(30000));
    QCOMPARE(grepRun.exitCode(), 0);
    QVERIFY(grepRun.readAllStandardOutput().trimmed().toInt() > 256);
}

void LogSavingTest::stampsEachLineWithWhenItWasLogged()
{
    SavingLog s;
    const qint64 start = QDateTime::currentMSecsSinceEpoch();
    s.log.addLine(u"[Tx] 2;1;"_s);
    const qint64 between = QDateTime::currentMSecsSinceEpoch() + 1;
    QTRY_VERIFY(QDateTime::currentMSecsSinceEpoch() > between); // the clock moves on
    s.log.addLine(u"[Rx] 2;1;1;\r\n2;2;0;"_s);
    const qint64 end = QDateTime::currentMSecsSinceEpoch();
    s.log.saveLog();

    const QList<SavedLine> lines = readSaved(s.path);
    QCOMPARE(lines.size(), 3);
    QVERIFY(msecsOf(lines[0]) >= start && msecsOf(lines[0]) < between);
    QVERIFY(msecsOf(lines[1]) > between && msecsOf(lines[1]) <= end);
    QCOMPARE(lines[2].stamp, lines[1].stamp); // the lines of one entry share its moment
    for (const SavedLine &line : lines) {
        // Local date and time to the millisecond, with the local offset from UTC.
        const QDateTime local = QDateTime::fromMSecsSinceEpoch(msecsOf(line));
        QCOMPARE(line.stamp.left(23), local.toString(u"yyyy-MM-ddTHH:mm:ss.zzz"_s));
        QCOMPARE(QDateTime::fromString(line.stamp, Qt::ISODateWithMs).offsetFromUtc(),
                 local.offsetFromUtc());
    }
}

void LogSavingTest::aFailureToWriteIsShownAndLosesNothing()
{
    SavingLog s;
    s.log.addLine(u"[Tx] 2;1;"_s);
    s.log.addLine(u"[Rx] 2;1;1;"_s);
    const QString shown = s.log.toPlainText();
    const QString good = s.path;
    s.path = s.folder.filePath(u"missing/folder/registro.txt"_s);
    s.log.saveLog();

    QCOMPARE(s.presenter.boxes.size(), 1);
    QCOMPARE(s.presenter.boxes[0].caption, ErrorBoxCaption);
    QVERIFY2(s.presenter.boxes[0].text.contains(QDir::toNativeSeparators(s.path)),
             qPrintable(s.presenter.boxes[0].text));
    QVERIFY(!QFile::exists(s.path));
    QCOMPARE(s.log.toPlainText(), shown);
    // Nothing lost: saved elsewhere, all of it is there.
    s.path = good;
    s.log.saveLog();
    QCOMPARE(s.presenter.boxes.size(), 1);
    QCOMPARE(textsOf(readSaved(s.path)), (QStringList{u"[Tx] 2;1;"_s, u"[Rx] 2;1;1;"_s}));
}

void LogSavingTest::nothingIsWrittenUnlessAsked()
{
    SavingLog s;
    s.log.addLine(u"[Tx] 2;1;"_s);
    QVERIFY(QDir(s.folder.path()).isEmpty());
    s.path.clear(); // the user cancels the dialog
    s.log.saveLog();
    QCOMPARE(s.asked, 1);
    QVERIFY(s.presenter.boxes.isEmpty());
    QVERIFY(QDir(s.folder.path()).isEmpty());
}

void LogSavingTest::entriesTheScrollbackLetGoAreNotClaimed()
{
    SavingLog s;
    s.log.setScrollbackLimit(100, 1'000'000);
    for (int i = 0; i < 300; ++i)
        s.log.addLine(u"[Rx] line %1"_s.arg(i));
    const QStringList kept = LogReading::shownLines(s.log);
    s.log.saveLog();

    // The file holds what the log still holds, and says first how much had gone before.
    const QList<SavedLine> lines = readSaved(s.path);
    QCOMPARE(lines.size(), kept.size() + 1);
    QCOMPARE(textsOf(lines.sliced(1)), kept);
    QVERIFY2(lines[0].text.startsWith(u"(%1 "_s.arg(300 - kept.size())), qPrintable(lines[0].text));
    QVERIFY(!lines[0].text.startsWith(u"[Rx]"_s));
    QVERIFY(msecsOf(lines[0]) <= msecsOf(lines[1]));

    // Once cleared, the log starts afresh: nothing is said of what went before.
    s.log.clear();
    s.log.addLine(u"[Tx] 2;1;"_s);
    s.log.saveLog();
    QCOMPARE(textsOf(readSaved(s.path)), QStringList{u"[Tx] 2;1;"_s});
}

void LogSavingTest::theContextMenuOffersSaving()
{
    SavingLog s;
    s.log.resize(300, 100);
    s.log.show();
    QVERIFY(QTest::qWaitForWindowExposed(&s.log));

    const auto openMenu = [&s]() -> QMenu * {
        const QPoint at(20, 20);
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, s.log.viewport()->mapToGlobal(at));
        QApplication::sendEvent(s.log.viewport(), &event);
        return qobject_cast<QMenu *>(QApplication::activePopupWidget());
    };
    // Nothing logged yet: nothing to save.
    QMenu *menu = openMenu();
    QVERIFY(menu);
    QAction *save = menu->findChild<QAction *>(u"saveLog"_s);
    QVERIFY(save);
    QVERIFY(!save->isEnabled());
    menu->close();

    s.log.addLine(u"[Rx] 2;1;1;"_s);
    menu = openMenu();
    QVERIFY(menu);
    // The standard entries of an editable text, and saving after them.
    QStringList names;
    for (const QAction *action : menu->actions())
        names.append(action->objectName());
    for (const QString &standard :
         {u"edit-cut"_s, u"edit-copy"_s, u"edit-paste"_s, u"select-all"_s})
        QVERIFY2(names.contains(standard), qPrintable(standard));
    save = menu->findChild<QAction *>(u"saveLog"_s);
    QVERIFY(save);
    QCOMPARE(save->text(), u"Salvar registro..."_s);
    QCOMPARE(menu->actions().last(), save);
    QVERIFY(save->isEnabled());
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(save).center());
    QTRY_COMPARE(s.asked, 1);
    QCOMPARE(textsOf(readSaved(s.path)), QStringList{u"[Rx] 2;1;1;"_s});
}

void LogSavingTest::theFileDialogAsksWhere()
{
    QTemporaryDir folder;
    const QString path = folder.filePath(u"chosen.txt"_s);
    TrafficLog log; // with its own dialog
    log.addLine(u"[Tx] 2;1;"_s);
    bool answered = false;
    QTimer answer;
    connect(&answer, &QTimer::timeout, this, [&] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        // Typed as the technician would: selectFile() leaves the name alone once the name field
        // has the focus, which it may or may not have by now.
        auto *name = dialog->findChild<QLineEdit *>(u"fileNameEdit"_s);
        answered = name && dialog->acceptMode() == QFileDialog::AcceptSave;
        if (!name) {
            dialog->reject();
            return;
        }
        name->setText(path);
        QMetaObject::invokeMethod(dialog, "accept");
    });
    answer.start(10);
    log.saveLog();
    answer.stop();
    QVERIFY(answered);
    QCOMPARE(textsOf(readSaved(path)), QStringList{u"[Tx] 2;1;"_s});
}

void LogSavingTest::theFileDialogStartsInTheDocuments_data()
{
    QTest::addColumn<QString>("documents"); // made under the home folder, if any
    QTest::addColumn<QString>("xdgName");   // named in the user's folder settings, if any
    QTest::addColumn<QString>("start");     // under the home folder
    QTest::newRow("Documents") << u"Documents"_s << QString() << u"Documents"_s;
    QTest::newRow("a translated documents folder")
        << u"Documentos"_s << u"Documentos"_s << u"Documentos"_s;
    QTest::newRow("no documents folder: home") << QString() << QString() << QString();
    QTest::newRow("a documents folder named but missing: home")
        << QString() << u"Documentos"_s << QString();
}

void LogSavingTest::theFileDialogStartsInTheDocuments()
{
#ifdef Q_OS_WIN
    QSKIP("Windows names the documents folder itself, whatever HOME says");
#endif
    QFETCH(QString, documents);
    QFETCH(QString, xdgName);
    QFETCH(QString, start);
    QTemporaryDir home;
    QTemporaryDir config;
    const QByteArray oldHome = qgetenv("HOME");
    const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
    const auto restore = qScopeGuard([&] {
        qputenv("HOME", oldHome);
        qputenv("XDG_CONFIG_HOME", oldConfig);
    });
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    if (!documents.isEmpty())
        QVERIFY(QDir(home.path()).mkdir(documents));
    if (!xdgName.isEmpty()) {
        QFile dirs(config.filePath(u"user-dirs.dirs"_s));
        QVERIFY(dirs.open(QIODevice::WriteOnly));
        dirs.write("XDG_DOCUMENTS_DIR=\"$HOME/" + xdgName.toUtf8() + "\"\n");
    }
    // Started from elsewhere, as from a terminal in the source folder.
    QTemporaryDir elsewhere;
    const QString before = QDir::currentPath();
    const auto back = qScopeGuard([&] { QDir::setCurrent(before); });
    QVERIFY(QDir::setCurrent(elsewhere.path()));

    TrafficLog log;
    log.addLine(u"[Tx] 2;1;"_s);
    QString shownFolder;
    QTimer answer;
    connect(&answer, &QTimer::timeout, this, [&] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        shownFolder = dialog->directory().absolutePath();
        dialog->reject();
    });
    answer.start(10);
    log.saveLog();
    answer.stop();
    QCOMPARE(QFileInfo(shownFolder).canonicalFilePath(),
             QFileInfo(QDir(home.path()).filePath(start)).canonicalFilePath());
}

void LogSavingTest::windowsLineEnds_data()
{
    QTest::addColumn<QByteArray>("lines");
    QTest::addColumn<QByteArray>("ended");
    QTest::newRow("none") << QByteArray() << QByteArray();
    QTest::newRow("one line") << QByteArray("a\n") << QByteArray("a\r\n");
    QTest::newRow("an empty line between")
        << QByteArray("a\n\nb\n") << QByteArray("a\r\n\r\nb\r\n");
    QTest::newRow("UTF-8 kept byte for byte")
        << QByteArray("\xC3\xA9 \xE2\x82\xAC\n") << QByteArray("\xC3\xA9 \xE2\x82\xAC\r\n");
}

void LogSavingTest::windowsLineEnds()
{
    QFETCH(QByteArray, lines);
    QFETCH(QByteArray, ended);
    QCOMPARE(LogFile::withWindowsLineEnds(lines), ended);
}

QTEST_MAIN(LogSavingTest)
#include "tst_log_saving.moc"
