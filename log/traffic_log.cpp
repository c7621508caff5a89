#include "log/traffic_log.h"

#include "log/log_display.h"
#include "log/log_file.h"
#include "widgets/error_box.h"
#include "widgets/message_presenter.h"

#include <QContextMenuEvent>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenu>
#include <QScrollBar>
#include <QSettings>
#include <QSignalBlocker>
#include <QStandardPaths>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QVarLengthArray>

namespace {

// Qt's file dialog keeps its last folder, history and view in the user's shared "QtProject"
// settings (~/.config/QtProject.conf, HKCU\Software\QtProject) whatever the program wants. The
// program keeps no settings: what was there before the dialog is put back after it, and a file
// that only the dialog made goes again.
class FileDialogStateRestorer
{
public:
    FileDialogStateRestorer()
    {
        fileExisted_ = QFileInfo::exists(settings_.fileName());
        settings_.beginGroup(Group);
        for (const QString &key : settings_.allKeys())
            before_.insert(key, settings_.value(key));
        settings_.endGroup();
    }
    ~FileDialogStateRestorer()
    {
        settings_.sync();
        settings_.remove(Group);
        for (auto it = before_.cbegin(); it != before_.cend(); ++it)
            settings_.setValue(Group + u'/' + it.key(), it.value());
        settings_.sync();
        if (!fileExisted_ && settings_.allKeys().isEmpty() &&
            settings_.format() == QSettings::NativeFormat &&
            QFileInfo(settings_.fileName()).isFile())
            QFile::remove(settings_.fileName());
    }

private:
    static inline const QString Group = QStringLiteral("FileDialog");
    QSettings settings_{QSettings::UserScope, QStringLiteral("QtProject")};
    QVariantMap before_;
    bool fileExisted_ = false;
};

// The system's save dialog, starting in the user's documents with a name that tells the moment.
QString askForLogFile(QWidget *parent)
{
    const FileDialogStateRestorer restorer;
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString name =
        QStringLiteral("registro-%1.txt")
            .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd-HHmmss")));
    return QFileDialog::getSaveFileName(parent, QStringLiteral("Salvar registro"),
                                        QDir(folder).filePath(name),
                                        QStringLiteral("Texto (*.txt);;Todos os arquivos (*)"));
}

} // namespace

TrafficLog::TrafficLog(QWidget *parent) : QPlainTextEdit(parent)
{
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Undo history would keep every line ever received; a log the user clears has no use for it.
    setUndoRedoEnabled(false);
    // Tab belongs to the window's focus order, which goes on from the log to its "Limpar".
    setTabChangesFocus(true);
    connect(document(), &QTextDocument::contentsChange, this,
            &TrafficLog::forgetEntriesWhenEmptied);
    askSavePath = askForLogFile;
}

QString TrafficLog::displayText(const QString &text)
{
    return LogDisplay::visibleSymbols(text);
}

void TrafficLog::addLine(const QString &text)
{
    const QStringView entry = text;
    append(&entry, 1);
}

void TrafficLog::addLines(const QStringList &entries)
{
    const QList<QStringView> views(entries.begin(), entries.end());
    append(views.constData(), views.size());
}

void TrafficLog::setScrollbackLimit(qsizetype lines, qsizetype characters)
{
    scrollbackLines_ = lines;
    scrollbackCharacters_ = characters;
}

void TrafficLog::append(const QStringView *entries, qsizetype count)
{
    LogDisplay::Shown shown;
    QVarLengthArray<qsizetype, 16> blocks;
    qsizetype characters = 0;
    for (qsizetype i = 0; i < count; ++i) {
        blocks.append(LogDisplay::appendEntry(shown, entries[i]));
        characters += entries[i].size();
    }
    makeRoomFor(shown.blocks, characters);
    // One edit for the whole batch. appendPlainText keeps the view at the end when it was there,
    // and leaves it where the user scrolled to otherwise; its cost does not grow with the log.
    appendPlainText(shown.text);
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    for (qsizetype i = 0; i < count; ++i)
        record_.append(now, entries[i], blocks[i]);
}

void TrafficLog::makeRoomFor(qsizetype blocks, qsizetype characters)
{
    if (record_.blocks() + blocks <= scrollbackLines_ &&
        record_.characters() + characters <= scrollbackCharacters_)
        return;
    const qsizetype keepBlocks = scrollbackLines_ - scrollbackLines_ / TrimShare - blocks;
    const qsizetype keepCharacters =
        scrollbackCharacters_ - scrollbackCharacters_ / TrimShare - characters;
    removeTopBlocks(record_.dropOldestBeyond(keepBlocks, keepCharacters));
}

void TrafficLog::removeTopBlocks(qsizetype count)
{
    if (count <= 0)
        return;
    QScrollBar *bar = verticalScrollBar();
    const QTextBlock top = firstVisibleBlock();
    const qsizetype topNumber = top.blockNumber();
    const int lineInTop = bar->value() - top.firstLineNumber();

    QTextDocument *doc = document();
    QTextCursor cursor(doc);
    const QTextBlock firstKept = doc->findBlockByNumber(int(count));
    if (firstKept.isValid())
        cursor.setPosition(firstKept.position(), QTextCursor::KeepAnchor);
    else
        cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();

    // The view was told nothing of blocks leaving above it: put it back on the text it showed, or
    // on the new top when that has gone. (At the end, the append that follows takes it there.)
    int line = 0;
    if (topNumber >= count)
        line = doc->findBlockByNumber(int(topNumber - count)).firstLineNumber() + lineInTop;
    {
        const QSignalBlocker quiet(bar);
        bar->setValue(line);
    }
    scrollContentsBy(0, 0); // takes the view to where the bar now stands
}

void TrafficLog::forgetEntriesWhenEmptied()
{
    // Cleared (by a double-click, "Limpar" or the user's own editing): nothing of it is left to
    // trim or to save.
    if (document()->isEmpty())
        record_.clear();
}

QMenu *TrafficLog::createContextMenu(const QPoint &position)
{
    QMenu *menu = createStandardContextMenu(position);
    menu->addSeparator();
    QAction *save = menu->addAction(QStringLiteral("Salvar registro..."));
    save->setObjectName(QStringLiteral("saveLog"));
    save->setEnabled(record_.size() > 0);
    // Once the menu has gone: the file dialog is modal and runs an event loop of its own.
    connect(save, &QAction::triggered, this, &TrafficLog::saveLog, Qt::QueuedConnection);
    return menu;
}

void TrafficLog::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu *menu = createContextMenu(event->pos() - contentOffset().toPoint());
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

void TrafficLog::saveLog()
{
    const QString path = askSavePath ? askSavePath(this) : QString();
    if (path.isEmpty())
        return;
    QString reason;
    if (LogFile::save(record_, path, &reason))
        return;
    static ModalMessagePresenter modal;
    showErrorBox(presenter_ ? *presenter_ : modal,
                 QStringLiteral("Não foi possível salvar o registro em \"%1\": %2.")
                     .arg(QDir::toNativeSeparators(path), reason));
}

void TrafficLog::keyPressEvent(QKeyEvent *event)
{
    // The one way left to type a tab into the log; the edit control itself takes no key with Ctrl.
    if (event->key() == Qt::Key_Tab && event->modifiers() == Qt::ControlModifier && !isReadOnly()) {
        insertPlainText(QStringLiteral("\t"));
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void TrafficLog::mouseDoubleClickEvent(QMouseEvent *event)
{
    QPlainTextEdit::mouseDoubleClickEvent(event);
    if (onDoubleClick)
        onDoubleClick();
}
