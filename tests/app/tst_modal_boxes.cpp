// The program's modal boxes through the real windows, worked as the user works them: through the
// window system's mouse and keyboard. The error box holds every window of the program; a standing
// failure report holds them too, but for the way out of the program ("Arquivo" and its "Sair")
// and each window's "Fechar", which cuts a misbehaving link off.
#include "app/about_dialog.h"
#include "app/application.h"
#include "app/default_error_handler.h"
#include "app/report_text.h"
#include "console/console_window.h"
#include "log/traffic_log.h"
#include "settings/settings_window.h"
#include "tests/support/console_connect.h"
#include "tests/support/log_reading.h"
#include "tests/support/loop_wait.h"
#include "tests/support/pty_board.h"
#include "tests/support/raw_board.h"

#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

// The search goes through all descendants, and a missing name ends the run through qFatal. Callers
// therefore use the result without a null check.
template <typename Widget> Widget *control(const QWidget &window, const QString &name)
{
    auto *found = window.findChild<Widget *>(name);
    if (!found)
        qFatal("no control named %s", qPrintable(name));
    return found;
}

// Null when no modal widget is up, and also when the one that is up is no message box, so a step
// can poll this until its box stands.
QMessageBox *openBox()
{
    return qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
}

// A click as the window system delivers it: to the window, at the control's place in it.
void clickThroughWindow(QWidget *target)
{
    // The click goes to the QWindow because Qt applies modality where a window receives its input.
    // A click handed straight to the widget would get past the box and prove nothing. The window
    // must have been shown before, or it has no handle.
    QWidget *window = target->window();
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {},
                      target->mapTo(window, target->rect().center()));
}

// An entry of a menu bar is an action and no widget, so its place comes from the bar's
// actionGeometry and is then mapped into the console's coordinates.
void clickMenuBarEntry(ConsoleWindow &console, QAction *entry)
{
    auto *bar = control<QMenuBar>(console, u"MainMenu1"_s);
    QTest::mouseClick(console.windowHandle(), Qt::LeftButton, {},
                      bar->mapTo(&console, bar->actionGeometry(entry).center()));
}

// Steps run one a turn of a 10 ms timer, inside whatever nested loop a box runs; each step says
// whether it is done, and the next one follows. A script that gets stuck closes the boxes after
// a while, so the test fails instead of waiting on a box for ever.
class Script
{
public:
    // Steps capture the test's locals by reference, so those locals are declared before the Script
    // and outlive it.
    void add(std::function<bool()> step) { steps_.push_back(std::move(step)); }
    // Call this before the action that brings the box up: the steps then run whether that action
    // returns at once or stays in a loop of its own. The 20 s count from here. Once they are over
    // no further step runs, so finished() stays false for a stuck script, and each tick closes the
    // modal widget it finds.
    void start()
    {
        deadline_.setRemainingTime(20000);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            if (deadline_.hasExpired()) {
                if (QWidget *box = QApplication::activeModalWidget())
                    box->close();
                return;
            }
            // A step that returns false is run again from its top on the next tick, so whatever it
            // does before returning false is repeated. The bounds check comes first because the
            // timer goes on ticking after the last step.
            if (next_ < steps_.size() && steps_[next_]())
                ++next_;
        });
        timer_.start(10);
    }
    // Says only that the last step has returned true. The box may still be closing then, which is
    // why the tests wait for !openBox() as well.
    bool finished() const { return next_ == steps_.size(); }

private:
    std::vector<std::function<bool()>> steps_;
    // Index of the step to run next; equal to the number of steps once all are done.
    std::size_t next_ = 0;
    QTimer timer_;
    QDeadlineTimer deadline_;
};

// False if the window does not become active within Qt's default wait. Callers check it, since
// typing into an inactive window would make the later checks meaningless.
bool activate(QWidget &window)
{
    window.show();
    window.raise();
    window.activateWindow();
    return QTest::qWaitForWindowActive(&window);
}

// The keys go to the window, which passes them to its focus widget, so the caller sets the focus
// first. Only Latin-1 text works: toLatin1() gives 0 for any other character. A Return ends the
// text.
void typeThroughWindow(QWidget &window, const QString &text)
{
    for (QChar c : text)
        QTest::keyClick(window.windowHandle(), c.toLatin1());
    QTest::keyClick(window.windowHandle(), Qt::Key_Return);
}

} // namespace

