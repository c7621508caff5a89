// Failures that come faster than anyone can read them: a board sending something other than its
// protocol fails one data event after the other. Each report runs a nested event loop; they may
// nest, but only so deep, and the window keeps taking the board's bytes behind them.
#include "console_window.h"
#include "application.h"
#include "log_reading.h"
#include "loop_wait.h"
#include "raw_board.h"
#include "traffic_log.h"

#include <QLineEdit>
#include <QPushButton>

#include <functional>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Stands in for the modal box: each report runs a nested event loop, as the real one does,
// until the test lets the innermost go.
class NestingPresenter : public MessagePresenter
{
public:
    void showError(const QString &, const QString &text) override
    {
        shown.append(text);
        QEventLoop loop;
        open_.push_back(&loop);
        deepest = qMax(deepest, int(open_.size()));
        loop.exec();
        open_.pop_back();
    }
    int depth() const { return int(open_.size()); }
    void closeInnermost()
    {
        if (!open_.empty())
            open_.back()->quit();
    }

    QStringList shown;
    int deepest = 0;

private:
    std::vector<QEventLoop *> open_;
};

// Closes the innermost report on every turn of the event loop once released.
struct Closer
{
    explicit Closer(NestingPresenter &presenter)
    {
        QObject::connect(&timer, &QTimer::timeout, [&presenter, this] {
            ++ticks;
            if (!released && releaseWhen)
                released = releaseWhen();
            if (released)
                presenter.closeInnermost();
        });
        timer.start(0);
    }
    QTimer timer;
    int ticks = 0;
    bool released = false;
    std::function<bool()> releaseWhen;
};

} // namespace

class ReportFloodTest : public QObject
{
    Q_OBJECT

private slots:
    void reportsNestOnlySoDeepAndWaitTheirTurn();
    void consoleKeepsReadingBehindTheReports();
};

void ReportFloodTest::reportsNestOnlySoDeepAndWaitTheirTurn()
{
    NestingPresenter presenter;
    Application application(&presenter);
    constexpr int Failures = 3000;
    for (int i = 0; i < Failures; ++i)
        application.guard().run([i] { throw Failure(u"failure %1"_s.arg(i)); });

    Closer closer(presenter);
    // While the reports stand open the event loop goes on turning inside the innermost one.
    QTimer::singleShot(200, [&] { closer.released = true; });
    QVERIFY(runUntil([&] { return closer.released && presenter.depth() == 0; }, 60000));
    QVERIFY(closer.ticks > 100);
    QCOMPARE(presenter.deepest, DefaultErrorHandler::MaxOpenReports);
    // The first ones open at once and the next ones wait, in order; the rest are not shown. (A
    // few more than the waiting room may come through: those the event loop takes up while
    // some of the first boxes are closing.)
    const int room = DefaultErrorHandler::MaxOpenReports + DefaultErrorHandler::MaxWaitingReports;
    QVERIFY(presenter.shown.size() >= room);
    QVERIFY(presenter.shown.size() <= room + DefaultErrorHandler::MaxOpenReports);
    for (int i = 0; i < presenter.shown.size(); ++i)
        QCOMPARE(presenter.shown[i], u"failure %1."_s.arg(i));
    const qsizetype shown = presenter.shown.size();
    // Later failures are reported again as usual.
    application.guard().run([] { throw Failure(u"later"_s); });
    QVERIFY(runUntil([&] { return presenter.shown.size() == shown + 1 && presenter.depth() == 0; },
                     5000));
    QCOMPARE(presenter.shown.last(), u"later."_s);
}

void ReportFloodTest::consoleKeepsReadingBehindTheReports()
{
    NestingPresenter presenter;
    Application application(&presenter);
    application.createWindows();
    ConsoleWindow &form = *application.consoleWindow();
    form.show();
    RawBoard board;
    form.MaskEdit1->setText(u"127.0.0.1"_s);
    form.MaskEdit2->setText(QString::number(board.port()));
    QTest::mouseClick(form.Button1, Qt::LeftButton);
    QVERIFY(runUntil([&] { return form.ClientSocket1->isConnected(); }, 5000));
    QVERIFY(board.accept());

    // Two megabytes without a ";": every block the console reads fails to convert. The reports
    // are held open until all of it is in the log.
    const QByteArray garbage(2 * 1024 * 1024, 'g');
    const auto logged = [&] {
        qsizetype characters = 0;
        for (const QString &entry : LogReading::joinedEntries(*form.Memo1))
            characters += entry.size() - TrafficLog::RxPrefix.size();
        return characters;
    };
    Closer closer(presenter);
    int depthWhenAllLogged = 0;
    closer.releaseWhen = [&] {
        if (logged() != garbage.size())
            return false;
        depthWhenAllLogged = presenter.depth();
        return true;
    };
    QVERIFY(board.write(garbage));
    QVERIFY(runUntil([&] { return closer.released && presenter.depth() == 0; }, 30000));
    QVERIFY(depthWhenAllLogged > 1); // it all came in behind the open reports
    QCOMPARE(presenter.deepest, DefaultErrorHandler::MaxOpenReports);
    QVERIFY(presenter.shown.size() > DefaultErrorHandler::MaxOpenReports);
    QVERIFY(form.ClientSocket1->isConnected());
}

QTEST_MAIN(ReportFloodTest)
#include "tst_report_flood.moc"
