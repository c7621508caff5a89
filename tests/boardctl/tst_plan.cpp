// Provisioning plans: the CSV reader, both plan formats with the same boards, the steps a row
// becomes, and every kind of mistake refused with the row and the cell it is in.
#include "tools/boardctl/csv_reader.h"
#include "tools/boardctl/provision_plan.h"

#include <QTemporaryDir>
#include <QTest>

using namespace BoardCtl;
using namespace Qt::StringLiterals;

namespace {

QStringList stepLabels(const QList<TcpStep> &steps)
{
    QStringList labels;
    for (const TcpStep &step : steps)
        labels << step.label();
    return labels;
}

QStringList stepLabels(const QList<SerialStep> &steps)
{
    QStringList labels;
    for (const SerialStep &step : steps)
        labels << step.label();
    return labels;
}

} // namespace

class PlanTest : public QObject
{
    Q_OBJECT

private slots:
    void csvRows_data();
    void csvRows();
    void unclosedQuote();
    void sameBoardsInBothFormats_data();
    void sameBoardsInBothFormats();
    void stepsOfARow();
    void verifyNone();
    void refusals_data();
    void refusals();
    void formatFromNameOrContent_data();
    void formatFromNameOrContent();
    void readsFiles();
};

void PlanTest::csvRows_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<QStringList>>("rows");
    QTest::addColumn<QList<int>>("lines");

    QTest::newRow("plain") << u"a,b\n1,2\n"_s
                           << QList<QStringList>{{u"a"_s, u"b"_s}, {u"1"_s, u"2"_s}}
                           << QList<int>{1, 2};
    QTest::newRow("CR LF, no last line end")
        << u"a,b\r\n1,2"_s << QList<QStringList>{{u"a"_s, u"b"_s}, {u"1"_s, u"2"_s}}
        << QList<int>{1, 2};
    QTest::newRow("quotes") << u"a,b\n\"x,y\",\"say \"\"hi\"\"\"\n"_s
                            << QList<QStringList>{{u"a"_s, u"b"_s}, {u"x,y"_s, u"say \"hi\""_s}}
                            << QList<int>{1, 2};
    QTest::newRow("line end in quotes, then the next line")
        << u"a\n\"1\n2\"\n3\n"_s << QList<QStringList>{{u"a"_s}, {u"1\n2"_s}, {u"3"_s}}
        << QList<int>{1, 2, 4};
    QTest::newRow("semicolons") << u"a;b\n1;2\n"_s
                                << QList<QStringList>{{u"a"_s, u"b"_s}, {u"1"_s, u"2"_s}}
                                << QList<int>{1, 2};
    QTest::newRow("byte order mark, comment and blank lines")
        << u"\uFEFFa,b\n# a comment\n\n1,2\n"_s
        << QList<QStringList>{{u"a"_s, u"b"_s}, {u"1"_s, u"2"_s}} << QList<int>{1, 4};
    QTest::newRow("empty cells") << u"a,b,c\n,,\n"_s
                                 << QList<QStringList>{{u"a"_s, u"b"_s, u"c"_s},
                                                       {u""_s, u""_s, u""_s}}
                                 << QList<int>{1, 2};
}

void PlanTest::csvRows()
{
    QFETCH(QString, text);
    QFETCH(QList<QStringList>, rows);
    QFETCH(QList<int>, lines);
    QString error;
    const auto read = readCsv(text, &error);
    QVERIFY2(read, qPrintable(error));
    QCOMPARE(read->size(), rows.size());
    for (qsizetype i = 0; i < rows.size(); ++i) {
        QCOMPARE((*read)[i].fields, rows[i]);
        QCOMPARE((*read)[i].line, lines[i]);
    }
}

void PlanTest::unclosedQuote()
{
    QString error;
    QVERIFY(!readCsv(u"a\n1\n\"open\n"_s, &error));
    QVERIFY2(error.contains(u"line 3"_s), qPrintable(error));
}

void PlanTest::sameBoardsInBothFormats_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("format");
    QTest::newRow("CSV") << QByteArray(
                                "board,serial,tcp,li,lp,1,52,53,verify\n"
                                "bay-01,COM5,127.0.0.1:2051,10.0.0.21,2051,1,2,0,set vr=1.0.7\n"
                                ",,localhost,,,0,,,\n")
                         << int(PlanFormat::Csv);
    QTest::newRow("JSON object") << QByteArray(R"({"boards": [
             {"board": "bay-01", "serial": "COM5", "tcp": "127.0.0.1:2051",
              "settings": {"li": "10.0.0.21", "lp": 2051},
              "parameters": {"1": 1, "52": "2", "53": 0}, "verify": "set vr=1.0.7"},
             {"tcp": "localhost", "parameters": {"1": 0}}]})")
                                 << int(PlanFormat::Json);
    QTest::newRow("JSON array, verify as words") << QByteArray(R"([
             {"board": "bay-01", "serial": "COM5", "tcp": "127.0.0.1:2051",
              "settings": {"LI": "10.0.0.21", "lp": "2051"},
              "parameters": {"1": 1, "52": 2, "53": 0}, "verify": ["set", "VR=1.0.7"]},
             {"tcp": "localhost", "parameters": {"1": 0}}])")
                                                 << int(PlanFormat::Json);
}

