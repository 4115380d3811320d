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

} // namespace db
