/*
 * Finds one exact catalogue file in an ordered list of folders, loads it and hands it to Qt. The
 * folder list needs the application object to exist, since it starts from the executable's path.
 */
#include "app/translations.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QTranslator>

QString qtTranslationFile()
{
    return QStringLiteral("qtbase_pt_BR.qm");
}

QStringList qtTranslationFolders()
{
    return {QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("translations")),
            QLibraryInfo::path(QLibraryInfo::TranslationsPath)};
}

bool loadQtTranslation(QTranslator &translator, const QStringList &folders)
{
    for (const QString &folder : folders) {
        // A file that exists but fails to load does not end the search; the next folder is tried.
        const QString path = QDir(folder).filePath(qtTranslationFile());
        // QTranslator would fall back to a shorter name (qtbase_pt, qtbase): only this one will do.
        if (QFileInfo(path).isFile() && translator.load(path))
            return true;
    }
    return false;
}

bool installQtTranslations(QCoreApplication &application)
{
    // Qt does not take ownership of an installed translator, so the application is made its
    // parent.
    auto *translator = new QTranslator(&application);
    if (!loadQtTranslation(*translator, qtTranslationFolders())) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}
