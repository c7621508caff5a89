// Frame pacing: a window that changes all the time is painted at most once a frame, and the
// last change is painted all the same; a change after a quiet spell, and the one a click brings a
// moment after its own repaint, are painted at once.
#include "log/frame_pacing.h"

#include <QElapsedTimer>
#include <QPaintEvent>
#include <QPushButton>
#include <QTest>
#include <QWidget>

using namespace Qt::StringLiterals;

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

// Runs a few passes of the event loop without waiting, far fewer than a held frame would take;
// true as soon as the child has been painted `paints` times.
bool paintedWithoutWaiting(const PaintCounter *child, int paints)
{
    for (int pass = 0; pass < 5 && child->paints < paints; ++pass)
        QCoreApplication::processEvents();
    return child->paints >= paints;
}

// Lets the window stand unchanged for a few frames, so that no frame budget is spent.
void stayQuiet()
{
    QTest::qWait(3 * FramePacing::FrameIntervalMs);
}

} // namespace

class FramePacingTest : public QObject
{
    Q_OBJECT

private slots:
    void paintsAtMostOnceAFrame_data();
    void paintsAtMostOnceAFrame();
    void theLastChangeIsPainted();
    void aChangeAfterQuietIsPaintedAtOnce();
    void aClickAndTheReplyItBringsArePaintedAtOnce();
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

void FramePacingTest::aChangeAfterQuietIsPaintedAtOnce()
{
    PacedWindow paced;
    QVERIFY(QTest::qWaitForWindowExposed(&paced.window));
    QTRY_VERIFY(paced.child->paints > 0);
    stayQuiet();
    const int before = paced.child->paints;
    paced.child->update();
    QVERIFY(paintedWithoutWaiting(paced.child, before + 1));
}

void FramePacingTest::aClickAndTheReplyItBringsArePaintedAtOnce()
{
    PacedWindow paced;
    auto *button = new QPushButton(u"Receber"_s, &paced.window);
    button->setGeometry(120, 10, 60, 25);
    button->show();
    QVERIFY(QTest::qWaitForWindowExposed(&paced.window));
    QTRY_VERIFY(paced.child->paints > 0);
    stayQuiet();

    // The release repaints the button: one frame. The board's reply arrives a moment later and
    // changes the child: a second frame, not held back to the next slot.
    // Timed from before the click: the pacer counts its frame from the release's repaint.
    QElapsedTimer sinceClick;
    sinceClick.start();
    QTest::mouseClick(button, Qt::LeftButton);
    QCoreApplication::processEvents();
    const int before = paced.child->paints;
    paced.child->update();
    QVERIFY(paintedWithoutWaiting(paced.child, before + 1));

    // A third change within the same frame is the start of a burst: it waits for its slot
    // (unless the machine stalled a whole frame meanwhile), and is painted all the same.
    paced.child->update();
    const bool third = paintedWithoutWaiting(paced.child, before + 2);
    if (sinceClick.elapsed() < FramePacing::FrameIntervalMs)
        QVERIFY(!third);
    QTRY_COMPARE(paced.child->paints, before + 2);
}

QTEST_MAIN(FramePacingTest)
#include "tst_frame_pacing.moc"
