#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

namespace core {

// The base of every error the system raises: a message meant for the user, kept as text.
class Exception : public std::exception
{
public:
    explicit Exception(QString message);
    const QString &message() const { return m_message; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

// A silent abort: stops the handler that raised it and is never shown.
class EAbort : public Exception
{
public:
    EAbort();
};

class EConvertError : public Exception
{
public:
    using Exception::Exception;
};

class EVariantError : public Exception
{
public:
    using Exception::Exception;
};

[[noreturn]] void Abort();

} // namespace core
