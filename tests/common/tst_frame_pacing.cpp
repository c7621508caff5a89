// Frame pacing: a window that changes all the time is painted at most once a frame, and the
// last change is painted all the same.
#include "frame_pacing.h"

#include <QElapsedTimer>
#include <QPaintEvent>
#include <QTest>
#include <QWidget>

namespace {

class PaintCounter : public QWidget
{
public:
    using QWidget::QWidget;
    int paints = 0;

protected:
    void paintEvent(QPaintEvent *) override { ++paints; }
};

struct PacedWindow
{
    QWidget window;
    PaintCounter *child = new PaintCounter(&window);

    PacedWindow()
    {
        new FramePacing(&window);
        window.resize(200, 100);
        child->setGeometry(10, 10, 100, 50);
        window.show();
    }
};

// Changes the child every turn of the event loop, `repaintAtOnce` asking for the paint at once
// the way a status bar does, for the given time; returns how many turns it made.
int changeContinuously(PaintCounter *child, int milliseconds, bool repaintAtOnce)
{
    QElapsedTimer clock;
    clock.start();
    int turns = 0;
    while (clock.elapsed() < milliseconds) {
        if (repaintAtOnce)
            child->repaint();
        else
            child->update();
        QCoreApplication::processEvents();
        ++turns;
    }
    return turns;
}

} // namespace

class FramePacingTest : public QObject
{
    Q_OBJECT

private slots:
    void paintsAtMostOnceAFrame_data();
    void paintsAtMostOnceAFrame();
    void theLastChangeIsPainted();
};

void FramePacingTest::paintsAtMostOnceAFrame_data()
{
    QTest::addColumn<bool>("repaintAtOnce");
    QTest::newRow("update") << false;
    QTest::newRow("repaint") << true;
}

void FramePacingTest::paintsAtMostOnceAFrame()
{
    QFETCH(bool, repaintAtOnce);
    PacedWindow paced;
    QVERIFY(QTest::qWaitForWindowExposed(&paced.window));
    QTRY_VERIFY(paced.child->paints > 0);
    const int before = paced.child->paints;
    constexpr int Period = 330;
    const int turns = changeContinuously(paced.child, Period, repaintAtOnce);
    const int paints = paced.child->paints - before;
    qInfo("%d paints for %d changes in %d ms", paints, turns, Period);
    QVERIFY(turns > 100); // otherwise the machine is too slow for this to say anything
    QVERIFY(paints >= 1);
    QVERIFY(paints <= Period / FramePacing::FrameIntervalMs + 2);
}

void FramePacingTest::theLastChangeIsPainted()
{
    PacedWindow paced;
    QVERIFY(QTest::qWaitForWindowExposed(&paced.window));
    QTRY_VERIFY(paced.child->paints > 0);
    // A change right after a frame has gone out is held back, not lost.
    paced.child->update();
    QCoreApplication::processEvents();
    const int painted = paced.child->paints;
    paced.child->update();
    QTRY_VERIFY(paced.child->paints > painted);
}

QTEST_MAIN(FramePacingTest)
#include "tst_frame_pacing.moc"
