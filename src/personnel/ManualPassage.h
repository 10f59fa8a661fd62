#pragma once

#include "AllowancePanel.h"
#include "RecordScreen.h"

#include <QByteArray>
#include <QObject>
#include <QSqlDatabase>
#include <QTime>
#include <QVariantMap>

#include <optional>

class Clock;
class Dialogs;

// The manual passage screen ("Tuvalet Hareket Giriş İşlemi") without widgets: the passages
// newest first on the record-screen mechanism, "Yeni", the person chosen with "Ekle", the rule
// of leaving "İşlem Tipi", the judgement of "Kaydet" and the group "Tuvalet Geçiş Hakkı". Only
// "Kaydet" writes a passage; closing drops what it has not written.
class ManualPassage : public QObject
{
    Q_OBJECT
public:
    static QString caption();
    // The choices of "İşlem Tipi", the empty one last.
    static QStringList types();

    // `dogyer` is the active institution's DOGYER: anything but empty or "False" leaves the
    // group's boxes as they are.
    ManualPassage(QSqlDatabase db, Dialogs &dialogs, const Clock &clock, QString dogyer,
                  QObject *parent = nullptr);

    RecordScreen &records() { return m_records; }
    // The program user written into the audit trail with every save and delete.
    void setSignedInUser(const QString &user) { m_user = user; }

    // Reads the passages and makes the last one of the list (the oldest) current.
    bool open();
    // "Ekle" after the person search chose `sira`: the passage takes the person's details.
    // False when nobody has that number (0 included): nothing changes.
    bool choosePerson(qint64 sira);
    // Leaving "İşlem Tipi": an entry takes the entry date and time, anything else the exit ones.
    void leaveType();
    // Hands over what the editors hold, staying on the row; false when an editor's value was
    // refused (the operator has been told).
    bool takeEdits();
    // "Kaydet": judges the current passage, writes it and goes to the first row.
    bool save();

    // The group's four figures for the current passage: empty optional when they are to be
    // left as they are, empty figures when they are to be emptied. `error` gets the
    // database's message when a read fails.
    std::optional<AllowanceFigures> figures(QString *error = nullptr) const;
    // KONU of the current passage: as judged or edited, otherwise as stored.
    QString subject() const;
    // The photograph of the current passage's person; empty without one.
    QByteArray photo() const;

signals:
    // "Kaydet" wrote the passage: the time inside ("Tuvalette Geçirdiği Süre (dk)") for an exit,
    // empty otherwise. Told before the list goes to its first row.
    void saved(const QString &minutesInside);

private:
    RecordScreen::Hooks hooks();
    QTime timeNow() const;
    QString judge(const QVariantMap &passage);

    QSqlDatabase m_db;
    Dialogs &m_dialogs;
    const Clock &m_clock;
    QString m_dogyer;
    QString m_user;
    RecordScreen m_records;
    QVariantMap m_verdict; // what the last judgement set, merged into the write that follows
};
