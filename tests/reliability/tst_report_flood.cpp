// Failures that come faster than anyone can read them: a board sending something other than its
// protocol fails one data event after the other. A failure whose text an open report shows is
// counted into that report; distinct ones nest only so deep and the rest are counted too; the
// window keeps taking the board's bytes behind the reports, and the console's close and "Sair"
// end the program while they stand.
#include "app/application.h"
#include "console/console_window.h"
#include "log/traffic_log.h"
#include "tests/support/console_connect.h"
#include "tests/support/log_reading.h"
#include "tests/support/loop_wait.h"
#include "tests/support/raw_board.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTest>
#include <qpa/qwindowsysteminterface.h>

#include <functional>
#include <optional>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Stands in for the modal box: each report runs a nested event loop, as the real one does,
// until the test lets the innermost go; it reads the report's note as the box would show it.
class NestingPresenter : public MessagePresenter
{
public:
    struct Shown
    {
        QString text;
        QString noteAtClose;
    };

    void showError(const QString &, const QString &text) override { shown.append({text, {}}); }
    void showReport(const QString &, const QString &text, const ReportNote &note) override
    {
        shown.append({text, {}});
        const qsizetype index = shown.size() - 1;
        QEventLoop loop;
        open_.push_back({&loop, &note});
        deepest = qMax(deepest, int(open_.size()));
        loop.exec();
        open_.pop_back();
        shown[index].noteAtClose = note.text();
    }
    int depth() const { return int(open_.size()); }
    QString innermostNote() const { return open_.empty() ? QString() : open_.back().note->text(); }
    void closeInnermost()
    {
        if (!open_.empty())
            open_.back().loop->quit();
    }

    QList<Shown> shown;
    int deepest = 0;

private:
    struct Open
    {
        QEventLoop *loop;
        const ReportNote *note;
    };
    std::vector<Open> open_;
};

// Closes the innermost report on every turn of the event loop once released.
struct Closer
{
    explicit Closer(NestingPresenter &presenter)
    {
        QObject::connect(&timer, &QTimer::timeout, [&presenter, this] {
            ++ticks;
            if (!released && releaseWhen)
                released = releaseWhen();
            if (released)
                presenter.closeInnermost();
        });
        timer.start(0);
    }
    QTimer timer;
    int ticks = 0;
    bool released = false;
    std::function<bool()> releaseWhen;
};

// Fails one handler per turn of the event loop, as a board's data events do, the reports' nested
// loops included.
struct Feeder
{
    Feeder(Application &application, int count, std::function<QString(int)> textFor)
    {
        QObject::connect(&timer, &QTimer::timeout, [&application, this, count, textFor] {
            if (fed == count)
                return timer.stop();
            const QString text = textFor(fed++);
            application.guard().run([&text] { throw Failure(text); });
        });
        timer.start(0);
    }
    QTimer timer;
    int fed = 0;
};

template <typename Widget> Widget *control(const QWidget &window, const QString &name)
{
    return window.findChild<Widget *>(name);
}

// The item a radio group shows selected, -1 for none.
int selectedItem(const QWidget &console, const QString &group)
{
    const QList<QRadioButton *> items =
        control<QWidget>(console, group)->findChildren<QRadioButton *>();
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (items[i]->isChecked())
            return int(i);
    }
    return -1;
}

// Opens the console's connection to the board, as the user does, and waits until it is up.

QMessageBox *openReport()
{
    return qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
}

// Records whether a window was ever blocked by a modal box, which is when the window system's
// close of it would be dropped.
struct BlockWatch : QObject
{
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::WindowBlocked)
            blocked = true;
        return false;
    }
    bool blocked = false;
};

} // namespace

class ReportFloodTest : public QObject
{
    Q_OBJECT

private slots:
    void noteWording_data();
    void noteWording();
    void identicalFailuresAreCountedIntoTheOpenReport();
    void distinctFailuresNestOnlySoDeepAndTheRestAreCounted();
    void consoleKeepsReadingBehindTheReport();
    void garbageFloodLeavesTheUserInControl();
    void failuresOfOneKindFoldWhateverTheirText();
    void babblingBoardIsCutOffWhileItsReportStands();
    void closingTheConsoleEndsTheProgramWithReportsOpen_data();
    void closingTheConsoleEndsTheProgramWithReportsOpen();
};

