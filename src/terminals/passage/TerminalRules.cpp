#include "TerminalRules.h"

#include "RegistryRow.h"

using namespace Qt::StringLiterals;

namespace TerminalRules {

bool isZkCode(const QString &password)
{
    return password == u"ZKSOFTWARE"_s || password == u"MAGICPASS"_s;
}

int deriveFamily(FamilyRule rule, const QString &password, const QString &portNo, int current)
{
    int family = current;
    switch (rule) {
    case FamilyRule::A:
        if (isZkCode(password))
            family = 1;
        if (password == u"SMACKBIO"_s)
            family = 2;
        if (portNo == u"Kart Okuyucu"_s)
            family = 4;
        break;
    case FamilyRule::B:
        family = isZkCode(password) ? 1 : 2;
        if (password == u"SMACKBIO"_s)
            family = 2;
        if (password == u"MAGICPASS 2"_s)
            family = 3;
        if (password == u"SMACKBIO2"_s)
            family = 4;
        break;
    case FamilyRule::C:
        family = isZkCode(password) ? 1 : 2;
        break;
    }
    return family;
}

int deriveFamily(FamilyRule rule, const RegistryRow &row, int current)
{
    return deriveFamily(rule, row.password, row.portNo, current);
}

bool isSerialAddress(const QString &ipAdres)
{
    return ipAdres.startsWith(u"COM"_s, Qt::CaseInsensitive);
}

int serialPort(const QString &ipAdres)
{
    if (!isSerialAddress(ipAdres) || ipAdres.size() < 4 || !ipAdres.at(3).isDigit())
        return 0;
    return ipAdres.at(3).digitValue();
}

int ipPortFor(const QString &password)
{
    return password == u"ZKSOFTWARE"_s ? 4370 : 5005;
}

} // namespace TerminalRules
