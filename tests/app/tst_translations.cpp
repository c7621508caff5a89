// Qt's own texts in Brazilian Portuguese, loaded as the program loads them: the edits' and the
// log's context menus, the message boxes' standard buttons, and the folders the catalogue is
// taken from, beside the executable first.
#include "app/translations.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>

// Installs Qt's Portuguese catalogue once for the whole process, then checks the texts that real
// widgets build from it and, separately, how the catalogue is searched for. The context menu and
// message box tests depend on the translators that initTestCase() leaves installed, since Qt looks
// the texts up as it creates the menus and buttons. The search test works on its own QTranslator
// and temporary folders, filled with copies of the system's catalogue, so it does not touch what
// is installed.
class TranslationsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void contextMenu_data();
    void contextMenu();
    void standardButtons_data();
    void standardButtons();
    void folders();
    void firstFolderHoldingItWins_data();
    void firstFolderHoldingItWins();
};

namespace {

// The entries of a menu as the user reads them: without separators and shortcut columns.
QStringList entries(const QMenu &menu)
{
    QStringList texts;
    for (const QAction *action : menu.actions()) {
        // Qt puts a shortcut after a tab in the action's text, so "&Copiar" followed by a tab and
        // "Ctrl+C" is cut to "&Copiar". The mnemonic's ampersand is kept and compared, and
        // disabled entries are listed too.
        if (!action->isSeparator())
            texts << action->text().section(u'\t', 0, 0);
    }
    return texts;
}

QString systemCatalogue()
{
    return QDir(QLibraryInfo::path(QLibraryInfo::TranslationsPath)).filePath(qtTranslationFile());
}

} // namespace

void TranslationsTest::initTestCase()
{
    // The system's copy is required even where another folder could serve the program, because
    // firstFolderHoldingItWins() copies it. A failure in initTestCase() makes Qt Test skip all the
    // tests, so this message is the one seen.
    QVERIFY2(QFile::exists(systemCatalogue()),
             qPrintable(systemCatalogue() + u" is missing (package qt6-translations-l10n)"_qs));
    QVERIFY(installQtTranslations(*qApp));
}

void TranslationsTest::contextMenu_data()
{
    // Selects the widget in contextMenu(): "edit" means the line edit, any other value the log.
    QTest::addColumn<QString>("widget");
    QTest::addColumn<QStringList>("expected");
    // As Debian's catalogue words them; the two classes differ in the mnemonic of "Paste".
    QTest::newRow("edit") << u"edit"_qs
                          << QStringList{u"&Desfazer"_qs,      u"&Refazer"_qs, u"Recor&tar"_qs,
                                         u"&Copiar"_qs,        u"C&olar"_qs,   u"Excluir"_qs,
                                         u"Selecionar tudo"_qs};
    QTest::newRow("log") << u"log"_qs
                         << QStringList{u"&Desfazer"_qs,      u"&Refazer"_qs, u"Recor&tar"_qs,
                                        u"&Copiar"_qs,        u"Co&lar"_qs,   u"Excluir"_qs,
                                        u"Selecionar tudo"_qs};
}

void TranslationsTest::contextMenu()
{
    QFETCH(QString, widget);
    QFETCH(QStringList, expected);
    QLineEdit edit(u"text"_qs);
    QPlainTextEdit log(u"text"_qs);
    // Each widget owns the menu it makes.
    const QMenu *menu =
        widget == u"edit"_qs ? edit.createStandardContextMenu() : log.createStandardContextMenu();
    QCOMPARE(entries(*menu), expected);
}

void TranslationsTest::standardButtons_data()
{
    QTest::addColumn<QMessageBox::StandardButton>("button");
    QTest::addColumn<QString>("expected");
    // Tags stay in English; the expected texts include the mnemonic where the catalogue has one,
    // as in "&Sim", and none where it has not, as in "Fechar".
    QTest::newRow("OK") << QMessageBox::Ok << u"OK"_qs;
    QTest::newRow("Cancel") << QMessageBox::Cancel << u"Cancelar"_qs;
    QTest::newRow("Yes") << QMessageBox::Yes << u"&Sim"_qs;
    QTest::newRow("No") << QMessageBox::No << u"&Não"_qs;
    QTest::newRow("Close") << QMessageBox::Close << u"Fechar"_qs;
    QTest::newRow("Save") << QMessageBox::Save << u"Salvar"_qs;
}

void TranslationsTest::standardButtons()
{
    QFETCH(QMessageBox::StandardButton, button);
    QFETCH(QString, expected);
    // The box is never shown: its buttons and their texts exist once it is constructed.
    QMessageBox box(QMessageBox::Critical, u"VelmoraBoardTool"_qs, u"text"_qs, button);
    // button() returns null for a button the box does not have, so this guards the next line.
    QVERIFY(box.button(button));
    QCOMPARE(box.button(button)->text(), expected);
}

void TranslationsTest::folders()
{
    // Comparing the whole list pins the order too, which decides the winner when both folders hold
    // a catalogue.
    QCOMPARE(qtTranslationFolders(),
             (QStringList{QCoreApplication::applicationDirPath() + u"/translations"_qs,
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)}));
}

void TranslationsTest::firstFolderHoldingItWins_data()
{
    // Entry i tells whether folder i gets a catalogue of the right name: {false, true} leaves only
    // folder 1 able to serve, so 1 is expected.
    QTest::addColumn<QList<bool>>("holding");
    QTest::addColumn<int>("expected"); // the folder it is loaded from; -1: none
    QTest::newRow("beside the executable and the system's") << QList<bool>{true, true} << 0;
    QTest::newRow("only the system's") << QList<bool>{false, true} << 1;
    QTest::newRow("only beside the executable") << QList<bool>{true, false} << 0;
    QTest::newRow("neither") << QList<bool>{false, false} << -1;
}

void TranslationsTest::firstFolderHoldingItWins()
{
    QFETCH(QList<bool>, holding);
    QFETCH(int, expected);
    QTemporaryDir root;
    QVERIFY(root.isValid());
    QStringList folders;
    for (qsizetype i = 0; i < holding.size(); ++i) {
        const QString folder = root.filePath(QString::number(i));
        QVERIFY(QDir().mkpath(folder));
        // A catalogue of another name must not stand in for it.
        QVERIFY(QFile::copy(systemCatalogue(), QDir(folder).filePath(u"qtbase_pt.qm"_qs)));
        // QTranslator can fall back to shorter file names when the one asked for is missing. In
        // the "neither" row the folders hold only qtbase_pt.qm, so such a fallback would show as a
        // load that succeeds.
        if (holding[i])
            QVERIFY(QFile::copy(systemCatalogue(), QDir(folder).filePath(qtTranslationFile())));
        folders << folder;
    }
    QTranslator translator;
    QCOMPARE(loadQtTranslation(translator, folders), expected >= 0);
    // Must return here: -1 is no valid index into folders below.
    if (expected < 0) {
        QVERIFY(translator.isEmpty());
        return;
    }
    // The copies have the same content, so only the path tells which folder was used.
    QCOMPARE(translator.filePath(), QDir(folders[expected]).filePath(qtTranslationFile()));
    // Asks this translator directly, by context and source text, so the installed ones cannot
    // supply the answer.
    QCOMPARE(translator.translate("QLineEdit", "&Copy"), u"&Copiar"_qs);
}

QTEST_MAIN(TranslationsTest)
#include "tst_translations.moc"
