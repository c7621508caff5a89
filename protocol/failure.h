// The program's one exception type, and the failure texts it shows, each built in one place.
#pragma once

#include <QString>

#include <exception>

class Failure : public std::exception
{
public:
    explicit Failure(QString text) : text_(std::move(text)), utf8_(text_.toUtf8()) {}

    const QString &text() const noexcept { return text_; }
    const char *what() const noexcept override { return utf8_.constData(); }

private:
    QString text_;
    QByteArray utf8_;
};

namespace FailureText {

// A failure the socket reports through one of its notifications.
QString asynchronousSocketError(int code);

// A failure of one socket call, with the system's description and code.
QString socketCallError(const QString &description, int code, const QString &api);

QString invalidInteger(const QString &text);

QString outputBufferFull();

} // namespace FailureText
