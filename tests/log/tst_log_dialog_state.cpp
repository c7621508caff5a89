// "Salvar registro..." through the real file dialog leaves no settings behind: Qt's dialog keeps
// its last folder and history in the user's shared QtProject settings, and the program keeps
// none. What another program had there stays as it was. (CTest gives the test its own
// XDG_CONFIG_HOME; on Windows the same settings are HKCU\Software\QtProject.)
#include "log/traffic_log.h"
#include "tests/support/recording_presenter.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

using namespace Qt::StringLiterals;

namespace {

// Whether HKCU\Software\QtProject is there (no such key elsewhere).
bool qtProjectKeyExists()
{
#ifdef Q_OS_WIN
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\QtProject", 0, KEY_READ, &key) !=
        ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
#else
    return false;
#endif
}

QVariantMap everything()
{
    QSettings settings(QSettings::UserScope, u"QtProject"_s);
    QVariantMap all;
    for (const QString &key : settings.allKeys())
        all.insert(key, settings.value(key));
    return all;
}

} // namespace

class LogDialogStateTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void theDialogLeavesNoState_data();
    void theDialogLeavesNoState();
};

void LogDialogStateTest::init()
{
    QSettings settings(QSettings::UserScope, u"QtProject"_s);
    settings.clear();
    settings.sync();
    if (settings.format() == QSettings::NativeFormat && QFileInfo(settings.fileName()).isFile())
        QFile::remove(settings.fileName());
#ifdef Q_OS_WIN
    // Cleared, the registry keeps the key the settings made: the test takes it away, so it leaves
    // nothing of Qt's in the registry either.
    RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\QtProject");
    RegDeleteKeyW(HKEY_CURRENT_USER, L"Software\\QtProject");
#endif
}

void LogDialogStateTest::cleanup()
{
    init();
}

void LogDialogStateTest::theDialogLeavesNoState_data()
{
    QTest::addColumn<bool>("accept");
    QTest::addColumn<bool>("othersState");
    QTest::newRow("saved, nothing there before") << true << false;
    QTest::newRow("cancelled, nothing there before") << false << false;
    QTest::newRow("saved, another program's state kept") << true << true;
}

void LogDialogStateTest::theDialogLeavesNoState()
{
    QFETCH(bool, accept);
    QFETCH(bool, othersState);
    QTemporaryDir folder;
    const QString settingsFile = QSettings(QSettings::UserScope, u"QtProject"_s).fileName();
    if (othersState) {
        QSettings settings(QSettings::UserScope, u"QtProject"_s);
        settings.setValue(u"FileDialog/lastVisited"_s, u"file:///elsewhere"_s);
        settings.setValue(u"FileDialog/viewMode"_s, u"Detail"_s);
        settings.setValue(u"Other/kept"_s, 7);
    }
    const QVariantMap before = everything();
    const bool fileBefore = QFileInfo::exists(settingsFile);
    const bool keyBefore = qtProjectKeyExists();

    RecordingPresenter presenter;
    TrafficLog log;
    log.setPresenter(&presenter);
    log.addLine(u"[Tx] 2;1;"_s);
    const QString target = folder.filePath(u"registro.txt"_s);
    bool dialogSeen = false;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        dialogSeen = true;
        // Into another folder than the one it started in: the dialog keeps its last folder,
        // history and view whatever the answer.
        if (accept) {
            dialog->selectFile(target);
            static_cast<QDialog *>(dialog)->accept(); // as the dialog's own button does
        } else {
            dialog->reject();
        }
    });
    answer.start(20);
    log.saveLog();
    answer.stop();

    QVERIFY(dialogSeen);
    // Saved there (under the name the dialog proposed or the one given), or not at all.
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files).size(), accept ? 1 : 0);
    QCOMPARE(everything(), before);
    QCOMPARE(QFileInfo::exists(settingsFile), fileBefore);
    // On Windows, not even the empty key the settings make.
    QCOMPARE(qtProjectKeyExists(), keyBefore);
}

QTEST_MAIN(LogDialogStateTest)

#include "tst_log_dialog_state.moc"
