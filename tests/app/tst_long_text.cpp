// Text of any length in the windows' edits: nothing is cut at the toolkit's default limit of
// 32,767 characters, and what "Enviar" sends is the whole text the user sees.
#include "protocol/network_settings_protocol.h"
#include "tests/support/console_fixture.h"
#include "tests/support/loopback_peer.h"
#include "tests/support/settings_fixture.h"

#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>

using namespace Qt::StringLiterals;

namespace {

constexpr int Patience = 10000;
constexpr qsizetype LongSize = 100000;

// Digits and semicolons: unchanged by the settings command line's capitals, wire text as is.
QString longText()
{
    QString text;
    text.reserve(LongSize);
    for (qsizetype i = 0; text.size() < LongSize; ++i)
        text += QString::number(i % 10) + (i % 7 == 6 ? u";"_s : QString());
    return text.left(LongSize);
}

// Puts the text into the edit as a user does, by pasting; a disabled edit only ever gets text
// from a reply, which sets it whole.
void fill(QLineEdit *edit, const QString &text)
{
    if (!edit->isEnabled()) {
        edit->setText(text);
        return;
    }
    QGuiApplication::clipboard()->setText(text);
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
}

QString nameOf(const QLineEdit *edit)
{
    // The port list's own edit has no name of its own.
    return edit->objectName().isEmpty() ? edit->parentWidget()->objectName() : edit->objectName();
}

} // namespace

class LongTextTest : public QObject
{
    Q_OBJECT

private slots:
    void everyEditTakesAnyLength_data();
    void everyEditTakesAnyLength();
    void consoleSendsTheWholeCommandLine();
    void settingsNeverSendsACutText();
};

void LongTextTest::everyEditTakesAnyLength_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<int>("edits"); // how many the window has, so the check cannot pass empty
    QTest::newRow("console") << u"Form1"_s << 3;
    // The port list's text and the command line, then one field per setting.
    QTest::newRow("settings") << u"Form3"_s << 2 + int(NetworkSettingsProtocol::settings().size());
}

void LongTextTest::everyEditTakesAnyLength()
{
    QFETCH(QString, window);
    QFETCH(int, edits);
    RecordingPresenter presenter;
    Application app(&presenter);
    app.createWindows();
    QWidget *form = window == u"Form1" ? static_cast<QWidget *>(app.consoleWindow())
                                       : static_cast<QWidget *>(app.settingsWindow());
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form));

    const QList<QLineEdit *> found = form->findChildren<QLineEdit *>();
    QCOMPARE(found.size(), edits);
    const QString text = longText();
    for (QLineEdit *edit : found) {
        fill(edit, text);
        QVERIFY2(
            edit->text() == text,
            qPrintable(u"%1 holds %2 characters"_s.arg(nameOf(edit)).arg(edit->text().size())));
    }
}

void LongTextTest::consoleSendsTheWholeCommandLine()
{
    BoardPeer board;
    ConsoleFixture c;
    QVERIFY(c.connectTo(board.port()));
    QVERIFY(board.waitForClient());
    const QString text = longText();
    fill(c.field(u"Edit1"_s), text);
    QTest::mouseClick(c.button(3), Qt::LeftButton);

    const QByteArray expected = text.toLatin1() + '\r';
    QCOMPARE(board.receivedWhileServing(expected.size(), Patience), expected);
    QVERIFY(c.presenter.boxes.isEmpty());
}

void LongTextTest::settingsNeverSendsACutText()
{
    // The serial link's output queue holds 2048 bytes, so a value this long cannot go out: the
    // send fails as the link says, and no part of the value reaches the board.
    PtyBoard board(101);
    QVERIFY(board.isValid());
    SettingsFixture f;
    QVERIFY(f.show());
    f.openPort(101);
    QTRY_VERIFY_WITH_TIMEOUT(f.button("Button2")->isEnabled(), Patience);
    const QString text = longText();
    fill(f.edit("MaskEdit1"), text);
    QCOMPARE(f.edit("MaskEdit1")->text(), text);

    f.click("Button4");
    QCOMPARE(f.failures, QStringList{u"Output buffer is full. Please check comm status."_s});
    f.click("Button17");
    QTRY_COMPARE_WITH_TIMEOUT(board.received(), QByteArray("MN\r\n"), Patience);
}

QTEST_MAIN(LongTextTest)
#include "tst_long_text.moc"
