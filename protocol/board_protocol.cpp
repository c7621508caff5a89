/*
 * Holds the page and parameter tables, writes the request texts and takes replies apart. Both
 * tables are constant function-local statics, built on first use, so the spans and pointers handed
 * out stay valid while the program runs. For a reply, readReply pulls fields off the front of the
 * text through takeField, where strToInt may throw; the caller can then look the address up with
 * parameterAt and fit the value to a group with selectionFor.
 */
#include "protocol/board_protocol.h"

#include "protocol/integer_conversion.h"

namespace BoardProtocol {

namespace {

QString relayCaption(int address)
{
    return QStringLiteral(" Estado do relé - Endereço lógico #%1 ").arg(address);
}

QString ledCaption(int address)
{
    return QStringLiteral(" Lógica de sinalização do estado do relé - Endereço lógico #%1 ")
        .arg(address);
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

std::span<const Page> pageTable()
{
    // Rows of table() name a page by its position here, so a page inserted before others shifts
    // the numbers those rows must use.
    static const Page table[] = {
        {QStringLiteral("Parâmetros")}, {QStringLiteral("Saída 1")}, {QStringLiteral("Saída 2")},
        {QStringLiteral("Saída 3")},    {QStringLiteral("Saída 4")},
    };
    return table;
}

// A board fresh from the factory: relays off, each LED lit while its relay is on, relays off at
// power-on, commands acknowledged.
std::span<const Parameter> table()
{
    // Fields go by position: address, caption, items, columns, page, row, factory value. The row
    // of 21 ends in 2, 1, 1, 1: two columns, page 1 ("Saída 1"), lower row, item 1 at the factory.
    static const Parameter parameters[] = {
        {52,
         QStringLiteral(" Estado dos Relés na Energização - Endereço lógico #52 "),
         {QStringLiteral("Todos Desligados"), QStringLiteral("Todos Ligados"),
          QStringLiteral("Memorizados")},
         3,
         0,
         0,
         0},
        {53,
         QStringLiteral(" Reconhecimento de comando (Acknowledge) - Endereço lógico #53 "),
         {QStringLiteral("Desabilitado"), QStringLiteral("Habilitado")},
         2,
         0,
         1,
         1},
        {1, relayCaption(1), relayItems(), 2, 1, 0, 0},
        {21, ledCaption(21), ledItems(), 2, 1, 1, 1},
        {2, relayCaption(2), relayItems(), 2, 2, 0, 0},
        {22, ledCaption(22), ledItems(), 2, 2, 1, 1},
        {3, relayCaption(3), relayItems(), 2, 3, 0, 0},
        {23, ledCaption(23), ledItems(), 2, 3, 1, 1},
        {4, relayCaption(4), relayItems(), 2, 4, 0, 0},
        {24, ledCaption(24), ledItems(), 2, 4, 1, 1},
    };
    return parameters;
}

// Takes the field before the next ";", converts it, and drops it with its ";" from the text.
// Text without a ";" is no field: it converts as an empty one (and so fails), and goes.
int takeField(QString &rest)
{
    const qsizetype end = rest.indexOf(u';');
    const QString field = end < 0 ? QString() : rest.left(end);
    rest = end < 0 ? QString() : rest.mid(end + 1);
    return strToInt(field);
}

} // namespace

std::span<const Page> pages()
{
    return pageTable();
}

std::span<const Parameter> parameters()
{
    return table();
}

bool isRelay(int address)
{
    return address >= 1 && address <= 4;
}

// Gives null for an address that has no row, so the result needs a check before use.
const Parameter *parameterAt(int address)
{
    for (const Parameter &parameter : table()) {
        if (parameter.address == address)
            return &parameter;
    }
    return nullptr;
}

// Relay 1 switched on reads "1;1;1;". The CR is not part of the text, and neither number is
// checked against the table.
QString writeRequest(int address, int value)
{
    return QStringLiteral("1;%1;%2;").arg(address).arg(value);
}

QString readRequest(int address)
{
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
    // The type is converted before it is compared, so a block without any ";" throws instead of
    // counting as another type.
    if (takeField(rest) != 2)
        return std::nullopt;
    // Each call consumes its field, so the address has to be taken before the value. "2;1;" yields
    // address 1, then throws on the missing value.
    const int address = takeField(rest);
    const int value = takeField(rest);
    return ParameterReply{address, value};
}

int selectionFor(int value, int itemCount)
{
    if (value < -1)
        return -1;
    // With three items, 7 selects item 2; with none, 0 gives -1, no selection.
    if (value >= itemCount)
        return itemCount - 1;
    return value;
}

} // namespace BoardProtocol
