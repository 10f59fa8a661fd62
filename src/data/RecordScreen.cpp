/*
 * Drives one table's rows through three states: Browse shows stored rows, Edit holds changed
 * columns of the current row, and Insert holds a new row not yet in the table. Pending values of
 * both kinds sit in m_edits and are laid over the rows of m_table when read. Moving, adding and
 * saving first pull in the editors' values through takeEdits(), then settle the pending row. After
 * a successful write the table is read again and the row looked up by its key, since its place may
 * have changed.
 */
#include "RecordScreen.h"

#include "DbRules.h"
#include "Dialogs.h"

using namespace Qt::StringLiterals;

// m_table reads `definition` before m_definition moves it away. Members are initialised in the
// order they are declared, so m_table has to stay declared ahead of m_definition.
RecordScreen::RecordScreen(QSqlDatabase db, Dialogs &dialogs, Definition definition, Hooks hooks,
                           QObject *parent)
    : QObject(parent)
    , m_table(std::move(db), definition.table, definition.keyColumn, definition.columns,
              definition.orderBy)
    , m_dialogs(dialogs)
    , m_definition(std::move(definition))
    , m_hooks(std::move(hooks))
{
    for (auto it = m_definition.readAs.cbegin(); it != m_definition.readAs.cend(); ++it)
        m_table.readAs(it.key(), it.value());
}

QString RecordScreen::deleteQuestion()
{
    return u"Bu Kayıt Silinecektir.\rDevam Etmek İsiyor musunuz ?"_s;
}

int RecordScreen::count() const
{
    // With 5 stored rows an open new row makes 6, at indexes 0 to 5.
    return m_table.count() + (m_state == State::Insert ? 1 : 0);
}

int RecordScreen::insertIndex() const
{
    // A list newest first shows a new row at its top, as the newest one.
    return m_definition.newestFirst ? 0 : m_table.count();
}

QVariantMap RecordScreen::row(int index) const
{
    if (m_state == State::Insert) {
        if (index == insertIndex())
            return m_edits;
        // The new row holds index 0, so stored row 0 is found at index 1 and so on.
        if (m_definition.newestFirst)
            return m_table.row(index - 1);
    }
    return m_table.row(index);
}

QVariantMap RecordScreen::values() const
{
    if (m_state == State::Insert)
        return m_edits;
    QVariantMap values = m_table.row(m_current);
    for (auto it = m_edits.cbegin(); it != m_edits.cend(); ++it)
        values.insert(it.key(), it.value());
    return values;
}

void RecordScreen::setValue(const QString &column, const QVariant &value)
{
    if (m_current < 0)
        return;
    m_edits.insert(column, value);
    if (m_state == State::Browse)
        m_state = State::Edit;
    else if (m_state == State::Insert)
        m_newRowTyped = true;
}

// Works in Edit alone: a new row has no stored value to fall back on. Once the last edit is gone,
// leaving the row writes nothing.
void RecordScreen::dropEdit(const QString &column)
{
    if (m_state != State::Edit)
        return;
    m_edits.remove(column);
    if (m_edits.isEmpty())
        m_state = State::Browse;
}

void RecordScreen::fail(const QString &text)
{
    m_dialogs.message(Dialogs::Icon::Critical, m_definition.caption, text);
}

// Without a source there is nothing to fetch and the answer is true; a false stops the caller
// before it moves, writes or deletes.
bool RecordScreen::takeEdits()
{
    return !m_editSource || m_editSource();
}

int RecordScreen::storedIndexOf(const QVariant &key) const
{
    return key.isValid() ? m_table.indexOfKey(key) : -1;
}

// An invalid result means the operator has already been told why, so callers just give up. With a
// largestKey of 999, number 999 still passes and 1000 is refused.
QVariant RecordScreen::nextKey()
{
    const qint64 number = m_table.nextKey();
    if (number <= 0) {
        fail(m_table.errorText());
        return {};
    }
    if (number > m_definition.largestKey) {
        fail(u"Yeni kayıt için numara kalmadı: en büyük numara %1."_s.arg(m_definition.largestKey));
        return {};
    }
    return number;
}

