#include "tools/boardctl/plan/plan_preview.h"

#include "protocol/board_protocol.h"
#include "protocol/network_settings_protocol.h"
#include "tools/boardctl/cli/plain_text.h"

namespace BoardCtl {

namespace {

QString wireLine(const QString &line)
{
    return QStringLiteral("    ") + escapedText(line) + u'\n';
}

QString serialPreview(const BoardPlan &board)
{
    QString text = filled(u"  COM%1:\n", {QString::number(*board.comNumber())});
    for (const SerialStep &step : board.serialSteps()) {
        const QString line = step.kind == SerialStep::Kind::Set
                                 ? NetworkSettingsProtocol::setCommand(step.code, step.value)
                                 : step.code;
        text += wireLine(line + NetworkSettingsProtocol::LineEnd);
    }
    return text;
}

QString tcpPreview(const BoardPlan &board)
{
    QString text = filled(u"  %1:\n", {board.tcp()->text()});
    const QString end = QString(BoardProtocol::MessageEnd);
    bool askedAcknowledge = false;
    for (const TcpStep &step : board.tcpSteps()) {
        switch (step.kind) {
        case TcpStep::Kind::Write:
            if (step.address != BoardProtocol::AcknowledgeAddress && !askedAcknowledge)
                text +=
                    wireLine(BoardProtocol::readRequest(BoardProtocol::AcknowledgeAddress) + end) +
                    QStringLiteral("      (whether the board acknowledges writes)\n");
            askedAcknowledge = true;
            text += wireLine(BoardProtocol::writeRequest(step.address, step.value) + end);
            text += QStringLiteral("      (read back with ") +
                    escapedText(BoardProtocol::readRequest(step.address) + end) +
                    QStringLiteral(" when the board does not acknowledge)\n");
            break;
        case TcpStep::Kind::Check:
        case TcpStep::Kind::Read:
        case TcpStep::Kind::Record:
            text += wireLine(BoardProtocol::readRequest(step.address) + end);
            break;
        default:
            text += QStringLiteral("    ") + step.label() + u'\n';
            break;
        }
    }
    return text;
}

} // namespace

QString previewText(const BoardPlan &board)
{
    QString text = filled(u"%1 (%2):\n", {escapedText(board.name()), board.where()});
    if (board.comNumber())
        text += serialPreview(board);
    if (board.tcp())
        text += tcpPreview(board);
    return text;
}

} // namespace BoardCtl
