// The default error handler: the "." rule, the report posted to the event loop, the real box.
#include "app/default_error_handler.h"
#include "core/event_guard.h"
#include "tests/support/recording_presenter.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <stdexcept>

// Follows a failure from the throw to the box. EventGuard catches what its callable throws and
// passes the message to DefaultErrorHandler, which ends it with a full stop where needed and
// leaves the showing to a later turn of the event loop. A recording presenter stands in for the
// box to check text and timing, then ModalMessagePresenter opens a real one, which a timer has to
// close from inside the running loop.
class FailureReportTest : public QObject
{
    Q_OBJECT

private slots:
    void fullStop_data();
    void fullStop();
    void reportIsPostedNotShownInsideTheHandler();
    void realBoxKeepsTheEventLoopTurning();
};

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
    // The rows fit a comparison of the last character's code with the full stop's, 46: "-" is 45
    // and gains nothing, "/" is 47 and gains one.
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
    // An exception that is not a Failure must take the same route, with its what() text as the
    // message.
    guard.run([] { throw std::runtime_error("plain"); });
    QVERIFY(!after);
    QVERIFY(presenter.boxes.isEmpty()); // not inside the failing call
    // The waiting macro runs the event loop, which delivers both posted reports in the order they
    // failed.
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
    // Must be running before the report is handled: once the box is modal, only a timer callback
    // can reach it.
    QObject::connect(&finder, &QTimer::timeout, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || ticks < 5)
            return;
        // Everything is read before the click, as the box may not outlive it.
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
