// The default error handler: the "." rule, the report posted to the event loop, the real box.
#include "app/default_error_handler.h"
#include "app/report_text.h"
#include "core/event_guard.h"
#include "log/log_display.h"
#include "tests/support/recording_presenter.h"

#include <QApplication>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <stdexcept>

// Checks a failure's text from the plain rule up to the box on the screen. The first two tests are
// tables for withFullStop() and ReportText::shown(), and the second also sends its text through
// DefaultErrorHandler into a RecordingPresenter. The handler only posts its report, so a box can
// be looked for only once the event loop has turned, which the QTRY macros see to. The last test
// has a real message box, which a timer reads and closes from inside the loop.
class FailureReportTest : public QObject
{
    Q_OBJECT

private slots:
    void fullStop_data();
    void fullStop();
    void shownAsTheLogShowsIt_data();
    void shownAsTheLogShowsIt();
    void reportIsPostedNotShownInsideTheHandler();
    void realBoxKeepsTheEventLoopTurning();
};

// What counts is the last character's code: ' (0x27), ) (0x29), - (0x2D) and the full stop itself
// (0x2E) get nothing added, while / (0x2F) and the digits and letters above it do.
void FailureReportTest::fullStop_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");
    QTest::newRow("letter") << u"Failure"_qs << u"Failure."_qs;
    QTest::newRow("digit") << u"Asynchronous socket error 111"_qs
                           << u"Asynchronous socket error 111."_qs;
    QTest::newRow("full stop") << u"Done."_qs << u"Done."_qs;
    QTest::newRow("quote") << u"on API 'send'"_qs << u"on API 'send'"_qs;
    QTest::newRow("parenthesis") << u"(x)"_qs << u"(x)"_qs;
    QTest::newRow("hyphen, below the full stop") << u"a-"_qs << u"a-"_qs;
    QTest::newRow("slash, above the full stop") << u"a/"_qs << u"a/."_qs;
    QTest::newRow("accented letter") << u"não"_qs << u"não."_qs;
    QTest::newRow("empty") << QString() << QString();
}

void FailureReportTest::fullStop()
{
    QFETCH(QString, message);
    QFETCH(QString, shown);
    QCOMPARE(withFullStop(message), shown);
}

void FailureReportTest::shownAsTheLogShowsIt_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    const auto field = [](const QString &inside) {
        return withFullStop(FailureText::invalidInteger(inside));
    };
    const QString indent = LogDisplay::ContinuationIndent;
    QTest::newRow("a short field stays")
        << field(u"OK"_qs) << u"'OK' is not a valid integer value."_qs;
    QTest::newRow("an empty field") << field(QString()) << u"'' is not a valid integer value."_qs;
    // The text is joined from two literals because "\x07C" would be read as one hex escape. _qs
    // keeps the literal's length, so the NUL inside does not end the string.
    QTest::newRow("control bytes by name")
        << field(u"A\x1b[31mRED\x1b[0m B\x07"_qs + u"C\x00\x7f\u0081"_qs)
        << u"'A<ESC>[31mRED<ESC>[0m B<BEL>C<NUL><DEL><U+0081>' is not a valid integer value."_qs;
    QTest::newRow("further lines indented as in the log")
        << field(u"1\r\nA placa precisa de atualização"_qs)
        << u"'1\n"_qs + indent +
               u"A placa precisa de atualização' is not a valid integer value."_qs;
    QTest::newRow("a field's line end")
        << field(u"\r\n2"_qs) << u"'\n"_qs + indent + u"2' is not a valid integer value."_qs;
    const QString longLine(10000, u'9');
    // The ellipsis takes one of the MaxLineLength places and the opening quote none, so 79 nines
    // stay when the limit is 80. The count is the field's own 10000 characters, grouped the
    // Brazilian way.
    QTest::newRow("a long field cut, its length given")
        << field(longLine)
        << u"'"_qs + longLine.left(ReportText::MaxLineLength - 1) +
               u"…' is not a valid integer value.\n(10.000 caracteres)"_qs;
    QStringList many;
    for (int i = 1; i <= 300; ++i)
        many << u"linha %1"_qs.arg(i);
    QString firstLines = u"linha 1"_qs;
    for (int i = 2; i <= ReportText::MaxLines; ++i)
        firstLines += u'\n' + indent + u"linha %1"_qs.arg(i);
    // 300 times "linha " is 1800 characters, the numbers have 9 + 180 + 603 = 792 digits and 299
    // line ends join them: 2891 in all, shown as 2.891.
    const QString manyLines = many.join(u'\n');
    QTest::newRow("a 300-line field cut, its lines counted")
        << field(manyLines)
        << u"'"_qs + firstLines + u'\n' + indent +
               u"…' is not a valid integer value.\n(%1 caracteres em 300 linhas)"_qs.arg(
                   QLocale(QLocale::Portuguese, QLocale::Brazil).toString(manyLines.size()));
    // The x's and the escape are the 78 characters counted, so this row holds for a MaxLineLength
    // of 80. After 77 x's two places are left before the ellipsis; "<ESC>" needs five and is left
    // out whole.
    QTest::newRow("a name is never cut in two")
        << field(QString(ReportText::MaxLineLength - 3, u'x') + u"\x1b"_qs)
        << u"'"_qs + QString(ReportText::MaxLineLength - 3, u'x') +
               u"…' is not a valid integer value.\n(78 caracteres)"_qs;
    // With no quoted field the whole message is cut: 8 + 71 characters and the ellipsis make 80.
    // The 109 counted are 8 + 100 and the full stop.
    QTest::newRow("another failure, cut whole")
        << u"Failure "_qs + QString(100, u'x') + u'.'
        << u"Failure "_qs + QString(ReportText::MaxLineLength - 9, u'x') +
               u"…\n(109 caracteres)"_qs;
    QTest::newRow("a system's text stays")
        << u"Asynchronous socket error 104."_qs << u"Asynchronous socket error 104."_qs;
}

