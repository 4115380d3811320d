/*
 * Escapes backslashes before quotes, so that the backslashes added for quotes are not doubled.
 */
#include "ConnInfo.h"

namespace db {

QString conninfoValue(const QString &value)
{
    QString out = value;
    out.replace(u'\\', QLatin1String("\\\\")).replace(u'\'', QLatin1String("\\'"));
    return u'\'' + out + u'\'';
}

} // namespace db
