// The line-event pacing as a table of what happens and what it says to do.
#include "serial/line_pacing.h"

#include <QTest>

#include <vector>

namespace {

// Drives LinePacing through scripted sequences of events and checks its answer where a step
// expects one. The small builder functions turn each event into a Step, a data row strings Steps
// together, and followsItsTable replays the row against one pacing object, so each answer depends
// on the steps before it. Time is just a number carried in the steps: no clock, timer or device
// takes part. The order within a row therefore matters as much as its values.
constexpr int Interval = 33;
// A read of exactly this many bytes already counts as a stream, as the row with read(110, Trickle,
// ...) shows.
constexpr qsizetype Trickle = 100;

enum class Op
{
    Signal,  // input signalled: expect whether to read
    Fire,    // the slot timer fired: expect whether to read
    Read,    // a read at `now` took `taken` bytes, `flag`: lines wait; expect an Action code
    Start,   // the event is raised at `now`
    Handled, // the handler returned: expect whether to look at the input again
    Hold,    // `flag`: the link's input is full; expect whether the device holds its input
    Unpaced,
    Reset,
};

// What afterRead() says, as one number: raise now, nothing, or start the slot with that delay.
constexpr int Raise = -2;
// Both codes are negative so that they cannot be mistaken for a slot delay in milliseconds.
constexpr int Nothing = -1;

// One row entry for all operations: `expected` holds a bool as 0 or 1, except for Read, where it
// holds a number from code(). Start, Unpaced and Reset check nothing, so their `expected` is
// ignored.
struct Step
{
    Op op;
    qint64 now = 0;
    qsizetype taken = 0;
    bool flag = false;
    int expected = 0;
};

using Steps = std::vector<Step>;

Step signal(bool read)
{
    return {Op::Signal, 0, 0, false, read};
}
Step fire(bool read)
{
    return {Op::Fire, 0, 0, false, read};
}
Step read(qint64 now, qsizetype taken, bool lines, int expected)
{
    return {Op::Read, now, taken, lines, expected};
}
Step start(qint64 now)
{
    return {Op::Start, now};
}
Step handled(bool again)
{
    return {Op::Handled, 0, 0, false, again};
}
Step hold(bool inputFull, bool held)
{
    return {Op::Hold, 0, 0, inputFull, held};
}
Step unpaced()
{
    return {Op::Unpaced};
}
Step reset()
{
    return {Op::Reset};
}

// An event raised at 100 and handled: the next lines within the interval wait.
Steps afterAnEventAt100(Steps rest)
{
    Steps steps = {start(100), handled(false)};
    steps.insert(steps.end(), rest.begin(), rest.end());
    return steps;
}

// Folds the two fields of an Action into one comparable number. A negative startSlotMs means no
// slot; raising and starting a slot together gives -100, which no row expects, so that step fails.
int code(const LinePacing::Action &action)
{
    if (action.raise)
        return action.startSlotMs < 0 ? Raise : -100; // both at once is never right
    return action.startSlotMs < 0 ? Nothing : action.startSlotMs;
}

} // namespace

// Has to stand at global scope, outside the unnamed namespace, because the macro specialises a Qt
// template.
Q_DECLARE_METATYPE(Steps)

class TestLinePacing : public QObject
{
    Q_OBJECT

private slots:
    void followsItsTable_data();
    void followsItsTable();
};

