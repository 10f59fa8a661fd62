/*
 * Joins the messages of a status vector with blanks.
 */
#include "FirebirdStatus.h"

#include <QStringList>

using namespace Qt::StringLiterals;

QString firebirdStatusText(const ISC_STATUS *status)
{
    QStringList parts;
    char buffer[1024];
    const ISC_STATUS *vector = status;
    // Each call advances the local pointer; zero ends the list.
    while (fb_interpret(buffer, sizeof buffer, &vector) > 0)
        parts << QString::fromLocal8Bit(buffer);
    return parts.join(u' ');
}
