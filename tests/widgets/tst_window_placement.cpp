// Where a window that does not fit the screen's work area is put: moved as little as it takes,
// its title bar (the top left) kept on the work area first.
#include "widgets/window_placement.h"

#include <QRect>
#include <QTest>

class WindowPlacementTest : public QObject
{
    Q_OBJECT

private slots:
    void keptOnWorkArea_data();
    void keptOnWorkArea();
};

void WindowPlacementTest::keptOnWorkArea_data()
{
    QTest::addColumn<QRect>("frame");
    QTest::addColumn<QRect>("kept");
    // A laptop's work area at 200 %: 683 by 366, a taskbar below.
    QTest::newRow("inside: where it is") << QRect(10, 20, 300, 200) << QRect(10, 20, 300, 200);
    QTest::newRow("taller, centred above the top: title bar at the top")
        << QRect(170, -113, 344, 593) << QRect(170, 0, 344, 593);
    QTest::newRow("off the right and the bottom: moved back in")
        << QRect(500, 300, 300, 100) << QRect(383, 266, 300, 100);
    QTest::newRow("wider and taller than it all: top left on it")
        << QRect(-50, -50, 900, 600) << QRect(0, 0, 900, 600);
}

void WindowPlacementTest::keptOnWorkArea()
{
    QFETCH(QRect, frame);
    QFETCH(QRect, kept);
    QCOMPARE(::keptOnWorkArea(frame, QRect(0, 0, 683, 366)), kept);
}

QTEST_APPLESS_MAIN(WindowPlacementTest)

#include "tst_window_placement.moc"
