#include "traffic_log.h"

#include <QScrollBar>

TrafficLog::TrafficLog(QWidget *parent) : QPlainTextEdit(parent)
{
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Undo history would keep every line ever received; a log the user clears has no use for it.
    setUndoRedoEnabled(false);
}

QString TrafficLog::displayText(const QString &text)
{
    QString shown = text;
    for (QChar &c : shown) {
        const char16_t u = c.unicode();
        if (u < 0x20 && u != u'\t' && u != u'\n' && u != u'\r')
            c = QChar(char16_t(0x2400 + u)); // the Control Pictures block
        else if (u == 0x7F)
            c = QChar(char16_t(0x2421));
    }
    return shown;
}

void TrafficLog::addLine(const QString &text)
{
    // appendPlainText keeps the view at the end when it was there, and leaves it where the user
    // scrolled to otherwise; its cost does not grow with the size of the log.
    appendPlainText(displayText(text));
}

void TrafficLog::mouseDoubleClickEvent(QMouseEvent *event)
{
    QPlainTextEdit::mouseDoubleClickEvent(event);
    if (OnDblClick)
        OnDblClick();
}
