/*
 * Drains a terminal's buffered user list, one fetch per turn until a fetch returns false; the
 * matching load call must come first.
 */
#include "TerminalLists.h"

#include "SmackBioTerminal.h"
#include "ZkTerminal.h"

QList<ZkUser> takeZkUsers(ZkTerminal &zk, int machine)
{
    QList<ZkUser> users;
    ZkUser user;
    while (
        zk.NextUser(machine, user.number, user.name, user.password, user.privilege, user.enabled)) {
        zk.ReadCardNumber(user.card);
        users.append(user);
        // Starts the next user from the defaults, so no field, such as the card number, can carry
        // over from this one.
        user = ZkUser();
    }
    return users;
}

QList<SmackBioEntry> takeSmackBioEntries(SmackBioTerminal &smackBio, int terminal)
{
    QList<SmackBioEntry> entries;
    SmackBioEntry e;
    while (smackBio.FetchUserEntry(terminal, e.enrolNumber, e.secondTerminal, e.backupNumber,
                                   e.privilege, e.enabled))
        entries.append(e);
    return entries;
}