// Each test builds its own Application, queues a Script, sets off the failure and waits until the
// script is through and the box gone. Steps return bool, so the QVERIFY and QCOMPARE macros, which
// leave the function with a plain return, cannot stand in them. Steps note what they see in locals
// instead, and the checks follow after the wait.
class ModalBoxesTest : public QObject
{
    Q_OBJECT

private slots:
    void errorBoxHoldsEveryWindowOfTheProgram();
    void menusAreDeadWhileAReportStandsButTheWayOut();
    void fecharActsInBothWindowsWhileAReportStands();
    void firstEnterAfterFecharClosesTheReport_data();
    void firstEnterAfterFecharClosesTheReport();
    void boardsFieldShownWithinTheScreen_data();
    void boardsFieldShownWithinTheScreen();
    void foldedNoteStaysOnOneLine();
};

// Provokes the error box from the settings window, then tries both windows behind it: a typed
// command in the console and a second click on the button that failed. The same typing is repeated
// at the end without a box, which shows that it was the box that held it back.
void ModalBoxesTest::errorBoxHoldsEveryWindowOfTheProgram()
{
    Application application; // shows real boxes
    application.createWindows();
    ConsoleWindow &console = *application.consoleWindow();
    SettingsWindow &settings = *application.settingsWindow();
    QVERIFY(activate(console));
    auto *commandLine = control<QLineEdit>(console, u"Edit1"_s);
    commandLine->setFocus();
    auto *log = control<TrafficLog>(console, u"Memo1"_s);
    QVERIFY(activate(settings));
    // A COM name mapped to no device: the open fails and the error box stands.
    control<QComboBox>(settings, u"ComboBox1"_s)->setCurrentIndex(199);

    int boxesStanding = 0;
    Qt::WindowModality modality = Qt::NonModal;
    Script script;
    script.add([&] {
        QMessageBox *box = openBox();
        if (!box || box->text() != u"Não foi possível abrir a porta serial."_s)
            return false;
        // Noted while the box stands; after the wait there is no box left to ask.
        modality = box->windowModality();
        // The user turns to the console and types a command behind the box.
        typeThroughWindow(console, u"w"_s);
        QTest::mouseClick(
            settings.windowHandle(), Qt::LeftButton, {},
            control<QPushButton>(settings, u"Button1"_s)->mapTo(&settings, QPoint(10, 10)));
        return true;
    });
    // Counting waits for a step of its own, so that a second box opened by the click above has had
    // a turn of the event loop to appear.
    script.add([&] {
        for (QWidget *w : QApplication::topLevelWidgets())
            boxesStanding += qobject_cast<QMessageBox *>(w) && w->isVisible();
        QTest::keyClick(openBox(), Qt::Key_Return);
        return true;
    });
    script.start();
    // The script is already running here, because this click may not return before the box is
    // closed.
    clickThroughWindow(control<QPushButton>(settings, u"Button1"_s));
    QVERIFY(runUntil([&] { return script.finished() && !openBox(); }, 20000));

    QCOMPARE(modality, Qt::ApplicationModal);
    QCOMPARE(boxesStanding, 1); // the second click on "Abrir" opened no second box
    QCOMPARE(commandLine->text(), QString());
    QVERIFY(!LogReading::joinedEntries(*log).join(u'\n').contains(u"[Tx] w"_s));

    // Once the box is gone the same typing reaches the console.
    QVERIFY(activate(console));
    commandLine->setFocus();
    typeThroughWindow(console, u"w"_s);
    QTRY_COMPARE(commandLine->text(), u"w"_s);
}

