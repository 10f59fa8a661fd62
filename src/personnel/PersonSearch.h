#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>

// The person search ("Kayıt Arama İşlemleri") without widgets: the persons in list order, the
// search mode, the typed text and the current person, driven by keys handed in as data. The
// screen only shows the list and forwards its keys and column presses.
class PersonSearch
{
public:
    enum class Mode { Number, FirstName, Surname };
    enum class Column { KartNo, Adi, Soyadi };
    enum class Outcome { Stays, Chosen, Cancelled };

    struct Person
    {
        qint64 sira = 0;
        QString uyeNo;
        QString kartNo; // as the list shows it
        QString adi;
        QString soyadi;
    };

    explicit PersonSearch(QSqlDatabase db);

    // Reads the persons in UYENO order, at the first row, in number mode, with no text and no
    // result. False with the database's message in `error` when the read fails.
    bool open(QString *error = nullptr);

    const QList<Person> &persons() const { return m_persons; }
    int current() const { return m_current; }
    void setCurrent(int index);
    Mode mode() const { return m_mode; }
    QString text() const { return m_text; }
    // The part after the first "*", at most 20 characters: shown highlighted.
    QString highlighted() const;
    // The chosen person's SIRA, 0 when nothing was chosen.
    qint64 result() const { return m_result; }

    // A press on a column: its mode and order. The column of the current mode changes nothing.
    bool pressColumn(Column column, QString *error = nullptr);
    // One key as a key code (Qt::Key) and the text it types.
    Outcome press(int key, const QString &typed);
    // Enter or a double-click: the current person becomes the result.
    Outcome choose();

private:
    bool read(const QString &orderColumn, QString *error);
    void search();

    QSqlDatabase m_db;
    QList<Person> m_persons;
    int m_current = -1;
    Mode m_mode = Mode::Number;
    QString m_text;
    qint64 m_result = 0;
};
