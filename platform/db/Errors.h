#pragma once

#include "platform/core/Exception.h"

namespace db {

// An error of the database layer or of the server; the message is the server's text as libpq gives it.
class EDatabaseError : public core::Exception
{
public:
    explicit EDatabaseError(QString message, QString sqlState = {})
        : core::Exception(std::move(message)), m_sqlState(std::move(sqlState)) {}
    const QString &sqlState() const { return m_sqlState; }
    // True when the connection to the server was lost or could not be made.
    bool connectionLost() const { return m_sqlState.startsWith(QLatin1String("08")); }

private:
    QString m_sqlState;
};

// The connection to the server was lost: the statement, and the transaction it ran in, did not reach
// the server. restored() tells that the session was made again at once, so what the screens show was
// reloaded from the server and the operation can be repeated.
class EConnectionLost : public EDatabaseError
{
public:
    EConnectionLost(QString message, bool restored)
        : EDatabaseError(std::move(message), QStringLiteral("08006")), m_restored(restored) {}
    bool restored() const { return m_restored; }

private:
    bool m_restored;
};

// A cached change that found its row no longer as it was read (changed or deleted by another session
// meanwhile): nothing of it was written.
class ERecordChanged : public EDatabaseError
{
public:
    explicit ERecordChanged(QString message) : EDatabaseError(std::move(message)) {}
};

} // namespace db
