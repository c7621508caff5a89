// The far side of a pseudo-terminal attached as a COM port, played by the test: every line the
// program sends (cut at LF) is kept, and the test's script says what the board answers to it.
// It watches the line with the test's event loop, so it answers while a child process runs.
#pragma once

#include "protocol/network_settings_protocol.h"
#include "tests/support/pty_board.h"

#include <QByteArray>
#include <QTimer>

#include <functional>
#include <map>
#include <memory>

class SerialResponder
{
public:
    using Script = std::function<QByteArray(const QByteArray &line)>;

    SerialResponder(int portNumber, Script script) : board_(portNumber), script_(std::move(script))
    {
        QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] { poll(); });
        timer_.start(1);
    }

    bool isValid() const { return board_.isValid(); }
    QString devicePath() const { return board_.devicePath(); }
    // Every line so far with its CR LF.
    QByteArray received() const { return taken_; }

    // A board that keeps its settings and answers every request with its code and value.
    static Script regularBoard()
    {
        // Its settings start at the factory values of the settings table.
        auto values =
            std::make_shared<std::map<QByteArray, QByteArray>>(std::map<QByteArray, QByteArray>{
                {"VR", "1.0.7"}, {"MN", "VLM-4RE-ETH"}, {"FR", "OK"}, {"RT", "OK"}});
        for (const NetworkSettingsProtocol::Setting &setting : NetworkSettingsProtocol::settings())
            (*values)[setting.code.toLatin1()] = setting.defaultText.toLatin1();
        return [values](const QByteArray &line) -> QByteArray {
            const QByteArray code = line.left(2);
            if (!values->count(code))
                return {};
            const QByteArray value = line.mid(2).chopped(line.endsWith("\r\n") ? 2 : 0);
            if (!value.isEmpty() && code != "VR" && code != "MN")
                (*values)[code] = value;
            return code + values->at(code) + "\r\n";
        };
    }

private:
    void poll()
    {
        const QByteArray all = board_.received();
        pending_ += all.mid(seen_);
        seen_ = all.size();
        for (qsizetype end = pending_.indexOf('\n'); end >= 0; end = pending_.indexOf('\n')) {
            const QByteArray line = pending_.left(end + 1);
            pending_.remove(0, end + 1);
            taken_ += line;
            if (script_) {
                const QByteArray answer = script_(line);
                if (!answer.isEmpty())
                    board_.write(answer);
            }
        }
    }

    PtyBoard board_;
    Script script_;
    QTimer timer_;
    QByteArray pending_;
    QByteArray taken_;
    qsizetype seen_ = 0;
};