bool RecordScreen::reload()
{
    // Taken before the read, after which the same index may mean another row. An open new row
    // gives no key, so the old place is used instead.
    const QVariant key = m_current >= 0 && m_state != State::Insert
                             ? m_table.row(m_current).value(m_definition.keyColumn)
                             : QVariant();
    const int place = m_current;
    if (!m_table.reload()) {
        fail(m_table.errorText());
        return false;
    }
    // Reached only after a successful read; a failed one leaves the state and the edits as they
    // were.
    m_state = State::Browse;
    m_edits.clear();
    emit rowsChanged();
    const int found = storedIndexOf(key);
    show(found >= 0 ? found : place); // show() keeps it inside the rows, or none when empty
    return true;
}

// With 4 stored rows, 9 becomes 3 and -2 becomes 0; with no rows the result is -1. An open new row
// overrides whatever index was asked for.
void RecordScreen::show(int index)
{
    m_current = m_table.count() == 0 ? -1 : qBound(0, index, m_table.count() - 1);
    if (m_state == State::Insert)
        m_current = insertIndex();
    emit currentChanged(m_current);
}

// True means nothing is pending any more. After a failed write the edits are still there, so the
// caller has to stay on the row.
bool RecordScreen::leaveCurrent()
{
    if (m_state == State::Browse)
        return true;
    // A new row nobody typed into is no edit: leaving it must not write an empty row.
    const bool untouched = m_state == State::Insert && !m_newRowTyped;
    if (m_definition.keepEditsOnLeave && !untouched)
        return write(false);
    const bool dropped = m_state == State::Insert;
    m_state = State::Browse;
    m_edits.clear();
    if (dropped)
        emit rowsChanged();
    return true;
}

bool RecordScreen::moveTo(int index)
{
    if (index < 0 || index >= count() || !takeEdits())
        return false;
    if (index == m_current)
        return true;
    // Leaving a new row at the top takes it out of the rows below it, or writes it among them:
    // the row asked for is found again by its key.
    const bool fromTop = m_state == State::Insert && m_definition.newestFirst;
    // Read before leaveCurrent() shifts the rows. With a new row on top of three stored ones,
    // index 2 means stored row 1; once the new row is dropped, index 2 would be stored row 2.
    const QVariant target = row(index).value(m_definition.keyColumn);
    if (!leaveCurrent())
        return false;
    const int found = fromTop ? storedIndexOf(target) : -1;
    show(found >= 0 ? found : index);
    return true;
}

bool RecordScreen::leave()
{
    return takeEdits() && leaveCurrent();
}

// The current row is settled first because m_edits holds the values of one row at a time. With
// insertAtOnce the row is written here and the screen ends in Browse; otherwise it waits in Insert
// for a later write.
bool RecordScreen::addNew()
{
    if (!takeEdits() || !leaveCurrent())
        return false;
    QVariant key;
    if (m_definition.numbered && (m_definition.insertAtOnce || m_definition.showNewKey)) {
        key = nextKey();
        if (!key.isValid())
            return false;
    }
    QVariantMap values = m_hooks.newRow ? m_hooks.newRow(key) : QVariantMap();
    // A key column filled by the newRow hook wins over the number read here.
    if (key.isValid() && !values.contains(m_definition.keyColumn))
        values.insert(m_definition.keyColumn, key);
    if (m_definition.insertAtOnce) {
        if (!insertRow(values))
            return false;
    } else {
        m_state = State::Insert;
        m_edits = values;
        m_newRowTyped = false;
        emit rowsChanged();
        // In Insert show() goes to insertIndex() whatever it is given.
        show(m_table.count());
    }
    emit newRowStarted();
    return true;
}

bool RecordScreen::insertRow(QVariantMap values)
{
    // The number is read just before the insert, so a row another desk added meanwhile counts.
    const bool shownOnly = m_definition.showNewKey && !m_definition.insertAtOnce;
    // A number that was only shown is replaced: 41 on the screen may be stored as 42 when another
    // desk has taken 41. A key that is kept has to pass keyMayBecome().
    if (m_definition.numbered && (shownOnly || values.value(m_definition.keyColumn).isNull())) {
        const QVariant number = nextKey();
        if (!number.isValid())
            return false;
        values.insert(m_definition.keyColumn, number);
    } else if (const QVariant typed = values.value(m_definition.keyColumn);
               !typed.isNull() && !keyMayBecome(typed)) {
        return false;
    }
    if (!m_table.insert(values)) {
        fail(m_table.errorText());
        return false;
    }
    // Relies on m_table.insert() leaving the new row last, and has to come before the reload,
    // which may order the rows differently.
    const QVariant key = m_table.row(m_table.count() - 1).value(m_definition.keyColumn);
    m_state = State::Browse;
    m_edits.clear();
    m_current = -1;
    // The row is stored by now, so a failed read is reported but does not make the insert fail.
    if (!m_table.reload())
        fail(m_table.errorText());
    emit rowsChanged();
    const int found = storedIndexOf(key);
    show(found >= 0 ? found : m_table.count() - 1);
    if (m_hooks.afterInsert)
        m_hooks.afterInsert(this->values());
    return true;
}

