// Where each row of the board's parameter table goes in the console window and what its controls
// are called: the geometry of a page's two rows, the object names the board's documentation gives
// the pages, radio groups and buttons, and the order in which the keyboard visits a page.
//
// A row is known by its place in BoardProtocol::parameters(), a page by its place in
// BoardProtocol::pages(); everything here follows from those two numbers.
#pragma once

#include <QRect>
#include <QString>

namespace ParameterLayout {

struct RowGeometry
{
    QRect group;
    QRect writeButton;
    QRect readButton;
};

// Within its page: row 0 is the upper row, row 1 the lower one.
RowGeometry rowGeometry(int row);
inline constexpr int RowsPerPage = 2;

QString pageName(int page);
QString groupName(int rowIndex);
QString writeButtonName(int rowIndex);
QString readButtonName(int rowIndex);

// Whether the keyboard visits the page's lower radio group before its upper one.
bool lowerGroupTabsFirst(int page);

} // namespace ParameterLayout
