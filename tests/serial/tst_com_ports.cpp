// COM numbers to devices: the fixed table and the user's override links.
#include "serial/com_ports.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

class TestComPorts : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void tableGivesTheUsualDevices_data();
    void tableGivesTheUsualDevices();
    void overrideFolderIsTheUsersOwn();
    void overrideLinkWins();
    void brokenOverrideGivesNoDevice();
    void allPathsAtOnceAgreeWithEachPath();

private:
    QString linkFor(int portNumber) const
    {
        return ComPorts::overrideFolder() + QStringLiteral("/COM%1").arg(portNumber);
    }
    // An empty file standing in for a device.
    static bool createFile(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::WriteOnly);
    }
    QTemporaryDir targets_;
};

void TestComPorts::init()
{
    QVERIFY(QDir().mkpath(ComPorts::overrideFolder()));
}

void TestComPorts::cleanup()
{
    QDir(ComPorts::overrideFolder()).removeRecursively();
}

void TestComPorts::tableGivesTheUsualDevices_data()
{
    QTest::addColumn<int>("portNumber");
    QTest::addColumn<QString>("device");

    QTest::newRow("COM0") << 0 << QString();
    QTest::newRow("COM1") << 1 << "/dev/ttyS0";
    QTest::newRow("COM32") << 32 << "/dev/ttyS31";
    QTest::newRow("COM33") << 33 << "/dev/ttyUSB0";
    QTest::newRow("COM64") << 64 << "/dev/ttyUSB31";
    QTest::newRow("COM65") << 65 << "/dev/ttyACM0";
    QTest::newRow("COM96") << 96 << "/dev/ttyACM31";
    QTest::newRow("COM97") << 97 << QString();
    QTest::newRow("COM256") << 256 << QString();
    QTest::newRow("negative") << -1 << QString();
}

void TestComPorts::tableGivesTheUsualDevices()
{
    QFETCH(int, portNumber);
    QFETCH(QString, device);

    QCOMPARE(ComPorts::tableDevice(portNumber), device);
    // Without an override link the user sees the table's device.
    QCOMPARE(ComPorts::devicePath(portNumber), device);
}

void TestComPorts::overrideFolderIsTheUsersOwn()
{
    const QString dataHome = QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME"));
    if (dataHome.isEmpty())
        QSKIP("XDG_DATA_HOME is not set; run through CTest");
    QCOMPARE(ComPorts::overrideFolder(), dataHome + QStringLiteral("/VelmoraBoardTool/ports"));
}

void TestComPorts::overrideLinkWins()
{
    QVERIFY(targets_.isValid());
    const QString device = targets_.filePath(QStringLiteral("device"));
    QVERIFY(createFile(device));
    // A chain of links: the user sees what the entry points at, the port opens the end of it.
    const QString hop = targets_.filePath(QStringLiteral("hop"));
    QVERIFY(QFile::link(device, hop));
    QVERIFY(QFile::link(hop, linkFor(5)));
    QVERIFY(QFile::link(device, linkFor(200)));

    QCOMPARE(ComPorts::devicePath(5), hop);
    QCOMPARE(ComPorts::openPath(5), QFileInfo(device).canonicalFilePath());
    QCOMPARE(ComPorts::devicePath(200), device);
    QCOMPARE(ComPorts::openPath(200), QFileInfo(device).canonicalFilePath());
    // Other numbers keep the table.
    QCOMPARE(ComPorts::devicePath(6), QStringLiteral("/dev/ttyS5"));
}

void TestComPorts::brokenOverrideGivesNoDevice()
{
    const QString missing = targets_.filePath(QStringLiteral("gone"));
    QVERIFY(QFile::link(missing, linkFor(3)));
    QCOMPARE(ComPorts::devicePath(3), missing);
    // Never a quiet fall-back to /dev/ttyS2: the user asked for the other device.
    QCOMPARE(ComPorts::openPath(3), QString());
}

void TestComPorts::allPathsAtOnceAgreeWithEachPath()
{
    // Every kind of entry the folder may hold: a link, a chain of links, a broken link, a plain
    // file, a folder, and names that are not ports at all.
    const QTemporaryDir targets;
    QVERIFY(targets.isValid());
    const QString device = targets.filePath(QStringLiteral("device"));
    QVERIFY(createFile(device));
    const QString hop = targets.filePath(QStringLiteral("hop"));
    QVERIFY(QFile::link(device, hop));
    QVERIFY(QFile::link(device, linkFor(1)));
    QVERIFY(QFile::link(hop, linkFor(40)));
    QVERIFY(QFile::link(targets.filePath(QStringLiteral("gone")), linkFor(97)));
    QVERIFY(createFile(linkFor(120)));
    QVERIFY(QDir().mkpath(linkFor(256)));
    QVERIFY(QFile::link(device, ComPorts::overrideFolder() + QStringLiteral("/COM300")));
    QVERIFY(QFile::link(device, ComPorts::overrideFolder() + QStringLiteral("/com2")));

    const QStringList all = ComPorts::devicePaths(256);
    QCOMPARE(all.size(), 256);
    for (int n = 1; n <= 256; ++n)
        QCOMPARE(all.at(n - 1), ComPorts::devicePath(n));
    QCOMPARE(all.at(0), device);
    QCOMPARE(all.at(96), targets.filePath(QStringLiteral("gone")));
    QCOMPARE(all.at(1), QStringLiteral("/dev/ttyS1"));
}

QTEST_GUILESS_MAIN(TestComPorts)
#include "tst_com_ports.moc"