void PlanTest::sameBoardsInBothFormats()
{
    QFETCH(QByteArray, content);
    QFETCH(int, format);
    QString error;
    const auto plan = parsePlan(content, PlanFormat(format), &error);
    QVERIFY2(plan, qPrintable(error));
    QCOMPARE(plan->boards.size(), 2);
    const BoardPlan &first = plan->boards[0];
    QCOMPARE(first.name, u"bay-01"_s);
    QCOMPARE(first.comNumber, 5);
    QCOMPARE(first.tcp, (TcpTarget{u"127.0.0.1"_s, 2051}));
    QCOMPARE(first.settings,
             (QList<SettingValue>{{u"LI"_s, u"10.0.0.21"_s}, {u"LP"_s, u"2051"_s}}));
    QCOMPARE(first.parameters, (QList<ParameterValue>{{1, 1}, {52, 2}, {53, 0}}));
    QVERIFY(first.verifySet);
    QCOMPARE(first.settingChecks, (QList<SettingValue>{{u"VR"_s, u"1.0.7"_s}}));
    // A row without a name is named by its link.
    const BoardPlan &second = plan->boards[1];
    QCOMPARE(second.name, u"localhost:2051"_s);
    QVERIFY(!second.comNumber);
    QCOMPARE(second.parameters, (QList<ParameterValue>{{1, 0}}));
}

void PlanTest::stepsOfARow()
{
    QString error;
    const auto plan = parsePlan("tcp,serial,1,53,22,li,mc,verify\n"
                                "h,COM2,1,0,1,10.0.0.9,40:D8:55:10:40:01,set 4=0 mn=VLM\n",
                                PlanFormat::Csv, &error);
    QVERIFY2(plan, qPrintable(error));
    const BoardPlan &board = plan->boards.front();
    // The acknowledge first, so that how the board answers the other writes is known.
    QCOMPARE(stepLabels(board.tcpSteps()),
             (QStringList{u"set 53=0"_s, u"set 1=1"_s, u"set 22=1"_s, u"verify 53=0"_s,
                          u"verify 1=1"_s, u"verify 22=1"_s, u"verify 4=0"_s}));
    QCOMPARE(
        stepLabels(board.serialSteps()),
        (QStringList{u"set li=10.0.0.9"_s, u"set mc=40:D8:55:10:40:01"_s, u"verify li=10.0.0.9"_s,
                     u"verify mc=40:D8:55:10:40:01"_s, u"verify mn=VLM"_s}));
}

void PlanTest::verifyNone()
{
    QString error;
    const auto plan = parsePlan("tcp,1,verify\nh,1,none\nh,1,4=1\n", PlanFormat::Csv, &error);
    QVERIFY2(plan, qPrintable(error));
    QCOMPARE(stepLabels(plan->boards[0].tcpSteps()), QStringList{u"set 1=1"_s});
    // Checks of its own replace the read-back of what the row sets.
    QCOMPARE(stepLabels(plan->boards[1].tcpSteps()), (QStringList{u"set 1=1"_s, u"verify 4=1"_s}));
}

