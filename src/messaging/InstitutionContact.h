#pragma once

#include <QSqlDatabase>
#include <QString>

// What the messaging screens show of the active institution: its title ("Kimden" of the bulk
// SMS screen) and its e-mail address (the sender of the bulk e-mail).
struct InstitutionContact
{
    QString title; // KOOPERATIF.UNVANI
    QString email; // KOOPERATIF.EMAIL

    // The institution `code`, or the first row when `code` is empty. An institution that is not
    // there reads as empty values; false with the database's message in `error` when the read
    // fails.
    static bool read(QSqlDatabase db, const QString &code, InstitutionContact *contact,
                     QString *error);
};
