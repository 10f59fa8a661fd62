#pragma once

#include "RecordTable.h"

#include <QObject>
#include <QVariantMap>

#include <functional>
#include <limits>

class Dialogs;

// The state machine every record screen runs on: the rows of one table, the current row, browse /
// edit / insert, the moves, "Yeni Kayıt", "Kaydet" and "Sil" with its question. No widgets here;
// RecordForm (src/ui) binds a screen's editors, command bar and grid to it.
//
// A new record screen:
//   1. fills a Definition: its table, key column, the columns it edits, the rows' order, whether
//      new rows are numbered (largest plus 1) and whether "Yeni Kayıt" writes the row at once or
//      waits for "Kaydet";
//   2. sets the Hooks it needs: a new row's values, its own checks before a write, a rule that
//      derives a column, what follows an insert (a database copy) or a "Kaydet" (a message);
//   3. builds its widgets and hands each editor to a RecordForm with its column, and the grid too.
// Every command here first takes over what the editors hold. A command of the screen's own (a
// connection test) calls post() or leave() first and then acts on values(), so it works on the
// row the operator sees, as edited. Which row is current on opening is the screen's choice after
// reload(): the first by default, last() or addNew() otherwise. InstitutionService::records(),
// TerminalSettings, AccountDefinitions and Definitions are screens set up this way.
//
// Every write is its own committed unit of work, prepared inside it; the rows are read again
// afterwards and the current row is found again by its key, since the tables have no keys of
// their own. A failed write shows the database's message and keeps the operator's edits.
class RecordScreen : public QObject
{
    Q_OBJECT
public:
    enum class State { Browse, Edit, Insert };

    struct Definition
    {
        QString caption; // the title of the screen's message boxes
        QString table;
        QString keyColumn;
        QStringList columns;  // every column the screen reads or writes, the key among them
        QString orderBy = {}; // the order of the rows (an ORDER BY list); empty is by the key
        bool numbered = true; // a new row's key is the largest plus 1, read just before its insert
        bool insertAtOnce = false; // "Yeni Kayıt" writes the row at once instead of on "Kaydet"
        // A numbered new row waiting for "Kaydet" shows its number at once; the number is read
        // again just before its insert all the same.
        bool showNewKey = false;
        bool keepEditsOnLeave = true; // moving away or closing writes the edits, as a dataset posts
        bool newestFirst = false;     // the order (orderBy) runs newest first: a new row at the top
        QHash<QString, QString> readAs = {}; // a column read through an expression of its own
        // A new number beyond it is refused: an INTEGER key column would silently wrap it.
        qint64 largestKey = std::numeric_limits<qint64>::max();
    };

    struct Hooks
    {
        // The values of a new row; `key` is its number when it is known (inserted at once).
        std::function<QVariantMap(const QVariant &key)> newRow;
        // The screen's own checks before a write: a Turkish sentence stops it, empty lets it pass.
        std::function<QString(const QVariantMap &values)> check;
        // Adjusts the values just before every write (a column derived from others).
        std::function<void(QVariantMap &values)> beforeWrite;
        // After a new row has been committed (and the rows read again).
        std::function<void(const QVariantMap &row)> afterInsert;
        // After "Kaydet" has written the row.
        std::function<void(const QVariantMap &row)> afterSave;
    };

    RecordScreen(QSqlDatabase db, Dialogs &dialogs, Definition definition, Hooks hooks = {},
                 QObject *parent = nullptr);

    static QString deleteQuestion();

    const Definition &definition() const { return m_definition; }

    // Asked before every command to hand over what the editors hold (setValue); false stops the
    // command, the source having said why.
    void setEditSource(std::function<bool()> source) { m_editSource = std::move(source); }

    // Writes down every insert, update and delete in its own transaction (see
    // RecordTable::setChangeRecorder).
    void setChangeRecorder(std::function<bool(UnitOfWork &, const RecordTable::Change &)> recorder)
    {
        m_table.setChangeRecorder(std::move(recorder));
    }

    // Narrows the rows (see RecordTable::setFilter); the next reload() reads them.
    void setFilter(QString condition, QVariantList values)
    {
        m_table.setFilter(std::move(condition), std::move(values));
    }

    // Takes over what the editors hold, as every command does first; for a command of the
    // screen's own that changes values of the current row (a choice that fills other columns).
    bool collectEdits() { return takeEdits(); }

    // Reads the rows again and stays on the row with the same key (or the same place).
    bool reload();

    // Rows as the grid shows them: the stored ones and, while inserting, the new row at the end
    // (at the top of a list newest first).
    int count() const;
    QVariantMap row(int index) const;
    int current() const { return m_current; }
    State state() const { return m_state; }
    // The current row as edited.
    QVariantMap values() const;
    QVariant value(const QString &column) const { return values().value(column); }
    // Whether the current row holds an edit of `column` not yet written.
    bool isEdited(const QString &column) const { return m_edits.contains(column); }

    // An edit of the current row; without a current row it is ignored.
    void setValue(const QString &column, const QVariant &value);
    // Takes back an edit of a stored row: the column is as read again.
    void dropEdit(const QString &column);

    // The moves; each leaves the current row first (see Definition::keepEditsOnLeave).
    bool moveTo(int index);
    bool first() { return moveTo(0); }
    bool previous() { return moveTo(m_current - 1); }
    bool next() { return moveTo(m_current + 1); }
    bool last() { return moveTo(count() - 1); }

    // "Yeni Kayıt".
    bool addNew();
    // "Kaydet": writes the current row, then the afterSave hook.
    bool save();
    // Writes the current row as "Kaydet" does, without the afterSave hook.
    bool post();
    // "Sil": asks the question, then deletes the current row; false when not deleted.
    bool remove();
    // Before the screen closes: keeps or drops the edits; false keeps the screen open.
    bool leave();

signals:
    // The rows were read again: a grid resets.
    void rowsChanged();
    // The current row or its values changed: editors show values(), a grid follows.
    void currentChanged(int index);
    // A new row became current after "Yeni Kayıt".
    void newRowStarted();

private:
    bool takeEdits();
    bool leaveCurrent();
    bool write(bool announce);
    // Whether the current row may take `key` as its new key: false, after saying why, when it is
    // empty or another row holds it.
    bool keyMayBecome(const QVariant &key);
    bool insertRow(QVariantMap values);
    void show(int index);
    void fail(const QString &text);
    int storedIndexOf(const QVariant &key) const;
    int insertIndex() const;
    QVariant nextKey();

    RecordTable m_table;
    Dialogs &m_dialogs;
    Definition m_definition;
    Hooks m_hooks;
    std::function<bool()> m_editSource;
    int m_current = -1;
    State m_state = State::Browse;
    QVariantMap m_edits; // the current row's changed columns; the whole new row while inserting
    bool m_newRowTyped = false; // the operator changed the new row beyond its starting values
};