void TestLinePacing::followsItsTable_data()
{
    QTest::addColumn<Steps>("steps");
    QTest::newRow("the first line is raised at once")
        << Steps{signal(true),      read(0, 10, true, Raise), start(0),
                 hold(false, true), handled(false),           hold(false, false)};
    QTest::newRow("no complete line raises nothing")
        << Steps{signal(true), read(0, 5, false, Nothing), hold(false, false)};
    QTest::newRow("a line after a quiet spell is raised at once")
        << afterAnEventAt100({signal(true), read(133, 10, true, Raise)});
    // The delay is what remains of the interval: 100 + 33 - 110 = 23. Ten bytes are below Trickle,
    // so the device holds its input until the slot fires.
    QTest::newRow("a trickle within the interval waits in the device for the slot")
        << afterAnEventAt100({signal(true), read(110, 10, true, 23), hold(false, true),
                              signal(false), fire(true), hold(false, false),
                              read(133, 30, true, Raise)});
    // The second read expects Nothing because the slot started at 110 is still running; a second
    // one must not be started.
    QTest::newRow("a stream within the interval goes on being read") << afterAnEventAt100(
        {signal(true), read(110, Trickle, true, 23), hold(false, false), signal(true),
         read(120, 500, true, Nothing), fire(true), read(133, 50, true, Raise)});
    // At 130 only 30 of the 33 ms have passed, so even a read of 0 bytes asks for a further 3 ms
    // while lines wait.
    QTest::newRow("a slot timer early by a little waits for the rest") << afterAnEventAt100(
        {signal(true), read(110, 10, true, 23), fire(true), read(130, 0, true, 3)});
    // The refused signal is remembered and comes back as handled(true). The interval counts from
    // the event's start at 0, so the read at 1 waits 32 ms.
    QTest::newRow("input during the handler is looked at after it")
        << Steps{signal(true),  read(0, 10, true, Raise), start(0),
                 signal(false), hold(false, true),        handled(true),
                 signal(true),  read(1, 10, true, 32)};
    QTest::newRow("a slot coming during the handler is looked at after it")
        << afterAnEventAt100({signal(true), read(110, 10, true, 23), fire(true),
                              read(133, 10, true, Raise), start(133), fire(false), handled(true)});
    QTest::newRow("a full input is held whatever the pacing")
        << Steps{hold(true, true), unpaced(), hold(true, true)};
    // Without the reset, the read at 111 would fall inside the interval begun at 100.
    QTest::newRow("a released device forgets the slot and the last event")
        << afterAnEventAt100({signal(true), read(110, 10, true, 23), reset(), hold(false, false),
                              signal(true), read(111, 10, true, Raise)});
    QTest::newRow("unpaced, every read that completes a line raises it") << afterAnEventAt100(
        {unpaced(), signal(true), read(101, 10, true, Raise), start(101), signal(false),
         handled(true), signal(true), read(102, 10, true, Raise), start(102), handled(false),
         hold(false, false)});
    QTest::newRow("unpaced, a read without a complete line raises nothing")
        << afterAnEventAt100({unpaced(), signal(true), read(101, 3, false, Nothing)});
    // Switching pacing off does not cancel a running slot: signals stay refused until it fires.
    QTest::newRow("unpaced after a slot was started, the slot still comes")
        << afterAnEventAt100({signal(true), read(110, 10, true, 23), unpaced(), signal(false),
                              fire(true), read(133, 10, true, Raise)});
}

// QVERIFY2 returns from the function at the first mismatch, so later steps never run on a state
// that has already gone wrong.
void TestLinePacing::followsItsTable()
{
    QFETCH(Steps, steps);
    LinePacing pacing(Interval, Trickle);
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const Step &step = steps[i];
        const QByteArray stepText = "step " + QByteArray::number(qulonglong(i));
        // Points into stepText, which must therefore live until the checks below are done.
        const char *at = stepText.constData();
        switch (step.op) {
        case Op::Signal:
            QVERIFY2(pacing.inputSignalled() == bool(step.expected), at);
            break;
        case Op::Fire:
            QVERIFY2(pacing.slotTimerFired() == bool(step.expected), at);
            break;
        case Op::Read:
            QVERIFY2(code(pacing.afterRead(step.now, step.taken, step.flag)) == step.expected, at);
            break;
        case Op::Start:
            pacing.lineEventStarting(step.now);
            break;
        case Op::Handled:
            QVERIFY2(pacing.lineEventHandled() == bool(step.expected), at);
            break;
        case Op::Hold:
            QVERIFY2(pacing.holdInput(step.flag) == bool(step.expected), at);
            break;
        case Op::Unpaced:
            pacing.setPaced(false);
            break;
        case Op::Reset:
            pacing.reset();
            break;
        }
    }
}

QTEST_APPLESS_MAIN(TestLinePacing)
#include "tst_line_pacing.moc"
