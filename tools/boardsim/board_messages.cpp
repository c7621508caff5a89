/*
 * Turns one message into a BoardAnswer: the text is split into numbers, the first number picks
 * read, write or command, and the handler for it works on the ParameterStore. Nothing is sent or
 * restarted here; the answer only lists the replies, a companion reply and a restart flag for the
 * caller to act on. A message that cannot be used gives an answer with a note and no replies.
 */
#include "tools/boardsim/board_messages.h"

namespace BoardSim {

namespace {

enum MessageType
{
    WriteRequest = 1,
    ReadRequest = 2,
    Command = 3
};
enum CommandCode
{
    Restart = 1,
    RestoreFactory = 3
};

constexpr int MaxDigits = 9; // keeps every field inside int

// Takes an optional minus and one to nine digits, so "-12" gives -12, while an empty field, "-",
// "+5" and " 5" are refused. Leading zeros count towards the nine.
std::optional<int> decimalField(QByteArrayView field)
{
    const bool negative = field.startsWith('-');
    const QByteArrayView digits = negative ? field.sliced(1) : field;
    if (digits.isEmpty() || digits.size() > MaxDigits)
        return std::nullopt;
    int value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return negative ? -value : value;
}

BoardAnswer ignored(const QString &note)
{
    BoardAnswer answer;
    answer.note = note;
    return answer;
}

// The address must be one the store knows, since the value is dereferenced unchecked; callers test
// it with parameterAt() or take it from the board's own list.
QByteArray replyFor(const ParameterStore &store, int address)
{
    return parameterReply(address, *store.value(address));
}

// The parameter after this one in the board's list, so a doubled answer names a different group.
QByteArray companionOf(const ParameterStore &store, int address)
{
    const auto &order = boardOrder();
    // The remainder wraps the last parameter round to the first.
    for (qsizetype i = 0; i < order.size(); ++i) {
        if (order[i]->address == address)
            return replyFor(store, order[(i + 1) % order.size()]->address);
    }
    return replyFor(store, order.front()->address);
}

QList<QByteArray> relayReports(const ParameterStore &store, const QList<int> &relays)
{
    QList<QByteArray> reports;
    for (int address : relays)
        reports.append(replyFor(store, address));
    return reports;
}

BoardAnswer readParameter(const ParameterStore &store, const QList<int> &fields)
{
    if (fields.size() < 2 || !BoardProtocol::parameterAt(fields[1]))
        return ignored(QStringLiteral("no such parameter"));
    BoardAnswer answer;
    answer.toSender = {replyFor(store, fields[1])};
    answer.companion = companionOf(store, fields[1]);
    return answer;
}

BoardAnswer writeParameter(ParameterStore &store, const QList<int> &fields)
{
    if (fields.size() < 3 || !BoardProtocol::parameterAt(fields[1]))
        return ignored(QStringLiteral("no such parameter"));
    const int address = fields[1];
    // Kept from before the write, both for the note on a refusal and to tell whether a relay
    // really changed.
    const int before = *store.value(address);
    BoardAnswer answer;
    if (!store.set(address, fields[2]))
        answer.note = QStringLiteral("value out of range, kept %1").arg(before);
    // The answer carries what the board holds now, so a refused value shows as the old one.
    if (store.acknowledges())
        answer.toSender.append(replyFor(store, address));
    // Other clients hear only of a real change: writing 1 to a relay that already holds 1 sends
    // them nothing.
    if (BoardProtocol::isRelay(address) && *store.value(address) != before)
        answer.toOthers.append(replyFor(store, address));
    answer.companion = companionOf(store, address);
    return answer;
}

BoardAnswer runCommand(ParameterStore &store, const QList<int> &fields)
{
    if (fields.size() < 2 || (fields[1] != Restart && fields[1] != RestoreFactory))
        return ignored(QStringLiteral("no such command"));
    BoardAnswer answer;
    const QByteArray acknowledge = "3;" + QByteArray::number(fields[1]) + ";\r\n";
    answer.companion = replyFor(store, boardOrder().front()->address);
    if (fields[1] == Restart) {
        if (store.acknowledges())
            answer.toSender.append(acknowledge);
        // Only a flag, so the caller can still send the acknowledgement before the connection goes
        // down.
        answer.restart = true;
        return answer;
    }
    // The restore comes first, so the reports carry the restored values and acknowledges() is
    // asked of the restored store. The sender gets the reports even when no acknowledgement is
    // due.
    const QList<QByteArray> reports = relayReports(store, store.restoreFactory());
    if (store.acknowledges())
        answer.toSender.append(acknowledge);
    answer.toSender += reports;
    answer.toOthers = reports;
    return answer;
}

} // namespace

QByteArray parameterReply(int address, int value)
{
    return "2;" + QByteArray::number(address) + ';' + QByteArray::number(value) + ";\r\n";
}

// "2;53;" splits into "2", "53" and an empty tail, giving {2, 53}. An empty message is a single
// empty part, which is kept and then refused, so a returned list always has at least one field.
std::optional<QList<int>> messageFields(QByteArrayView message)
{
    QList<QByteArrayView> parts;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= message.size(); ++i) {
        // Running one step past the end closes a last field that has no ";" after it.
        if (i == message.size() || message[i] == ';') {
            parts.append(message.sliced(start, i - start));
            start = i + 1;
        }
    }
    // The ";" after the last field leaves an empty tail, which is no field.
    if (parts.size() > 1 && parts.back().isEmpty())
        parts.removeLast();
    QList<int> fields;
    for (QByteArrayView part : parts) {
        const auto value = decimalField(part);
        if (!value)
            return std::nullopt;
        fields.append(*value);
    }
    return fields;
}

BoardAnswer answerBoardMessage(ParameterStore &store, QByteArrayView message)
{
    const auto fields = messageFields(message);
    if (!fields)
        return ignored(QStringLiteral("not a board message"));
    // front() relies on messageFields() never returning an empty list.
    switch (fields->front()) {
    case ReadRequest:
        return readParameter(store, *fields);
    case WriteRequest:
        return writeParameter(store, *fields);
    case Command:
        return runCommand(store, *fields);
    default:
        return ignored(QStringLiteral("no such message type"));
    }
}

} // namespace BoardSim