// Tries each menu entry in one step and looks at the result in the next, which gives a menu or
// window time to show. Only the file menu is expected to open; the flags for the others must still
// be false at the end.
void ModalBoxesTest::menusAreDeadWhileAReportStandsButTheWayOut()
{
    Application application;
    application.createWindows();
    ConsoleWindow &console = *application.consoleWindow();
    SettingsWindow &settings = *application.settingsWindow();
    QVERIFY(activate(console));
    auto *help = control<QMenu>(console, u"Ajuda1"_s);
    auto *file = control<QMenu>(console, u"Arquivo1"_s);
    QAction *settingsEntry = console.findChild<QAction *>(u"Configurao1"_s);
    QVERIFY(settingsEntry);

    bool helpOpened = false, settingsShown = false, aboutShown = false, fileOpened = false;
    bool walkedToHelp = false;
    const QString text = u"a failure"_s;
    Script script;
    // The report closes the failure's text with a full stop: "a failure" is shown as "a failure."
    script.add([&] { return openBox() && openBox()->text() == text + u'.'; });
    script.add([&] {
        clickMenuBarEntry(console, help->menuAction());
        return true;
    });
    script.add([&] {
        helpOpened = help->isVisible();
        clickMenuBarEntry(console, settingsEntry);
        return true;
    });
    script.add([&] {
        settingsShown = settings.isVisible();
        // The way out opens...
        clickMenuBarEntry(console, file->menuAction());
        return true;
    });
    // Opening the popup can take several ticks, and its window gets the arrow keys, so this step
    // repeats until the menu is visible. If it never is, the deadline ends the script and the wait
    // fails.
    script.add([&] {
        if (!file->isVisible())
            return false;
        fileOpened = true;
        // ... but does not lead on to the other menus.
        QTest::keyClick(file->windowHandle(), Qt::Key_Right);
        QTest::keyClick(file->windowHandle(), Qt::Key_Left);
        return true;
    });
    // Escape is sent again on each tick until the menu has closed. Only then does the next step
    // send Return, so that the key is meant for the box and not for an entry of the menu. The
    // about dialog may not exist yet, hence the null test before isVisible().
    script.add([&] {
        walkedToHelp = help->isVisible();
        aboutShown = application.aboutDialog() && application.aboutDialog()->isVisible();
        QTest::keyClick(file->windowHandle(), Qt::Key_Escape);
        return !file->isVisible();
    });
    script.add([&] {
        QTest::keyClick(openBox(), Qt::Key_Return);
        return true;
    });
    script.start();
    application.guard().run([&] { throw Failure(text); });
    QVERIFY(runUntil([&] { return script.finished() && !openBox(); }, 20000));

    QVERIFY(!helpOpened);
    QVERIFY(!settingsShown);
    QVERIFY(fileOpened);
    QVERIFY(!walkedToHelp);
    QVERIFY(!aboutShown);

    // With the report gone the menus work again.
    clickMenuBarEntry(console, settingsEntry);
    QTRY_VERIFY(settings.isVisible());
}

// Opens a link in each window first, then raises a report and clicks both close buttons behind it.
// A closed link shows in the buttons: "Button1" enabled again and "Button2" disabled.
void ModalBoxesTest::fecharActsInBothWindowsWhileAReportStands()
{
    Application application;
    application.createWindows();
    ConsoleWindow &console = *application.consoleWindow();
    SettingsWindow &settings = *application.settingsWindow();
    QVERIFY(activate(console));

    RawBoard board;
    QVERIFY(connectConsole(console, board));
    auto *consoleClose = control<QPushButton>(console, u"Button2"_s);

    PtyBoard serialBoard(120);
    QVERIFY(serialBoard.isValid());
    QVERIFY(activate(settings));
    // The list counts from zero, so index 119 is the port that PtyBoard(120) stands for.
    control<QComboBox>(settings, u"ComboBox1"_s)->setCurrentIndex(119);
    QTest::mouseClick(control<QPushButton>(settings, u"Button1"_s), Qt::LeftButton);
    auto *settingsClose = control<QPushButton>(settings, u"Button2"_s);
    QVERIFY(settingsClose->isEnabled());

    bool consoleClosed = false, settingsClosed = false;
    QByteArray sentBehind;
    Script script;
    script.add([&] { return openBox() != nullptr; });
    // The order matters: "Button16" is clicked while the serial link is still open. After the
    // close an empty sentBehind would say nothing about whether the click was held back.
    script.add([&] {
        // Any other control stays held back: "Versão do Firmware" sends nothing.
        clickThroughWindow(control<QPushButton>(settings, u"Button16"_s));
        clickThroughWindow(consoleClose);
        clickThroughWindow(settingsClose);
        return true;
    });
    script.add([&] {
        consoleClosed =
            control<QPushButton>(console, u"Button1"_s)->isEnabled() && !consoleClose->isEnabled();
        settingsClosed = control<QPushButton>(settings, u"Button1"_s)->isEnabled() &&
                         !settingsClose->isEnabled();
        sentBehind = serialBoard.received();
        // If the box has gone, this step never succeeds and the test fails at the wait.
        return openBox() != nullptr; // it stood all the while
    });
    script.add([&] {
        QTest::keyClick(openBox(), Qt::Key_Return);
        return true;
    });
    script.start();
    application.guard().run([] { throw Failure(u"a failure"_s); });
    QVERIFY(runUntil([&] { return script.finished() && !openBox(); }, 20000));

    QVERIFY(consoleClosed);
    QVERIFY(settingsClosed);
    QCOMPARE(sentBehind, QByteArray());
}