void FailureReportTest::shownAsTheLogShowsIt()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QCOMPARE(ReportText::shown(text), shown);
    // What the handler hands the box.
    RecordingPresenter presenter;
    QObject context;
    DefaultErrorHandler handler(presenter, &context);
    // Each row's text already ends in a full stop, so the handler has none to add and the box must
    // match the table.
    handler.handle(text, FailureKind::InvalidInteger);
    QTRY_COMPARE(presenter.boxes.size(), 1);
    QCOMPARE(presenter.boxes[0].text, shown);
}

void FailureReportTest::reportIsPostedNotShownInsideTheHandler()
{
    RecordingPresenter presenter;
    QObject context;
    DefaultErrorHandler handler(presenter, &context);
    EventGuard guard([&](const QString &message) { handler.handle(message); });
    bool after = false;
    guard.run([&] {
        throw Failure(u"Asynchronous socket error 104"_qs);
        after = true;
    });
    // Reached only because the guard kept the first exception to itself; this one is no Failure
    // and must be reported too.
    guard.run([] { throw std::runtime_error("plain"); });
    QVERIFY(!after);
    QVERIFY(presenter.boxes.isEmpty()); // not inside the failing call
    QTRY_COMPARE(presenter.boxes.size(), 2);
    QCOMPARE(presenter.boxes[0],
             (ShownBox{u"VelmoraBoardTool"_qs, u"Asynchronous socket error 104."_qs}));
    QCOMPARE(presenter.boxes[1].text, u"plain."_qs);
}

void FailureReportTest::realBoxKeepsTheEventLoopTurning()
{
    ModalMessagePresenter presenter;
    QObject context;
    DefaultErrorHandler handler(presenter, &context);
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(10);

    QString caption, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    int buttons = 0;
    bool closed = false;
    QTimer finder;
    QObject::connect(&finder, &QTimer::timeout, [&] {
        // Null until a message box is up. That this runs at all while the box is modal shows that
        // events are still handled.
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || ticks < 5)
            return;
        // All of this is read before the click, after which the box may be gone.
        caption = box->windowTitle();
        text = box->text();
        icon = box->icon();
        buttons = int(box->buttons().size());
        box->button(QMessageBox::Ok)->click();
        closed = true;
    });
    finder.start(0);
    handler.handle(u"Asynchronous socket error 111"_qs);
    QTRY_VERIFY_WITH_TIMEOUT(closed, 10000);
    QCOMPARE(caption, u"VelmoraBoardTool"_qs);
    QCOMPARE(text, u"Asynchronous socket error 111."_qs);
    QCOMPARE(icon, QMessageBox::Critical);
    QCOMPARE(buttons, 1);
}

QTEST_MAIN(FailureReportTest)
#include "tst_failure_report.moc"