void ReportFloodTest::noteWording_data()
{
    QTest::addColumn<int>("alike");
    QTest::addColumn<int>("others");
    QTest::addColumn<int>("sameKind");
    QTest::addColumn<QString>("note");
    QTest::newRow("none") << 0 << 0 << 0 << QString();
    QTest::newRow("one alike") << 1 << 0 << 0 << u"… e mais 1 igual"_s;
    QTest::newRow("many alike") << 37 << 0 << 0 << u"… e mais 37 iguais"_s;
    QTest::newRow("one other") << 0 << 1 << 0 << u"… e mais 1 falha diferente"_s;
    QTest::newRow("both") << 2 << 5 << 0 << u"… e mais 2 iguais\n… e mais 5 falhas diferentes"_s;
    QTest::newRow("of its kind") << 0 << 0 << 12 << u"… e mais 12 do mesmo tipo"_s;
    QTest::newRow("all three")
        << 1 << 2 << 3
        << u"… e mais 1 igual\n… e mais 3 do mesmo tipo\n… e mais 2 falhas diferentes"_s;
}

void ReportFloodTest::noteWording()
{
    QFETCH(int, alike);
    QFETCH(int, others);
    QFETCH(int, sameKind);
    QTEST(foldedNote(alike, others, sameKind), "note");
}

void ReportFloodTest::identicalFailuresAreCountedIntoTheOpenReport()
{
    NestingPresenter presenter;
    Application application(&presenter);
    constexpr int Failures = 3000;
    Feeder feeder(application, Failures, [](int i) {
        return i == 1000 ? u"other A"_s : i == 2000 ? u"other B"_s : u"same"_s;
    });
    Closer closer(presenter);
    // Held open until every failure has been taken up inside the open reports.
    closer.releaseWhen = [&] {
        return feeder.fed == Failures && presenter.depth() == 3 && closer.ticks > 50;
    };
    QVERIFY(runUntil([&] { return closer.released && presenter.depth() == 0; }, 30000));
    // One box per distinct text, the first text exactly as it was; the rest counted, none lost.
    QCOMPARE(presenter.shown.size(), 3);
    QCOMPARE(presenter.shown[0].text, u"same."_s);
    QCOMPARE(presenter.shown[0].noteAtClose, u"… e mais 2997 iguais"_s);
    QCOMPARE(presenter.shown[1].text, u"other A."_s);
    QCOMPARE(presenter.shown[1].noteAtClose, QString());
    QCOMPARE(presenter.shown[2].text, u"other B."_s);
    // Once its box is closed, the same failure opens a box of its own again.
    application.guard().run([] { throw Failure(u"same"_s); });
    QVERIFY(runUntil([&] { return presenter.shown.size() == 4 && presenter.depth() == 0; }, 5000));
    QCOMPARE(presenter.shown.last().text, u"same."_s);
    QCOMPARE(presenter.shown.last().noteAtClose, QString());
}

void ReportFloodTest::distinctFailuresNestOnlySoDeepAndTheRestAreCounted()
{
    NestingPresenter presenter;
    Application application(&presenter);
    constexpr int Failures = 3000;
    Feeder feeder(application, Failures, [](int i) { return u"failure %1"_s.arg(i); });

    Closer closer(presenter);
    // While the reports stand the event loop goes on turning inside the innermost one, which
    // counts every failure past it.
    const QString rest = foldedNote(0, Failures - DefaultErrorHandler::MaxOpenReports);
    closer.releaseWhen = [&] { return presenter.innermostNote() == rest; };
    QVERIFY(runUntil([&] { return closer.released && presenter.depth() == 0; }, 60000));
    QCOMPARE(presenter.deepest, DefaultErrorHandler::MaxOpenReports);
    QCOMPARE(presenter.shown.size(), DefaultErrorHandler::MaxOpenReports);
    for (int i = 0; i < presenter.shown.size(); ++i)
        QCOMPARE(presenter.shown[i].text, u"failure %1."_s.arg(i));
    // Every failure past the deepest box is counted in it.
    QCOMPARE(
        presenter.shown.last().noteAtClose,
        u"… e mais %1 falhas diferentes"_s.arg(Failures - DefaultErrorHandler::MaxOpenReports));
    // Later failures are reported again as usual.
    application.guard().run([] { throw Failure(u"later"_s); });
    QVERIFY(runUntil(
        [&] {
            return presenter.shown.size() == DefaultErrorHandler::MaxOpenReports + 1 &&
                   presenter.depth() == 0;
        },
        5000));
    QCOMPARE(presenter.shown.last().text, u"later."_s);
}

