#pragma once

#include <QString>

#include <exception>

namespace tl {

// Raised on the worker thread by port and frame failures; caught at the head of the
// worker's loop, logged and counted there. Never crosses a thread or the event loop.
class TLinkError : public std::exception
{
public:
    explicit TLinkError(QString text) : Text(std::move(text)), Utf8(Text.toUtf8()) {}
    const char *what() const noexcept override { return Utf8.constData(); }
    const QString &Message() const { return Text; }

private:
    QString Text;
    QByteArray Utf8;
};

} // namespace tl
