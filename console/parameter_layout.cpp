#include "console/parameter_layout.h"

#include <array>
#include <stdexcept>

namespace ParameterLayout {

namespace {

// The documentation names the first five pages and the first ten rows; pages and rows added
// after them are numbered on past the last documented name, so no two controls share one.
constexpr int DocumentedPages = 5;
constexpr int DocumentedRows = 10;
// Button1 to Button3 come before the rows, Button24 to Button26 after them.
constexpr int FirstRowButton = 4;
constexpr int FirstButtonAfterTheDocumented = 27;

int writeButtonNumber(int rowIndex)
{
    if (rowIndex < DocumentedRows)
        return FirstRowButton + 2 * rowIndex;
    return FirstButtonAfterTheDocumented + 2 * (rowIndex - DocumentedRows);
}

} // namespace

RowGeometry rowGeometry(int row)
{
    static const std::array<RowGeometry, RowsPerPage> rows = {{
        {{3, 3, 490, 41}, {499, 13, 55, 25}, {554, 13, 55, 25}},
        {{3, 50, 490, 41}, {499, 61, 55, 25}, {554, 61, 55, 25}},
    }};
    if (row < 0 || row >= RowsPerPage)
        throw std::out_of_range("a parameter page holds two rows");
    return rows[std::size_t(row)];
}

QString pageName(int page)
{
    // "Parâmetros" was added in front of the four output pages after they had been named.
    static const std::array<const char16_t *, DocumentedPages> documented = {u"ts5", u"ts1", u"ts2",
                                                                             u"ts3", u"ts4"};
    if (page < DocumentedPages)
        return QString::fromUtf16(documented[std::size_t(page)]);
    return QStringLiteral("ts%1").arg(page + 1);
}

QString groupName(int rowIndex)
{
    return QStringLiteral("RadioGroup%1").arg(rowIndex + 1);
}

QString writeButtonName(int rowIndex)
{
    return QStringLiteral("Button%1").arg(writeButtonNumber(rowIndex));
}

QString readButtonName(int rowIndex)
{
    return QStringLiteral("Button%1").arg(writeButtonNumber(rowIndex) + 1);
}

bool lowerGroupTabsFirst(int page)
{
    // The first two pages were built lower row first, and their keyboard order has stayed so.
    return page == 0 || page == 1;
}

} // namespace ParameterLayout