// The check hook can refuse the row before beforeWrite or the database is reached. `announce`
// decides whether afterSave runs: save() asks for it, post() and leaving a row do not.
bool RecordScreen::write(bool announce)
{
    if (m_current < 0)
        return false;
    QVariantMap values = this->values();
    if (m_hooks.check) {
        const QString problem = m_hooks.check(values);
        if (!problem.isEmpty()) {
            m_dialogs.message(Dialogs::Icon::Warning, m_definition.caption, problem);
            return false;
        }
    }
    if (m_hooks.beforeWrite)
        m_hooks.beforeWrite(values);
    if (m_state == State::Insert) {
        if (!insertRow(values))
            return false;
    } else {
        // Only what differs from the row as read is written, so a column another desk changed
        // meanwhile is not put back.
        const QVariantMap stored = m_table.row(m_current);
        // A column typed back to its stored value counts as unchanged. With no difference at all
        // the update is skipped, yet the rows are still read again.
        QVariantMap changed;
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            if (!stored.contains(it.key()) || stored.value(it.key()) != it.value())
                changed.insert(it.key(), it.value());
        // An unchanged key is not checked, as the row itself would be found holding it.
        if (changed.contains(m_definition.keyColumn)
            && !keyMayBecome(changed.value(m_definition.keyColumn)))
            return false;
        if (!changed.isEmpty() && !m_table.update(m_current, changed)) {
            fail(m_table.errorText());
            return false;
        }
        // Cleared ahead of reload(), which keeps the edits when its read fails; values already
        // written would otherwise stay pending.
        m_state = State::Browse;
        m_edits.clear();
        reload();
    }
    if (announce && m_hooks.afterSave)
        m_hooks.afterSave(this->values());
    return true;
}

bool RecordScreen::keyMayBecome(const QVariant &key)
{
    // Rows are written and deleted by their key: an empty key, or one another row holds, would
    // lose the row or make the next change or delete meet both rows.
    QString problem;
    if (key.isNull() || key.toString().trimmed().isEmpty()) {
        problem = u"Sıra numarası boş bırakılamaz."_s;
    } else {
        const std::optional<bool> held = m_table.holdsKey(key);
        // When the database cannot answer, the key is refused rather than taken as free.
        if (!held) {
            fail(m_table.errorText());
            return false;
        }
        if (*held)
            problem = u"%1 numaralı başka bir kayıt var; bir numara iki kayda verilemez."_s.arg(
                DbRules::wholeNumberText(key));
    }
    if (problem.isEmpty())
        return true;
    m_dialogs.message(Dialogs::Icon::Warning, m_definition.caption, problem);
    return false;
}

bool RecordScreen::save()
{
    return takeEdits() && write(true);
}

bool RecordScreen::post()
{
    return takeEdits() && write(false);
}

bool RecordScreen::remove()
{
    if (m_current < 0 || !takeEdits())
        return false;
    if (!m_dialogs.askYesNo(Dialogs::Icon::Warning, u"Uyarı"_s, deleteQuestion()))
        return false;
    if (m_state == State::Insert) {
        // A row not yet written is only dropped.
        m_state = State::Browse;
        m_edits.clear();
        emit rowsChanged();
        // The dropped row was the current one, so the nearest stored row takes its place: the
        // first in a list newest first, else the last. An empty table gives -1.
        show(m_definition.newestFirst ? 0 : m_table.count() - 1);
        return true;
    }
    const int index = m_current;
    if (!m_table.remove(index)) {
        fail(m_table.errorText());
        return false;
    }
    m_state = State::Browse;
    m_edits.clear();
    m_current = index;
    if (!m_table.reload())
        fail(m_table.errorText());
    emit rowsChanged();
    // The same index now normally shows the row that followed the deleted one; after deleting the
    // last of 5 rows, index 4 becomes 3.
    show(index);
    return true;
}
