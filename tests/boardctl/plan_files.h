// What the provisioning tests share: a plan written to a file of its own folder, a report
// file read back line by line, and boards played on 127.0.0.1 that answer after a while, so that
// a run of them takes long enough to be stopped, or met by a second run, in the middle.
#pragma once

#include "tests/boardctl/boardctl_run.h"
#include "tests/boardctl/scripted_board.h"

#include <QFile>
#include <QTemporaryDir>

#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

class PlanFile
{
public:
    explicit PlanFile(const QString &text, const QString &name = u"plan.csv"_s)
    {
        QFile file(folder_.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(text.toUtf8());
        path_ = file.fileName();
    }
    QString path() const { return path_; }

private:
    QTemporaryDir folder_;
    QString path_;
};

inline QList<QJsonObject> fileLines(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return BoardCtlRun::lines(QString::fromUtf8(file.readAll()));
}

// Boards that answer each message after a while, so that a run of them takes long enough to
// be stopped in the middle.
struct SlowFleet
{
    explicit SlowFleet(int count, int delayMs)
    {
        for (int i = 0; i < count; ++i) {
            auto regular = ScriptedBoard::regularBoard();
            boards.push_back(
                std::make_unique<ScriptedBoard>([regular, delayMs](const QByteArray &m) {
                    ScriptedBoard::Answer answer = regular(m);
                    answer.delayMs = delayMs;
                    return answer;
                }));
        }
    }
    QString plan() const
    {
        QString text = u"board,tcp,1,2,3\n"_s;
        for (std::size_t i = 0; i < boards.size(); ++i)
            text += u"b%1,"_s.arg(i + 1) + boards[i]->address() + u",1,1,1\n"_s;
        return text;
    }
    std::vector<std::unique_ptr<ScriptedBoard>> boards;
};
