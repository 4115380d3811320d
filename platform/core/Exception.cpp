/*
 * Stores each message also as UTF-8, so what() can return a pointer without converting.
 */
#include "Exception.h"

namespace core {

Exception::Exception(QString message)
    : m_message(std::move(message))
    , m_utf8(m_message.toUtf8())
{}

EAbort::EAbort()
    : Exception(QStringLiteral("Operation aborted"))
{}

void Abort()
{
    throw EAbort();
}

} // namespace core
