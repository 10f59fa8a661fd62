/*
 * Sorts a terminal by its registry password: ZK codes first, then two exact, case-sensitive texts,
 * and the rest as Other.
 */
#include "DeviceBrand.h"

#include "TerminalRules.h"

using namespace Qt::StringLiterals;

DeviceBrand deviceBrand(const QString &password)
{
    if (TerminalRules::isZkCode(password))
        return DeviceBrand::ZkTeco;
    if (password == u"SMACKBIO"_s)
        return DeviceBrand::SmackBio;
    if (password == u"SMACKBIO2"_s)
        return DeviceBrand::SmackBio2;
    return DeviceBrand::Other;
}
