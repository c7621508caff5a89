// --check: what each board of a plan would be sent, link by link, line by line, with the line
// ends spelt out, and nothing sent. A TCP write that the board does not acknowledge is read back,
// and whether it acknowledges is asked first: those lines depend on the board's answers and are
// shown as such. As text, or as one JSON object a board.
#pragma once

#include "tools/boardctl/plan/provision_plan.h"

#include <QJsonObject>
#include <QList>
#include <QString>

namespace BoardCtl {

struct PreviewLine
{
    QString link; // "COM5", "127.0.0.1:2051"
    QString line; // as it goes out, its line end included; empty for a step that is no line
    QString note; // what the line depends on, or the step that is no line
};

QList<PreviewLine> previewLines(const BoardPlan &board);
// How many lines surely go out (those that depend on the board's answers left out).
qsizetype lineCount(const QList<PreviewLine> &lines);

QString previewText(const BoardPlan &board, const QList<PreviewLine> &lines);
QJsonObject previewJson(const BoardPlan &board, const QList<PreviewLine> &lines);

} // namespace BoardCtl
