#include "tools/boardctl/plan/row_digest.h"

#include <QCryptographicHash>

namespace BoardCtl {

namespace {

// One line a part: a value is checked to hold no line end, so no two rows give one text.
QByteArray rowText(const BoardPlan &board)
{
    QString text;
    if (const auto com = board.comNumber())
        text += QStringLiteral("serial COM%1\n").arg(*com);
    if (const auto tcp = board.tcp())
        text += QStringLiteral("tcp ") + tcp->text() + u'\n';
    // A row without a restart reads as it always has, so that reports written before rows
    // could restart still resume.
    // A MAC from a block is the row's "next" whichever MAC it was given, so that a resume
    // knows the row.
    if (board.macFromBlock())
        text += QStringLiteral("mc next\n");
    for (const BoardLeg &leg : board.legs()) {
        for (const SerialStep &step : leg.serialSteps) {
            if (board.macFromBlock() && step.code == QStringLiteral("MC") &&
                step.kind != SerialStep::Kind::Record)
                continue;
            text += QStringLiteral("serial ") + step.label() + u'\n';
        }
        for (const TcpStep &step : leg.tcpSteps)
            text += QStringLiteral("tcp ") + step.label() + u'\n';
    }
    return text.toUtf8();
}

} // namespace

QString rowDigest(const BoardPlan &board)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(rowText(board), QCryptographicHash::Sha256).toHex());
}

QString planDigest(const Plan &plan)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const BoardPlan &board : plan.boards) {
        hash.addData(board.name().toUtf8());
        hash.addData(QByteArrayView("\n"));
        hash.addData(rowDigest(board).toLatin1());
        hash.addData(QByteArrayView("\n"));
    }
    return QString::fromLatin1(hash.result().toHex());
}

} // namespace BoardCtl
