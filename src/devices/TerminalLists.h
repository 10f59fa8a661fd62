#pragma once

#include <QList>
#include <QString>

class SmackBioTerminal;
class ZkTerminal;

// The user lists the screens walk, taken whole from the terminal's buffer before anything is
// written back: writing while walking would disturb the walk, and the count gives the progress.
struct ZkUser
{
    QString number, name, password;
    QString card; // ReadCardNumber right after the user was fetched
    int privilege = 0;
    bool enabled = true;
};
// After ReadUsersToBuffer: every user NextUser delivers.
QList<ZkUser> takeZkUsers(ZkTerminal &zk, int machine);

struct SmackBioEntry
{
    int enrolNumber = 0, secondTerminal = 0, backupNumber = 0, privilege = 0, enabled = 0;
};
// After LoadUserList: every entry FetchUserEntry delivers, one per enrolment item.
QList<SmackBioEntry> takeSmackBioEntries(SmackBioTerminal &smackBio, int terminal);
