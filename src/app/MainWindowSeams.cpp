/*
 * Derives a terminal's family number from its password text and port under the given rule; Keep
 * returns the current number unchanged.
 */
#include "MainWindowSeams.h"

using namespace Qt::StringLiterals;

int deriveTerminalFamily(CommandMap::FamilyRule rule, const QString &password,
                         const QString &portNo, int current)
{
    const bool zk = password == u"ZKSOFTWARE"_s || password == u"MAGICPASS"_s;
    int family = current;
    switch (rule) {
    case CommandMap::FamilyRule::Keep:
        break;
    // Starts from the current family, so without a match it stays. Later tests win: ZKSOFTWARE on
    // port "Kart Okuyucu" first gives 1, then 4.
    case CommandMap::FamilyRule::A:
        if (zk)
            family = 1;
        if (password == u"SMACKBIO"_s)
            family = 2;
        if (portNo == u"Kart Okuyucu"_s)
            family = 4;
        break;
    case CommandMap::FamilyRule::B:
        family = zk ? 1 : 2;
        if (password == u"SMACKBIO"_s)
            family = 2;
        if (password == u"MAGICPASS 2"_s)
            family = 3;
        if (password == u"SMACKBIO2"_s)
            family = 4;
        break;
    case CommandMap::FamilyRule::C:
        family = zk ? 1 : 2;
        break;
    }
    return family;
}
