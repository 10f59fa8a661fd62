#pragma once

#include "PasswordHash.h"
#include "TestDatabase.h"

// Three program users, each a kind the sign-in tells apart: "yon", an administrator, and "op", an
// operator, both with the password "gizli" stored as a hash; "eski", from before roles (an
// administrator) with the plain password "düz" an older database left.
inline bool addSampleUsers(TestDatabase &t)
{
    const QString hashed = PasswordHash::hash(QStringLiteral("gizli"));
    return t.exec(QStringLiteral("INSERT INTO PERSONEL (SIRA, KULLANICI, PAROLA, YETKI) VALUES"
                                 " (1, 'yon', ?, 0)"),
                  {hashed})
           && t.exec(QStringLiteral("INSERT INTO PERSONEL (SIRA, KULLANICI, PAROLA, YETKI) VALUES"
                                    " (2, 'op', ?, 1)"),
                     {hashed})
           && t.exec(QStringLiteral("INSERT INTO PERSONEL (SIRA, KULLANICI, PAROLA) VALUES"
                                    " (3, 'eski', 'düz')"));
}
