// velmora-boardctl as a child process of a test: started with its arguments, the test's own
// event loop served while it runs (so boards played inside the test answer it), and what it
// printed and its exit status kept. Every record read back from it (a report's lines, a
// command's --json object) is held to the schema file the program ships: one it does not
// describe fails the test that read it.
#pragma once

#include "tests/boardctl/report_schema.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTest>

struct BoardCtlRun
{
    int exitCode = -1; // -1: it did not end by itself in time
    QString out;
    QString err;

    QJsonObject json() const
    {
        const QJsonObject object = QJsonDocument::fromJson(out.toUtf8()).object();
        holdToSchema(object);
        return object;
    }

    static void holdToSchema(const QJsonObject &record)
    {
        const QString wrong = ReportSchema::shipped().check(record);
        if (!wrong.isEmpty())
            QTest::qVerify(false, "the record is one the schema describes", qPrintable(wrong),
                           __FILE__, __LINE__);
    }

    // A provisioning report in JSON Lines (--json, or a --report file's text): every line an
    // object, or an empty list when one is not.
    static QList<QJsonObject> lines(const QString &text)
    {
        QList<QJsonObject> objects;
        for (const QString &line : text.split(u'\n', Qt::SkipEmptyParts)) {
            QJsonParseError error{};
            const QJsonDocument document = QJsonDocument::fromJson(line.toUtf8(), &error);
            if (error.error != QJsonParseError::NoError || !document.isObject())
                return {};
            holdToSchema(document.object());
            objects << document.object();
        }
        return objects;
    }
    // The summary's fields and "boards", the board objects in the order they came.
    static QJsonObject report(const QString &text)
    {
        QJsonObject whole;
        QJsonArray boards;
        for (const QJsonObject &object : lines(text)) {
            const QString type = object.value(QStringLiteral("type")).toString();
            if (type == QStringLiteral("board"))
                boards.append(object);
            else if (type == QStringLiteral("summary"))
                for (auto it = object.begin(); it != object.end(); ++it)
                    whole.insert(it.key(), it.value());
        }
        whole.insert(QStringLiteral("boards"), boards);
        return whole;
    }
    QJsonObject report() const { return report(out); }
};

inline QString boardCtlProgram()
{
    return QStringLiteral(VBT_BOARDCTL);
}

// Starts the program; the caller serves the loop and collects with finishBoardCtl().
inline void startBoardCtl(QProcess &process, const QStringList &arguments)
{
    process.start(boardCtlProgram(), arguments);
}

inline BoardCtlRun finishBoardCtl(QProcess &process, int timeoutMs = 30000)
{
    BoardCtlRun run;
    const bool ended =
        QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, timeoutMs);
    if (!ended) {
        process.kill();
        process.waitForFinished(5000);
    }
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    if (ended && process.exitStatus() == QProcess::NormalExit)
        run.exitCode = process.exitCode();
    return run;
}

inline BoardCtlRun runBoardCtl(const QStringList &arguments, int timeoutMs = 30000)
{
    QProcess process;
    startBoardCtl(process, arguments);
    return finishBoardCtl(process, timeoutMs);
}
