// Started without a desktop, the program says so on one line and ends with status 1, whatever the
// way the desktop is missing; the toolkit's own abort (status 134) is never what a user meets.
#include "app/desktop_session.h"

#include <QProcess>
#include <QTest>

using namespace Qt::StringLiterals;

// Checks the message for a missing display at two levels, each from a table of rows. The first
// asks DesktopSession::missing() directly for the line that belongs to a platform, a DISPLAY and a
// WAYLAND_DISPLAY value. The second starts the built program as a process of its own, with those
// variables taken out and the row's own put in, so an abort in the toolkit ends that process and
// not the test. Both look for the same opening words and for the part that names the cause.
class DesktopSessionTest : public QObject
{
    Q_OBJECT

private slots:
    void whatIsMissing_data();
    void whatIsMissing();
    void theProgramSaysSoAndEnds_data();
    void theProgramSaysSoAndEnds();
};

void DesktopSessionTest::whatIsMissing_data()
{
    QTest::addColumn<QString>("platform");
    QTest::addColumn<QString>("display");
    QTest::addColumn<QString>("wayland");
    QTest::addColumn<QString>("missing"); // what the line names; empty for none
    QTest::newRow("nothing at all") << QString() << QString() << QString() << u"WAYLAND_DISPLAY"_s;
    QTest::newRow("an X display") << QString() << u":0"_s << QString() << QString();
    QTest::newRow("a Wayland display") << QString() << QString() << u"wayland-0"_s << QString();
    QTest::newRow("xcb without DISPLAY")
        << u"xcb"_s << QString() << u"wayland-0"_s << u"DISPLAY is not set"_s;
    // The platform's name ends at the colon; with an option after it, this still has to count as
    // xcb.
    QTest::newRow("xcb with its options")
        << u"xcb:nograb"_s << QString() << QString() << u"DISPLAY is not set"_s;
    QTest::newRow("xcb with DISPLAY") << u"xcb"_s << u":1"_s << QString() << QString();
    QTest::newRow("offscreen needs none") << u"offscreen"_s << QString() << QString() << QString();
    QTest::newRow("vnc needs none") << u"vnc"_s << QString() << QString() << QString();
}

void DesktopSessionTest::whatIsMissing()
{
    QFETCH(QString, platform);
    QFETCH(QString, display);
    QFETCH(QString, wayland);
    QFETCH(QString, missing);
    const QString line = DesktopSession::missing({platform, display, wayland});
    // Needs a branch of its own, since contains() is true for an empty string whatever the line
    // says.
    if (missing.isEmpty()) {
        QCOMPARE(line, QString());
        return;
    }
    QVERIFY2(line.startsWith(u"VelmoraBoardTool needs a graphical desktop session: "_s),
             qPrintable(line));
    QVERIFY2(line.contains(missing), qPrintable(line));
    QVERIFY(!line.contains(u'\n'));
}

void DesktopSessionTest::theProgramSaysSoAndEnds_data()
{
    QTest::addColumn<QStringList>("set"); // NAME=VALUE
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("said");
    QTest::newRow("no display variable")
        << QStringList() << QStringList() << u"neither DISPLAY (X11) nor WAYLAND_DISPLAY"_s;
    // The argument has to win over the Wayland display, which would be enough if no platform were
    // named.
    QTest::newRow("xcb asked for on the command line")
        << QStringList{u"WAYLAND_DISPLAY=wayland-77"_s} << QStringList{u"-platform"_s, u"xcb"_s}
        << u"DISPLAY is not set"_s;
    // A display that is not there: the toolkit gives up, and the program says what it said.
    QTest::newRow("a display that is gone")
        << QStringList{u"DISPLAY=:97"_s, u"QT_QPA_PLATFORM=xcb"_s} << QStringList()
        << u"DISPLAY=:97"_s;
}

void DesktopSessionTest::theProgramSaysSoAndEnds()
{
    QFETCH(QStringList, set);
    QFETCH(QStringList, arguments);
    QFETCH(QString, said);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The test's own run may have these set, and an inherited one would hide what the row leaves
    // out.
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QString::fromLatin1(name));
    // "DISPLAY=:97" splits at its first "=" into "DISPLAY" and ":97"; a further "=" would stay in
    // the value.
    for (const QString &pair : set)
        environment.insert(pair.section(u'=', 0, 0), pair.section(u'=', 1));
    QProcess program;
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(VBT_PROGRAM), arguments);
    QVERIFY(program.waitForFinished(60000));
    const QString err = QString::fromLocal8Bit(program.readAllStandardError());
    // Comes before the exit code, which means something only after a normal exit; an abort shows
    // as CrashExit.
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QVERIFY2(program.exitCode() == 1, qPrintable(err));
    // Trimmed first, as the line end after a single line would otherwise count as a second, empty
    // one.
    const QStringList lines = err.trimmed().split(u'\n');
    QVERIFY2(lines.size() == 1, qPrintable(err));
    QVERIFY2(lines.first().startsWith(u"VelmoraBoardTool needs a graphical desktop session: "_s),
             qPrintable(err));
    QVERIFY2(lines.first().contains(said), qPrintable(err));
    QVERIFY(!err.contains(u"Reinstalling"_s));
    QCOMPARE(program.readAllStandardOutput(), QByteArray());
}

// Runs without a GUI application, so the test itself needs no display.
QTEST_GUILESS_MAIN(DesktopSessionTest)
#include "tst_desktop_session.moc"