void ReportFloodTest::consoleKeepsReadingBehindTheReport()
{
    NestingPresenter presenter;
    Application application(&presenter);
    application.createWindows();
    ConsoleWindow &console = *application.consoleWindow();
    console.show();
    RawBoard board;
    QVERIFY(connectConsole(console, board));

    // Two megabytes without a ";": every block the console reads fails the same way. The report
    // is held open until all of it is in the log.
    const QByteArray garbage(2 * 1024 * 1024, 'g');
    qsizetype blocks = 0;
    const auto logged = [&] {
        qsizetype characters = 0;
        blocks = 0;
        for (const QString &entry :
             LogReading::joinedEntries(*control<TrafficLog>(console, u"Memo1"_s))) {
            characters += entry.size() - TrafficLog::RxPrefix.size();
            ++blocks;
        }
        return characters;
    };
    Closer closer(presenter);
    // Released once every block is logged and counted (the count follows the log by a turn of
    // the event loop: a failure is reported after its handler is done).
    closer.releaseWhen = [&] {
        return logged() == garbage.size() && presenter.depth() == 1 &&
               presenter.innermostNote() == foldedNote(int(blocks - 1), 0);
    };
    QVERIFY(board.write(garbage));
    QVERIFY(runUntil([&] { return closer.released && presenter.depth() == 0; }, 30000));
    QVERIFY(blocks > 1);
    // It all came in behind the one open report, which counted every block after the first.
    QCOMPARE(presenter.deepest, 1);
    QCOMPARE(presenter.shown.size(), 1);
    QCOMPARE(presenter.shown[0].text, u"'' is not a valid integer value."_s);
    QCOMPARE(presenter.shown[0].noteAtClose, foldedNote(int(blocks - 1), 0));
    QVERIFY(control<QPushButton>(console, u"Button2"_s)->isEnabled()); // still connected
}

void ReportFloodTest::garbageFloodLeavesTheUserInControl()
{
    // The real window, the real modal box and a real board on loopback. The board sends its
    // next garbage block once the console has taken up the last one, so each is a data event of
    // its own and a failure of its own.
    Application application; // shows real boxes
    application.createWindows();
    ConsoleWindow &console = *application.consoleWindow();
    console.show();
    QVERIFY(QTest::qWaitForWindowExposed(&console));
    RawBoard board;
    QVERIFY(connectConsole(console, board));

    constexpr int Blocks = 3000;
    const QByteArray garbage = "~#%&\xa7\xbf*;@!\r\n";
    int sent = 0;
    QString text, note;
    int appliedAt = -1;
    int presses = 0;
    bool triedBehind = false;
    std::optional<bool> closedBehind;
    QPushButton *fechar = control<QPushButton>(console, u"Button2"_s);
    QTimer driver; // a zero-timer that finds the active modal box, reads it and answers it
    QObject::connect(&driver, &QTimer::timeout, [&] {
        QMessageBox *box = openReport();
        if (sent == 0 ||
            (box && sent < Blocks && box->informativeText() == foldedNote(sent - 1, 0))) {
            board.write(garbage);
            ++sent;
            return;
        }
        if (!box || sent < Blocks ||
            (appliedAt < 0 && box->informativeText() != foldedNote(Blocks - 1, 0)))
            return;
        text = box->text();
        note = box->informativeText();
        if (appliedAt < 0) {
            // A valid reply while the box stands is still applied.
            board.write("2;1;1;\r\n");
            appliedAt = 0;
            return;
        }
        if (appliedAt == 0 && selectedItem(console, u"RadioGroup3"_s) == 1)
            appliedAt = sent;
        if (appliedAt <= 0)
            return;
        if (!triedBehind) {
            // The report holds the windows' controls back, all but "Fechar": a click through
            // the window system cuts the board off while the report stands.
            QTest::mouseClick(console.windowHandle(), Qt::LeftButton, {},
                              fechar->mapTo(&console, fechar->rect().center()));
            triedBehind = true;
            return;
        }
        if (!closedBehind)
            closedBehind =
                !fechar->isEnabled() && control<QPushButton>(console, u"Button1"_s)->isEnabled();
        QTest::keyClick(box, Qt::Key_Return);
        ++presses;
    });
    driver.start(0);
    QVERIFY(runUntil([&] { return appliedAt > 0 && !openReport(); }, 120000));
    driver.stop();
    QCOMPARE(sent, Blocks);
    QCOMPARE(text, u"'~#%&§¿*' is not a valid integer value."_s);
    QCOMPARE(note, u"… e mais 2999 iguais"_s);
    QCOMPARE(presses, 1);
    QCOMPARE(closedBehind, std::optional<bool>(true));
    QCOMPARE(selectedItem(console, u"RadioGroup3"_s), 1);
}