void ModalBoxesTest::firstEnterAfterFecharClosesTheReport_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<int>("key");
    QTest::newRow("console, Enter") << u"console"_s << int(Qt::Key_Return);
    QTest::newRow("console, keypad Enter") << u"console"_s << int(Qt::Key_Enter);
    QTest::newRow("settings, Enter") << u"settings"_s << int(Qt::Key_Return);
}

void ModalBoxesTest::firstEnterAfterFecharClosesTheReport()
{
    QFETCH(QString, window);
    QFETCH(int, key);
    Application application;
    application.createWindows();
    ConsoleWindow &console = *application.consoleWindow();
    SettingsWindow &settings = *application.settingsWindow();
    QVERIFY(activate(console));
    RawBoard board;
    PtyBoard serialBoard(121);
    QWidget *form = &console;
    if (window == u"console") {
        control<QLineEdit>(console, u"MaskEdit1"_s)->setText(u"127.0.0.1"_s);
        control<QLineEdit>(console, u"MaskEdit2"_s)->setText(QString::number(board.port()));
        QTest::mouseClick(control<QPushButton>(console, u"Button1"_s), Qt::LeftButton);
        QVERIFY(board.accept());
    } else {
        QVERIFY(serialBoard.isValid());
        QVERIFY(activate(settings));
        control<QComboBox>(settings, u"ComboBox1"_s)->setCurrentIndex(120);
        QTest::mouseClick(control<QPushButton>(settings, u"Button1"_s), Qt::LeftButton);
        form = &settings;
    }
    auto *closeButton = control<QPushButton>(*form, u"Button2"_s);
    QVERIFY(runUntil([&] { return closeButton->isEnabled(); }, 5000));

    // Both flags start at the value that fails the test, so a script that never reaches its steps
    // cannot pass for a success.
    bool closedByFechar = false;
    bool stoodAfterEnter = true;
    Script script;
    script.add([&] { return openBox() != nullptr; });
    script.add([&] {
        clickThroughWindow(closeButton);
        return true;
    });
    script.add([&] {
        closedByFechar = !closeButton->isEnabled();
        // The key goes to the window whose button was just clicked, not to the box, as it would
        // for a user who presses Enter right after the click. The keypad's Enter carries the
        // keypad modifier, as a real one does.
        QTest::keyClick(form->windowHandle(), Qt::Key(key),
                        key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        return true;
    });
    // The box is gone with that one key; a script step that still finds it closes it.
    script.add([&] {
        stoodAfterEnter = openBox() != nullptr;
        return true;
    });
    script.start();
    application.guard().run([] { throw Failure(u"a failure"_s); });
    QVERIFY(runUntil([&] { return script.finished() && !openBox(); }, 20000));

    QVERIFY(closedByFechar);
    QVERIFY(!stoodAfterEnter);
}

void ModalBoxesTest::boardsFieldShownWithinTheScreen_data()
{
    QTest::addColumn<QByteArray>("field");
    QTest::addColumn<QString>("shownPart");
    // The literal is split after \x07 because a hex escape takes all hex digits that follow it,
    // and the C would become part of the number. Each control byte is expected by its name in
    // angle brackets, 0x07 as <BEL>.
    QTest::newRow("control bytes")
        << QByteArray("A\x1b[31mRED\x1b[0m B\x07"
                      "C\x01")
        << u"'A<ESC>[31mRED<ESC>[0m B<BEL>C<SOH>' is not a valid integer value."_s;
    QByteArray lines;
    for (int i = 1; i <= 300; ++i)
        lines += "linha " + QByteArray::number(i) + "\r\n";
    QTest::newRow("a 300-line field") << lines << u"linhas)"_s;
    // Short enough to come in one read, so that one reply carries it all.
    QTest::newRow("a long line") << QByteArray(4000, 'x') << u"(4.000 caracteres)"_s;
    // The bytes e7 and e3 are ç and ã in Latin-1. The CR LF is expected as a single line feed,
    // with the following line indented by five spaces.
    QTest::newRow("a board's own message")
        << QByteArray("1\r\nA placa precisa de atualiza\xe7\xe3o: ligue para 0800 000 0000")
        << u"'1\n     A placa precisa de atualização: ligue para 0800 000 0000' is not a valid integer value."_s;
}

// Sends a reply whose relay value is no number and measures the box that reports it. Text and
// geometry are read in one step before the Return, since they are gone with the box.
void ModalBoxesTest::boardsFieldShownWithinTheScreen()
{
    QFETCH(QByteArray, field);
    QFETCH(QString, shownPart);
    Application application;
    application.createWindows();
    ConsoleWindow &console = *application.consoleWindow();
    QVERIFY(activate(console));
    RawBoard board;
    QVERIFY(connectConsole(console, board));

    QString text;
    QRect frame, okButton, screen;
    Script script;
    script.add([&] {
        QMessageBox *box = openBox();
        if (!box || !box->isVisible())
            return false;
        text = box->text();
        frame = box->frameGeometry();
        QAbstractButton *ok = box->button(QMessageBox::Ok);
        // Mapped to global coordinates so that it can be compared with the screen's available
        // area.
        okButton = QRect(ok->mapToGlobal(QPoint(0, 0)), ok->size());
        screen = box->screen()->availableGeometry();
        QTest::keyClick(box, Qt::Key_Return);
        return true;
    });
    script.start();
    // The value of relay 1 in a reply: what does not convert is reported.
    QVERIFY(board.write("2;1;" + field + ";"));
    QVERIFY(runUntil([&] { return script.finished() && !openBox(); }, 20000));

    qInfo("a box of %dx%d px on a screen %d px high", frame.width(), frame.height(),
          screen.height());
    QVERIFY2(text.contains(shownPart), qPrintable(text));
    for (QChar c : text)
        QVERIFY2(c == u'\n' || c.unicode() >= 0x20, qPrintable(text));
    // This counts line feeds, and n of them make n + 1 lines, so the limit allows MaxLines + 2
    // lines in all.
    QVERIFY2(text.count(u'\n') <= ReportText::MaxLines + 1, qPrintable(text));
    QVERIFY2(frame.height() <= screen.height(),
             qPrintable(u"%1 px on a %2 px screen"_s.arg(frame.height()).arg(screen.height())));
    QVERIFY2(screen.contains(okButton),
             qPrintable(u"OK at %1,%2"_s.arg(okButton.x()).arg(okButton.y())));
}

// Raises one failure to open the box and 103 more while it stands, then measures the label that
// holds the note about them. The note must fit the label's width in one piece, and the label must
// be as high as its text needs at that width.
void ModalBoxesTest::foldedNoteStaysOnOneLine()
{
    Application application;
    application.createWindows();
    QVERIFY(activate(*application.consoleWindow()));
    constexpr int Folded = 103;
    const QString note = foldedNote(0, 0, Folded);
    int height = 0;
    int heightNeeded = 0;
    int room = 0;
    int needed = 0;
    Script script;
    script.add([&] {
        if (!openBox())
            return false;
        // The texts run from "1x" to "103x", so no two of these failures read the same.
        for (int i = 1; i <= Folded; ++i)
            application.guard().run([i] {
                throw Failure(FailureText::invalidInteger(QString::number(i) + u'x'),
                              FailureKind::InvalidInteger);
            });
        return true;
    });
    script.add([&] {
        QMessageBox *box = openBox();
        // Measures only once the note has its final wording; an earlier count could have fewer
        // digits and be narrower.
        if (box->informativeText() != note)
            return false;
        // The object name is the one QMessageBox gives its own label for the informative text;
        // there is no public accessor for it.
        auto *label = box->findChild<QLabel *>(u"qt_msgbox_informativelabel"_s);
        height = label->height();
        heightNeeded = label->heightForWidth(label->width());
        room = label->contentsRect().width();
        needed = label->fontMetrics().horizontalAdvance(note);
        QTest::keyClick(box, Qt::Key_Return);
        return true;
    });
    script.start();
    // The narrowest box: its text is the shortest a reply field's failure has.
    application.guard().run(
        [] { throw Failure(FailureText::invalidInteger(QString()), FailureKind::InvalidInteger); });
    QVERIFY(runUntil([&] { return script.finished() && !openBox(); }, 20000));
    // The line whole, and nothing of the note cut off below.
    QVERIFY2(room >= needed, qPrintable(u"%1 px for a note of %2 px"_s.arg(room).arg(needed)));
    QVERIFY2(height >= heightNeeded, qPrintable(u"%1 px of %2"_s.arg(height).arg(heightNeeded)));
}

// Creates the QApplication that the widgets need before the test object is made. The .moc below is
// included because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(ModalBoxesTest)
#include "tst_modal_boxes.moc"
