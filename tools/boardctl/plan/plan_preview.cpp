/*
 * Lists what a board's legs would send and shows that list as text or as JSON. previewLines walks
 * the legs in order and has serialLines or tcpLines append to one shared list, which lineCount,
 * previewText and previewJson then only read. An entry with an empty line is a remark and not
 * something sent, and the three readers rely on that, so a new kind of entry has to keep to it.
 */
#include "tools/boardctl/plan/plan_preview.h"

#include "protocol/board_protocol.h"
#include "protocol/network_settings_protocol.h"
#include "tools/boardctl/cli/plain_text.h"
#include "tools/boardctl/plan/row_digest.h"
#include "tools/boardctl/report/report_schema.h"

#include <QJsonArray>

namespace BoardCtl {

namespace {

// The COM number is taken without a test, so the board must have one whenever a leg is marked
// serial.
void serialLines(const BoardPlan &board, const QList<SerialStep> &steps, QList<PreviewLine> *lines)
{
    const QString link = QStringLiteral("COM%1").arg(*board.comNumber());
    for (const SerialStep &step : steps) {
        // Only a Set step carries a value; a step of another kind, a restart included, goes out as
        // its bare code.
        const QString line = step.kind == SerialStep::Kind::Set
                                 ? NetworkSettingsProtocol::setCommand(step.code, step.value)
                                 : step.code;
        lines->append({link, line + NetworkSettingsProtocol::LineEnd,
                       step.kind == SerialStep::Kind::Restart
                           ? QStringLiteral("then wait until the board is back")
                           : QString()});
    }
}

void tcpLines(const BoardPlan &board, const QList<TcpStep> &steps, QList<PreviewLine> *lines)
{
    const QString link = board.tcp()->text();
    const QString end = QString(BoardProtocol::MessageEnd);
    // Kept for one call, so for one leg: a board with two TCP legs that write shows the question
    // once in each.
    bool askedAcknowledge = false;
    for (const TcpStep &step : steps) {
        switch (step.kind) {
        case TcpStep::Kind::Write:
            // A first write to the acknowledge address itself shows no question, and since the
            // flag is set all the same, the later writes of that leg show none either.
            if (step.address != BoardProtocol::AcknowledgeAddress && !askedAcknowledge)
                lines->append({link,
                               BoardProtocol::readRequest(BoardProtocol::AcknowledgeAddress) + end,
                               QStringLiteral("whether the board acknowledges writes")});
            askedAcknowledge = true;
            lines->append({link, BoardProtocol::writeRequest(step.address, step.value) + end, {}});
            // The line is left empty so that lineCount passes over it. previewText knows this
            // entry by the note's first words, "read back", and puts it in brackets, so the two
            // texts must change together.
            lines->append({link,
                           {},
                           QStringLiteral("read back with ") +
                               escapedText(BoardProtocol::readRequest(step.address) + end) +
                               QStringLiteral(" when the board does not acknowledge")});
            break;
        case TcpStep::Kind::Check:
        case TcpStep::Kind::Read:
        case TcpStep::Kind::Record:
            lines->append({link, BoardProtocol::readRequest(step.address) + end, {}});
            break;
        case TcpStep::Kind::Restart:
            lines->append({link, BoardProtocol::restartBoard() + end,
                           QStringLiteral("then wait until the board is back")});
            break;
        // A kind with no case above still shows up, by its label, but counts as no line sent.
        default:
            lines->append({link, {}, step.label()});
            break;
        }
    }
}

} // namespace

QList<PreviewLine> previewLines(const BoardPlan &board)
{
    QList<PreviewLine> lines;
    // One remark stands for the whole board, however many serial legs it has.
    bool macNamed = false;
    for (const BoardLeg &leg : board.legs()) {
        if (leg.serial && board.macFromBlock() && !macNamed) {
            // Which MAC is known only when the board is in the fixture.
            lines.append({QStringLiteral("COM%1").arg(*board.comNumber()),
                          {},
                          QStringLiteral("MC and the next MAC of --mac-block, then read back")});
            macNamed = true;
        }
        if (leg.serial)
            serialLines(board, leg.serialSteps, &lines);
        else
            tcpLines(board, leg.tcpSteps, &lines);
    }
    return lines;
}

qsizetype lineCount(const QList<PreviewLine> &lines)
{
    return std::count_if(lines.begin(), lines.end(),
                         [](const PreviewLine &line) { return !line.line.isEmpty(); });
}

QString previewText(const BoardPlan &board, const QList<PreviewLine> &lines)
{
    QString text = filled(u"%1 (%2):\n", {escapedText(board.name()), board.where()});
    QString link;
    for (const PreviewLine &line : lines) {
        // A heading comes out whenever the link differs from that of the entry before, so a board
        // that goes COM5, TCP, COM5 gets three headings, in the order of the run.
        if (line.link != link) {
            link = line.link;
            text += filled(u"  %1:\n", {link});
        }
        if (line.line.isEmpty()) {
            // A step that is no line of its own, or what the board's answer decides.
            text += (line.note.startsWith(QStringLiteral("read back"))
                         ? QStringLiteral("      (") + line.note + u')'
                         : QStringLiteral("    ") + line.note) +
                    u'\n';
            continue;
        }
        text += QStringLiteral("    ") + escapedText(line.line) + u'\n';
        if (!line.note.isEmpty())
            text += QStringLiteral("      (") + line.note + QStringLiteral(")\n");
    }
    return text;
}

QJsonObject previewJson(const BoardPlan &board, const QList<PreviewLine> &lines)
{
    QJsonArray sent;
    for (const PreviewLine &line : lines) {
        // An empty line or note is left out of the object, so a reader tests for the key and not
        // for an empty text. The line keeps its real line end here, where previewText escapes it.
        QJsonObject object{{QStringLiteral("link"), line.link}};
        if (!line.line.isEmpty())
            object.insert(QStringLiteral("line"), line.line);
        if (!line.note.isEmpty())
            object.insert(QStringLiteral("note"), line.note);
        sent.append(object);
    }
    return {{QStringLiteral("schema"), ReportSchema},
            {QStringLiteral("type"), QStringLiteral("check")},
            {QStringLiteral("board"), board.name()},
            {QStringLiteral("row"), board.place()},
            {QStringLiteral("rowKind"),
             board.fromJson() ? QStringLiteral("board") : QStringLiteral("line")},
            {QStringLiteral("rowDigest"), rowDigest(board)},
            {QStringLiteral("lines"), sent}};
}

} // namespace BoardCtl