void PlanTest::refusals_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("format");
    QTest::addColumn<QStringList>("named");
    const int csv = int(PlanFormat::Csv), json = int(PlanFormat::Json);

    QTest::newRow("empty") << QByteArray() << csv << QStringList{u"no header"_s};
    QTest::newRow("unknown column")
        << QByteArray("tcp,relay1\nh,1\n") << csv << QStringList{u"line 1"_s, u"\"relay1\""_s};
    QTest::newRow("column twice") << QByteArray("tcp,1,1\nh,1,0\n") << csv
                                  << QStringList{u"\"1\" comes twice"_s};
    QTest::newRow("value out of range")
        << QByteArray("tcp,52\nh,0\nh,3\n") << csv << QStringList{u"line 3"_s, u"parameter 52"_s};
    QTest::newRow("bad address") << QByteArray("tcp,li\nh:70000,10.0.0.1\n") << csv
                                 << QStringList{u"line 2"_s, u"65535"_s};
    QTest::newRow("bad IP") << QByteArray("serial,li\nCOM3,10.0.0\n") << csv
                            << QStringList{u"line 2"_s, u"IPv4"_s};
    QTest::newRow("setting without serial")
        << QByteArray("tcp,lp\nh,2052\n") << csv << QStringList{u"line 2"_s, u"lp"_s, u"serial"_s};
    QTest::newRow("parameter without tcp")
        << QByteArray("serial,1\nCOM3,1\n") << csv << QStringList{u"line 2"_s, u"tcp"_s};
    QTest::newRow("no link") << QByteArray("board,1\nbay,1\n") << csv
                             << QStringList{u"line 2"_s, u"reaches no board"_s};
    QTest::newRow("more cells") << QByteArray("tcp\nh,1\n") << csv
                                << QStringList{u"line 2"_s, u"more cells"_s};
    QTest::newRow("none and checks")
        << QByteArray("tcp,verify\nh,none 1=1\n") << csv << QStringList{u"\"none\" goes alone"_s};
    QTest::newRow("bad check") << QByteArray("tcp,verify\nh,relay=1\n") << csv
                               << QStringList{u"line 2"_s, u"\"relay\""_s};
    QTest::newRow("empty version check") << QByteArray("serial,verify\nCOM1,vr=\n") << csv
                                         << QStringList{u"checks against nothing"_s};
    QTest::newRow("not JSON") << QByteArray("{\"boards\": [") << json << QStringList{u"not JSON"_s};
    QTest::newRow("no boards array")
        << QByteArray("{\"board\": {}}") << json << QStringList{u"\"boards\""_s};
    QTest::newRow("unknown key") << QByteArray("[{\"tcp\": \"h\", \"relays\": {}}]") << json
                                 << QStringList{u"board 1"_s, u"\"relays\""_s};
    QTest::newRow("parameter as a fraction")
        << QByteArray("[{\"tcp\": \"h\"}, {\"tcp\": \"h\", \"parameters\": {\"1\": 0.5}}]") << json
        << QStringList{u"board 2"_s, u"whole number"_s};
    QTest::newRow("setting out of range")
        << QByteArray("[{\"serial\": \"COM1\", \"settings\": {\"lp\": 70000}}]") << json
        << QStringList{u"board 1"_s, u"port"_s};
    QTest::newRow("tcp not a text")
        << QByteArray("[{\"tcp\": 2051}]") << json << QStringList{u"\"tcp\" must be a text"_s};
    QTest::newRow("board not an object")
        << QByteArray("[\"h\"]") << json << QStringList{u"board 1"_s, u"object"_s};
}

void PlanTest::refusals()
{
    QFETCH(QByteArray, content);
    QFETCH(int, format);
    QFETCH(QStringList, named);
    QString error;
    QVERIFY(!parsePlan(content, PlanFormat(format), &error));
    for (const QString &part : named)
        QVERIFY2(error.contains(part), qPrintable(error));
}

void PlanTest::formatFromNameOrContent_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("format");
    QTest::newRow("json name") << u"plan.JSON"_s << QByteArray("tcp\n") << int(PlanFormat::Json);
    QTest::newRow("csv name") << u"plan.csv"_s << QByteArray("[]") << int(PlanFormat::Csv);
    QTest::newRow("array") << u"-"_s << QByteArray("  [{}]") << int(PlanFormat::Json);
    QTest::newRow("text") << u"plan.txt"_s << QByteArray("tcp\nh\n") << int(PlanFormat::Csv);
}

void PlanTest::formatFromNameOrContent()
{
    QFETCH(QString, path);
    QFETCH(QByteArray, content);
    QTEST(int(planFormatOf(path, content)), "format");
}

void PlanTest::readsFiles()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QString error;
    QVERIFY(!readPlan(folder.filePath(u"missing.csv"_s), &error));
    QVERIFY2(error.contains(u"missing.csv"_s), qPrintable(error));

    QFile empty(folder.filePath(u"empty.csv"_s));
    QVERIFY(empty.open(QIODevice::WriteOnly));
    empty.write("board,tcp\n");
    empty.close();
    QVERIFY(!readPlan(empty.fileName(), &error));
    QVERIFY2(error.contains(u"no board"_s), qPrintable(error));

    QFile plan(folder.filePath(u"plan"_s));
    QVERIFY(plan.open(QIODevice::WriteOnly));
    plan.write("[{\"tcp\": \"127.0.0.1\"}]");
    plan.close();
    const auto read = readPlan(plan.fileName(), &error);
    QVERIFY2(read, qPrintable(error));
    QCOMPARE(read->boards.size(), 1);
}

QTEST_GUILESS_MAIN(PlanTest)
#include "tst_plan.moc"
