/*
 * Turns parameter reads, writes and board commands into ";"-separated text, and takes the board's
 * replies apart again. A request starts with 1 to write a parameter, 2 to read one and 3 for a
 * board command, and a reply counts only when its first field is 2. The parameters that can be
 * addressed sit in one constant table, which callers reach whole or by address. The value of a
 * reply goes through selectionFor before it is used as an item index.
 */
#include "board_protocol.h"

#include "integer_conversion.h"

#include <array>

namespace BoardProtocol {

namespace {

QString relayCaption(int address)
{
    return QStringLiteral(" Estado do relé - Endereço lógico #%1 ").arg(address);
}

QString ledCaption(int address)
{
    return QStringLiteral(" Lógica de sinalização do estado do relé - Endereço lógico #%1 ").arg(address);
}

QStringList relayItems()
{
    return {QStringLiteral("Desligado"), QStringLiteral("Ligado")};
}

QStringList ledItems()
{
    return {QStringLiteral("Negativa (LED aceso = Relé desligado)"),
            QStringLiteral("Positiva (LED aceso = Relé ligado)")};
}

const std::array<Parameter, 10> &table()
{
    // Built on the first call and kept until the program ends, so a pointer or span into it stays
    // valid. Relay n has address n and its LED logic n + 20.
    static const std::array<Parameter, 10> parameters = {{
        {52, QStringLiteral(" Estado dos Relés na Energização - Endereço lógico #52 "),
         {QStringLiteral("Todos Desligados"), QStringLiteral("Todos Ligados"), QStringLiteral("Memorizados")},
         3},
        {53, QStringLiteral(" Reconhecimento de comando (Acknowledge) - Endereço lógico #53 "),
         {QStringLiteral("Desabilitado"), QStringLiteral("Habilitado")},
         2},
        {1, relayCaption(1), relayItems(), 2},
        {21, ledCaption(21), ledItems(), 2},
        {2, relayCaption(2), relayItems(), 2},
        {22, ledCaption(22), ledItems(), 2},
        {3, relayCaption(3), relayItems(), 2},
        {23, ledCaption(23), ledItems(), 2},
        {4, relayCaption(4), relayItems(), 2},
        {24, ledCaption(24), ledItems(), 2},
    }};
    return parameters;
}

// Takes the field before the next ";" (all of the text when there is none), converts it, and
// drops it with its ";" from the text.
int takeField(QString &rest)
{
    const qsizetype end = rest.indexOf(u';');
    const QString field = end < 0 ? QString() : rest.left(end);
    // The text after the ";" stays for the next call: "21;1;" gives 21 and leaves "1;".
    rest = end < 0 ? QString() : rest.mid(end + 1);
    return StrToInt(field);
}

} // namespace

std::span<const Parameter> parameters()
{
    return table();
}

const Parameter *parameterAt(int address)
{
    for (const Parameter &parameter : table()) {
        if (parameter.address == address)
            return &parameter;
    }
    return nullptr;
}

QString writeRequest(int address, int value)
{
    return QStringLiteral("1;%1;%2;").arg(address).arg(value);
}

QString readRequest(int address)
{
    // The board has always been asked for parameter 52 without the closing ";".
    if (address == 52)
        return QStringLiteral("2;52");
    return QStringLiteral("2;%1;").arg(address);
}

QString restoreFactoryParameters()
{
    return QStringLiteral("3;3;");
}

QString restartBoard()
{
    return QStringLiteral("3;1;");
}

std::optional<ParameterReply> readReply(const QString &block)
{
    QString rest = block;
    if (takeField(rest) != 2)
        return std::nullopt;
    // Each call shortens the rest, so address must be taken before value: "2;21;1;" gives address
    // 21, value 1. Whether the address exists is left to the caller.
    const int address = takeField(rest);
    const int value = takeField(rest);
    return ParameterReply{address, value};
}

int selectionFor(int value, int itemCount)
{
    // Keeps the result within -1 to itemCount - 1: with 3 items, 7 becomes 2 and -5 becomes -1.
    if (value < -1)
        return -1;
    if (value >= itemCount)
        return itemCount - 1;
    return value;
}

} // namespace BoardProtocol
