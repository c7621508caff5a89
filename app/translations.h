// Qt's own texts (standard buttons, the edits' and the log's context menus) in Brazilian
// Portuguese, so they match the windows' own texts whatever the desktop's language.
#pragma once

#include <QString>
#include <QStringList>

class QCoreApplication;
class QTranslator;

// The file name of Qt's catalogue for Brazilian Portuguese.
QString qtTranslationFile();

// Where the catalogue is looked for, in order: a "translations" folder beside the executable
// (how the Windows build ships it), then the translations folder of the Qt the program runs on
// (on Debian, where qt6-translations-l10n puts it).
QStringList qtTranslationFolders();

// Loads the catalogue from the first of the folders that holds it; false when none does.
bool loadQtTranslation(QTranslator &translator, const QStringList &folders);

// Installs the catalogue for the program's lifetime; false, leaving Qt's English texts, when it
// cannot be found.
bool installQtTranslations(QCoreApplication &application);
