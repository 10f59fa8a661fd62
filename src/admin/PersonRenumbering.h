#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>

#include <functional>

class AppSettings;
class Dialogs;

// "İndex Düzelt": every person of KART gets a new number (old + 1001 + n, n counting from 1 in
// ascending SIRA order), and the rows that refer to a person by number follow: HAKEDIS.KARTID,
// KONTORHAKKI.KARTID, PARAYUKLEME.KARTID and ISLEM.ILGILIKISIKOD (the number as text). All of it
// is one unit of work: every person renumbered or none.
class PersonRenumbering
{
public:
    struct Move
    {
        double stored; // KART.SIRA as stored, which finds the row
        qint64 from;   // the whole number the other tables refer by
        qint64 to;
    };

    PersonRenumbering(QSqlDatabase db, const AppSettings &settings, Dialogs &dialogs);

    static QString title();  // the password box's title
    static QString prompt(); // and its prompt

    // The command: asks for the module password; a wrong or cancelled answer stops it without a
    // message. A failure shows the database's message and changes nothing.
    bool run();

    // Called with true before the renumbering and with false after, so the screen can show that
    // the program is busy.
    void setBusyHook(std::function<void(bool busy)> hook) { m_busy = std::move(hook); }

    // Renumbers without asking; false with a Turkish message in `error`, nothing changed.
    bool apply(QString *error);

    // The numbering of persons whose SIRA values are `stored`, in ascending order.
    static QList<Move> plan(const QList<double> &stored);

private:
    QSqlDatabase m_db;
    const AppSettings &m_settings;
    Dialogs &m_dialogs;
    std::function<void(bool)> m_busy;
};