void ReportFloodTest::failuresOfOneKindFoldWhateverTheirText()
{
    NestingPresenter presenter;
    Application application(&presenter);
    constexpr int Failures = 500;
    // Fields that do not convert, each with a text of its own, and one failure of another kind
    // among them, which gets its own box.
    QTimer feeder;
    int fed = 0;
    QObject::connect(&feeder, &QTimer::timeout, [&] {
        if (fed == Failures)
            return feeder.stop();
        const int i = fed++;
        application.guard().run([i] {
            if (i == 250)
                throw Failure(u"other"_s);
            throw Failure(FailureText::invalidInteger(u"field %1"_s.arg(i)),
                          FailureKind::InvalidInteger);
        });
    });
    feeder.start(0);
    Closer closer(presenter);
    closer.releaseWhen = [&] {
        return fed == Failures && presenter.depth() == 2 && closer.ticks > 50;
    };
    QVERIFY(runUntil([&] { return closer.released && presenter.depth() == 0; }, 30000));
    QCOMPARE(presenter.shown.size(), 2);
    QCOMPARE(presenter.shown[0].text, u"'field 0' is not a valid integer value."_s);
    QCOMPARE(presenter.shown[0].noteAtClose, foldedNote(0, 0, Failures - 2));
    QCOMPARE(presenter.shown[1].text, u"other."_s);
}

void ReportFloodTest::babblingBoardIsCutOffWhileItsReportStands()
{
    // The real window, the real box and a board on loopback that sends a new piece of garbage
    // every millisecond and never stops of itself (only when the console has left the line, or
    // at the test's bound): every block fails with a text of its own.
    Application application; // shows real boxes
    application.createWindows();
    ConsoleWindow &console = *application.consoleWindow();
    console.show();
    QVERIFY(QTest::qWaitForWindowExposed(&console));
    RawBoard board;
    QVERIFY(connectConsole(console, board));

    constexpr int MostBlocks = 30000;
    int sent = 0;
    QTimer babble;
    QObject::connect(&babble, &QTimer::timeout, [&] {
        if (sent == MostBlocks || !board.write(u"g%1~;\r\n"_s.arg(sent).toLatin1()))
            return babble.stop();
        ++sent;
    });
    babble.start(1);

    QPushButton *fechar = control<QPushButton>(console, u"Button2"_s);
    int mostBoxes = 0;
    bool clicked = false;
    bool closedBehind = false;
    QString text, note;
    int presses = 0;
    const QDeadlineTimer giveUp(60000); // then the boxes go, so a failure cannot hang the test
    QTimer driver;
    QObject::connect(&driver, &QTimer::timeout, [&] {
        if (giveUp.hasExpired()) {
            babble.stop();
            if (QWidget *box = QApplication::activeModalWidget())
                box->close();
            return;
        }
        int boxes = 0;
        for (QWidget *w : QApplication::topLevelWidgets())
            boxes += qobject_cast<QMessageBox *>(w) && w->isVisible();
        mostBoxes = qMax(mostBoxes, boxes);
        QMessageBox *box = openReport();
        if (!box)
            return;
        if (!clicked) {
            // Let a good many failures of the kind come first.
            if (!box->informativeText().contains(u"do mesmo tipo"_s) || sent < 300)
                return;
            QTest::mouseClick(console.windowHandle(), Qt::LeftButton, {},
                              fechar->mapTo(&console, fechar->rect().center()));
            clicked = true;
            return;
        }
        if (!closedBehind) {
            closedBehind =
                !fechar->isEnabled() && control<QPushButton>(console, u"Button1"_s)->isEnabled();
            return;
        }
        text = box->text();
        note = box->informativeText();
        QTest::keyClick(box, Qt::Key_Return);
        ++presses;
    });
    driver.start(10);
    QVERIFY(runUntil([&] { return closedBehind && !openReport(); }, 70000));
    // Nothing more comes once the board is cut off.
    runUntil([] { return false; }, 300);
    driver.stop();
    babble.stop();
    QCOMPARE(openReport(), nullptr);
    QCOMPARE(mostBoxes, 1);
    QCOMPARE(presses, 1);
    QVERIFY2(
        QRegularExpression(u"^'g\\d+~' is not a valid integer value\\.$"_s).match(text).hasMatch(),
        qPrintable(text));
    const QRegularExpressionMatch counted =
        QRegularExpression(u"^… e mais (\\d+) do mesmo tipo$"_s).match(note);
    QVERIFY2(counted.hasMatch(), qPrintable(note));
    QVERIFY(counted.captured(1).toInt() > 0);
    QVERIFY(sent < MostBlocks); // the board was cut off, not let run out
}

