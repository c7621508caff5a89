// The board's USB/serial side: a pseudo-terminal whose near end the settings window opens as a
// COM port, answering the network settings protocol.
#pragma once

#include "tools/boardsim/com_link.h"
#include "tools/boardsim/fault_plan.h"
#include "tools/boardsim/message_splitter.h"
#include "tools/boardsim/settings_store.h"
#include "tools/boardsim/timed_writer.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>

class QSocketNotifier;

namespace BoardSim {

class SerialSide : public QObject
{
public:
    // The log prefix names the board in a fleet; empty for a board on its own.
    SerialSide(SettingsStore &store, const FaultPlan &faults, const QString &logPrefix = {},
               QObject *parent = nullptr);
    ~SerialSide() override;

    // Creates the pseudo-terminal and maps it as COMn (0: the first free number).
    bool start(int comNumber, QString *error);
    // The board's USB side goes away: the far end sees its device vanish, the COM link goes.
    void drop();
    // While the board restarts it hears nothing.
    void setAsleep(bool asleep);

    bool isAttached() const { return master_ >= 0; }
    int comNumber() const { return link_.number(); }
    QString devicePath() const { return devicePath_; }

    std::function<void()> onRestart;
    // The fault plan pulled the cable.
    std::function<void()> onDropped;

private:
    void readable();
    void answer(const QByteArray &line);
    void write(const QByteArray &bytes);
    void writeQueued();

    SettingsStore &store_;
    const FaultPlan &faults_;
    QString channel_;
    int master_ = -1;
    int slave_ = -1;
    QString devicePath_;
    ComLink link_;
    QSocketNotifier *reader_ = nullptr;
    QSocketNotifier *writer_ = nullptr;
    QByteArray output_;
    MessageSplitter splitter_;
    TimedWriter answers_;
    int lines_ = 0;
    int answerCount_ = 0;
    bool asleep_ = false;
};

} // namespace BoardSim
