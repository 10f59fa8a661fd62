#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>

// The recipient list of the bulk SMS screen, kept in the work table TEMPSMS: every person with a
// name, a surname and a mobile number, in UYENO order, each ticked ("True" in SMS) to be sent.
namespace SmsRecipients {

constexpr int kColumnLength = 30; // the TEMPSMS columns a person's values are cut to

struct Row
{
    int sira = 0;
    QString uyeNo;
    QString ad;
    QString soyad;
    QString cepTel;
    bool ticked = false;
};

// Empties TEMPSMS and fills it again from KART, in one committed unit of work: a failure keeps
// the list as it was. A blank name, surname or number counts as none. False with the database's
// message in `error`.
bool rebuild(QSqlDatabase db, QString *error);
// Empties TEMPSMS ("Tüm Üyeleri Sil").
bool clear(QSqlDatabase db, QString *error);
// The rows in list order; false with the database's message in `error`.
bool read(QSqlDatabase db, QList<Row> *rows, QString *error);
// Stores the tick of the row numbered `sira`: "True" or "False".
bool setTicked(QSqlDatabase db, int sira, bool ticked, QString *error);
// The numbers of the ticked rows in list order, as stored.
bool tickedNumbers(QSqlDatabase db, QStringList *numbers, QString *error);

} // namespace SmsRecipients
