// The About dialog: its fixed texts at their places, its one button, and the keys that close it.
#include "app/about_dialog.h"
#include "widgets/bevel.h"
#include "widgets/form_fonts.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace {

// Searches all descendants by object name and gives null when none matches, so window() verifies
// the result before it reads the geometry.
QPushButton *closeButton(const AboutDialog &dialog)
{
    return dialog.findChild<QPushButton *>(u"Button1"_qs);
}

} // namespace

// Each test builds its own dialog, so nothing carries over between slots or data rows. A slot
// ending in _data fills the table for its namesake, which then runs once per row.
class AboutDialogTest : public QObject
{
    Q_OBJECT

private slots:
    void window();
    void labels_data();
    void labels();
    void onlyTheButtonTakesFocus();
    void keys_data();
    void keys();
};

void AboutDialogTest::window()
{
    AboutDialog dialog;
    QCOMPARE(dialog.windowTitle(), u"Sobre"_qs);
    QCOMPARE(dialog.size(), QSize(344, 192));
    // Equal minimum and maximum sizes are how Qt holds a window at one size, so the user cannot
    // drag it away from 344 by 192.
    QCOMPARE(dialog.minimumSize(), dialog.maximumSize());
    // One mask covers both hints, so either of them alone fails the check.
    QVERIFY(
        !(dialog.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    QVERIFY(dialog.windowFlags() & Qt::WindowCloseButtonHint);
    QCOMPARE(dialog.font(), FormFonts::tahoma()); // "Tahoma", as this desktop draws it
    // Pins the size itself: the comparison with FormFonts::tahoma() would still pass if both sides
    // changed together.
    QCOMPARE(dialog.font().pixelSize(), 11);
    QVERIFY(!dialog.windowIcon().isNull());
    const auto *bevel = dialog.findChild<Bevel *>(u"Bevel2"_qs);
    QVERIFY(bevel);
    // The bevel covers y 143 to 152, and the button below it starts at 159, leaving a gap of six
    // pixels.
    QCOMPARE(bevel->geometry(), QRect(9, 143, 327, 10));
    QCOMPARE(bevel->edge(), Bevel::Edge::Bottom);
    QVERIFY(closeButton(dialog));
    QCOMPARE(closeButton(dialog)->geometry(), QRect(136, 159, 75, 25));
    QCOMPARE(closeButton(dialog)->text(), u"&Fechar"_qs);
}

void AboutDialogTest::labels_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QString>("text");
    // The rows run down the dialog rather than by number: Label7, at y 44, comes between Label2
    // and Label3.
    QTest::newRow("Label1") << u"Label1"_qs << QRect(8, 16, 325, 16)
                            << u"Arquivo programa destinado a configuração e testes"_qs;
    QTest::newRow("Label2") << u"Label2"_qs << QRect(11, 30, 325, 13)
                            << u"da Placa Eletrônica 4 Saídas à Relés"_qs;
    QTest::newRow("Label7") << u"Label7"_qs << QRect(11, 44, 325, 13)
                            << u"disposta com Interface Ethernet TCP/IP"_qs;
    QTest::newRow("Label3") << u"Label3"_qs << QRect(8, 72, 325, 13) << u"Versão 1.0.0.0"_qs;
    QTest::newRow("Label4") << u"Label4"_qs << QRect(8, 91, 325, 13)
                            << u"Copyright © 2026 Velmora"_qs;
    QTest::newRow("Label5") << u"Label5"_qs << QRect(11, 105, 325, 13)
                            << u"Viraved Ovezadorovur u Revuzovo"_qs;
    QTest::newRow("Label6") << u"Label6"_qs << QRect(11, 119, 325, 13) << u"www.velmora.example"_qs;
}

void AboutDialogTest::labels()
{
    QFETCH(QString, name);
    QFETCH(QRect, geometry);
    QFETCH(QString, text);
    AboutDialog dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto *label = dialog.findChild<QLabel *>(name);
    QVERIFY(label);
    QCOMPARE(label->geometry(), geometry); // a fixed size that does not follow the text
    QCOMPARE(label->text(), text);
    // Tests the horizontal bit alone; the vertical alignment is left open.
    QVERIFY(label->alignment() & Qt::AlignHCenter);
    // Qt's default, AutoText, would guess from the content whether to read it as markup.
    QCOMPARE(label->textFormat(), Qt::PlainText);
}

void AboutDialogTest::onlyTheButtonTakesFocus()
{
    AboutDialog dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QList<QWidget *> focusable;
    for (QWidget *child : dialog.findChildren<QWidget *>()) {
        if (child->focusPolicy() != Qt::NoFocus)
            focusable << child;
    }
    // Comparing whole lists catches an extra focusable child as well as a missing button.
    QCOMPARE(focusable, QList<QWidget *>{closeButton(dialog)});
    // The focus may settle only after the window is exposed, so this retries instead of looking
    // once.
    QTRY_COMPARE(dialog.focusWidget(), closeButton(dialog));
}

void AboutDialogTest::keys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("closes");
    QTest::newRow("Enter") << int(Qt::Key_Return) << int(Qt::NoModifier) << true;
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << true;
    QTest::newRow("Space") << int(Qt::Key_Space) << int(Qt::NoModifier) << true;
    // The mnemonic of "&Fechar" is expected to work without Alt too, as the next row checks it
    // with Alt.
    QTest::newRow("F") << int(Qt::Key_F) << int(Qt::NoModifier) << true;
    QTest::newRow("Alt+F") << int(Qt::Key_F) << int(Qt::AltModifier) << true;
    // QDialog by itself rejects on Escape; this dialog is expected to stay open.
    QTest::newRow("Esc") << int(Qt::Key_Escape) << int(Qt::NoModifier) << false;
    QTest::newRow("another letter") << int(Qt::Key_X) << int(Qt::NoModifier) << false;
}

void AboutDialogTest::keys()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(bool, closes);
    AboutDialog dialog;
    // Twice: the second showing is the same dialog with the same behaviour.
    for (int showing = 0; showing < 2; ++showing) {
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QTRY_COMPARE(dialog.focusWidget(), closeButton(dialog));
        // The key goes to the button; one that the button ignores travels on to the dialog.
        QTest::keyClick(closeButton(dialog), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        if (closes) {
            QTRY_VERIFY(!dialog.isVisible());
            // Accepted tells the button's way out from a rejected or merely closed dialog.
            QCOMPARE(dialog.result(), int(QDialog::Accepted));
        } else {
            // Nothing happening cannot be waited for, so a late close gets 50 ms to show itself.
            // The click afterwards hides the dialog, so the second showing starts as the first
            // did.
            QTest::qWait(50);
            QVERIFY(dialog.isVisible());
            closeButton(dialog)->click();
            QVERIFY(!dialog.isVisible());
        }
        QCOMPARE(dialog.findChild<QLabel *>(u"Label3"_qs)->text(), u"Versão 1.0.0.0"_qs);
    }
}

QTEST_MAIN(AboutDialogTest)
#include "tst_about_dialog.moc"
