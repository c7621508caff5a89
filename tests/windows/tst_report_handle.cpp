// The client's report file on Windows: a second opening of a report at work is held off at
// once (a byte-range lock, which Windows keeps per handle, so two handles of one process show
// it), while a reader of its lines is not; a write goes on at the end whole; the system's own
// texts for what fails.
#include "tools/boardctl/report/report_handle.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using BoardCtl::ReportHandle;
using namespace Qt::StringLiterals;

class ReportHandleTest : public QObject
{
    Q_OBJECT

private slots:
    void secondOpeningHeldOff();
    void linesWrittenAtTheEnd();
    void systemsOwnText();
};

void ReportHandleTest::secondOpeningHeldOff()
{
    QTemporaryDir folder;
    const QString path = folder.filePath(u"r.jsonl"_s);
    QString error;
    auto first = std::make_unique<ReportHandle>();
    QCOMPARE(first->openToWrite(path, &error), ReportHandle::Opened::Yes);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QVERIFY(first->created() && first->isRegular());
    QVERIFY(first->append("{\"schema\":2}\n", &error));

    ReportHandle second;
    QCOMPARE(second.openToWrite(path, &error), ReportHandle::Opened::Held);
    ReportHandle reader;
    QCOMPARE(reader.openToRead(path, &error), ReportHandle::Opened::Held);
    // A program that only reads the lines (an editor, type) is not kept from them.
    QFile lines(path);
    QVERIFY(lines.open(QIODevice::ReadOnly));
    QCOMPARE(lines.readAll(), QByteArray("{\"schema\":2}\n"));
    lines.close();

    first.reset();
    ReportHandle after;
    QCOMPARE(after.openToWrite(path, &error), ReportHandle::Opened::Yes);
    QVERIFY(!after.created());
}

void ReportHandleTest::linesWrittenAtTheEnd()
{
    QTemporaryDir folder;
    const QString path = folder.filePath(u"r.jsonl"_s);
    {
        QFile earlier(path);
        QVERIFY(earlier.open(QIODevice::WriteOnly));
        earlier.write("one\n");
    }
    ReportHandle handle;
    QString error;
    QCOMPARE(handle.openToWrite(path, &error), ReportHandle::Opened::Yes);
    // Opened, never truncated.
    QCOMPARE(handle.size(), 4);
    QVERIFY(handle.append("two\n", &error));
    QCOMPARE(handle.size(), 8);
    char buffer[16] = {};
    QCOMPARE(handle.read(0, buffer, sizeof buffer, &error), 8);
    QCOMPARE(QByteArray(buffer, 8), QByteArray("one\ntwo\n"));
    QVERIFY(handle.isFile(path));
    QVERIFY(!handle.isFile(folder.filePath(u"other.jsonl"_s)));
    QVERIFY(handle.truncate(4, &error));
    QVERIFY(handle.append("three\n", &error));
    QCOMPARE(handle.read(0, buffer, sizeof buffer, &error), 10);
    QCOMPARE(QByteArray(buffer, 10), QByteArray("one\nthree\n"));
}

void ReportHandleTest::systemsOwnText()
{
    QTemporaryDir folder;
    ReportHandle handle;
    QString error;
    QCOMPARE(handle.openToWrite(folder.filePath(u"no such folder/r.jsonl"_s), &error),
             ReportHandle::Opened::Failed);
    QVERIFY2(error.contains(u"path"_s, Qt::CaseInsensitive), qPrintable(error));
    ReportHandle reader;
    QCOMPARE(reader.openToRead(folder.filePath(u"absent.jsonl"_s), &error),
             ReportHandle::Opened::Failed);
    QVERIFY2(error.contains(u"file"_s, Qt::CaseInsensitive), qPrintable(error));
}

QTEST_GUILESS_MAIN(ReportHandleTest)
#include "tst_report_handle.moc"
