// The program's one exception type, and the failure texts it shows, each built in one place.
#pragma once

#include <QString>
#include <QStringView>

#include <exception>
#include <optional>
#include <utility>

// What a failure is, where one kind can come again and again with a different text each time:
// a board that sends something other than its protocol fails on every reply field it garbles.
enum class FailureKind
{
    Other,
    // A text that does not convert to an integer (a reply field, most of all).
    InvalidInteger,
};

class Failure : public std::exception
{
public:
    explicit Failure(QString text, FailureKind kind = FailureKind::Other)
        : text_(std::move(text)), utf8_(text_.toUtf8()), kind_(kind)
    {
    }

    const QString &text() const noexcept { return text_; }
    FailureKind kind() const noexcept { return kind_; }
    const char *what() const noexcept override { return utf8_.constData(); }

private:
    QString text_;
    QByteArray utf8_;
    FailureKind kind_;
};

namespace FailureText {

// A failure the socket reports through one of its notifications.
QString asynchronousSocketError(int code);

// A failure of one socket call, with the system's description and code.
QString socketCallError(const QString &description, int code, const QString &api);

QString invalidInteger(const QString &text);
// Where the text that did not convert stands in an invalidInteger() message (with or without the
// full stop a report adds): its start and length; nothing for any other message.
std::optional<std::pair<qsizetype, qsizetype>> invalidIntegerField(QStringView message);

QString outputBufferFull();

} // namespace FailureText