void ReportFloodTest::closingTheConsoleEndsTheProgramWithReportsOpen_data()
{
    QTest::addColumn<bool>("bySair");
    QTest::newRow("window closed by the window system") << false;
    QTest::newRow("Arquivo, Sair") << true;
}

void ReportFloodTest::closingTheConsoleEndsTheProgramWithReportsOpen()
{
    QFETCH(bool, bySair);
    RawBoard board;
    auto application = std::make_unique<Application>(); // shows real boxes
    application->createWindows();
    ConsoleWindow &console = *application->consoleWindow();
    BlockWatch watch;
    console.installEventFilter(&watch);

    enum class Step
    {
        Connect,
        Flood,
        Close,
        Done
    };
    Step step = Step::Connect;
    // Two failures of different kinds, so two boxes stand one inside the other, and more of
    // each: the board's fields that do not convert fold into the first whatever their text.
    const QByteArrayList blocks = {"A;\r\n", "B;\r\n", "A;\r\n"};
    const QString other = u"Output buffer is full. Please check comm status."_s;
    qsizetype written = 0;
    int othersThrown = 0;
    int reportsSeen = 0;
    QTimer driver;
    QObject::connect(&driver, &QTimer::timeout, [&] {
        switch (step) {
        case Step::Connect:
            QVERIFY(connectConsole(console, board));
            step = Step::Flood;
            return;
        case Step::Flood:
            if (written < blocks.size()) {
                board.write(blocks[written++]);
                return;
            }
            if (othersThrown == 0) {
                if (openReport() &&
                    openReport()->text() == u"'A' is not a valid integer value."_s &&
                    openReport()->informativeText() == foldedNote(1, 0, 1))
                    reportsSeen = 1;
                if (reportsSeen == 1)
                    application->guard().run([&] { throw Failure(other); });
                othersThrown += reportsSeen;
                return;
            }
            if (othersThrown == 1) {
                application->guard().run([&] { throw Failure(other); });
                ++othersThrown;
                return;
            }
            if (openReport() && openReport()->text() == other &&
                openReport()->informativeText() == foldedNote(1, 0)) {
                reportsSeen = 2;
                step = Step::Close;
            }
            return;
        case Step::Close: {
            step = Step::Done;
            if (!bySair) {
                // What the close button or Alt+F4 does: the window system asks the window to close.
                QWindowSystemInterface::handleCloseEvent<
                    QWindowSystemInterface::SynchronousDelivery>(console.windowHandle());
                return;
            }
            // Through the window system's mouse, as the user clicks: "Arquivo", then "Sair".
            auto *menuBar = control<QMenuBar>(console, u"MainMenu1"_s);
            auto *fileMenu = control<QMenu>(console, u"Arquivo1"_s);
            const QPoint onFile = menuBar->actionGeometry(fileMenu->menuAction()).center();
            QTest::mouseClick(console.windowHandle(), Qt::LeftButton, {},
                              menuBar->mapTo(&console, onFile));
            QTRY_VERIFY(fileMenu->isVisible());
            QAction *sair = console.findChild<QAction *>(u"sair1"_s);
            QTest::mouseClick(fileMenu->windowHandle(), Qt::LeftButton, {},
                              fileMenu->actionGeometry(sair).center());
            return;
        }
        case Step::Done:
            return;
        }
    });
    driver.start(10);
    QTimer watchdog; // the test ends even if the program does not
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    watchdog.start(20000);
    QCOMPARE(application->run(), 0);
    driver.stop();
    watchdog.stop();
    QCOMPARE(reportsSeen, 2);
    QCOMPARE(step, Step::Done);
    QVERIFY(!watch.blocked);
    application.reset();
}

QTEST_MAIN(ReportFloodTest)
#include "tst_report_flood.moc"
