/*
 * Moves a whole site between the database and its in-memory form: apply() writes a parsed Site
 * into the tables, read() builds one from them. apply() loads the stored rows section by section
 * and gives them with the file's rows to a Plan, which checks texts, matches rows by key, queues
 * INSERT and UPDATE statements and fills the report. The queue runs only if planning added no
 * error, so faults are reported together before the first write. Stored rows that the file does
 * not name are not deleted. Allowances are planned last, because they need the numbers given to
 * new persons and the accounts' final windows. read() goes the other way and turns rows it cannot
 * export into warnings.
 */
#include "SiteStore.h"

#include "DbRules.h"
#include "InstitutionStore.h"
#include "PassageTexts.h"
#include "UnitOfWork.h"

#include <QDateTime>
#include <QHash>
#include <QStringEncoder>

#include <cmath>

using namespace Qt::StringLiterals;
using namespace SiteFile;

namespace SiteStore {

// Rows found identical are counted in `same` and do not make this true, so applying a file that
// matches the database reports no change.
bool Report::changedAnything() const
{
    return std::any_of(sections.begin(), sections.end(),
                       [](const SectionReport &s) { return s.added > 0 || s.changed > 0; });
}

namespace {

using Rows = QList<QVariantMap>;

// Covers both an invalid QVariant, as a map lookup without a hit returns, and a typed SQL null.
bool isNull(const QVariant &v)
{
    return !v.isValid() || v.isNull();
}

// Goes through double so that integer, floating and numeric text values of a number come out
// alike: 7, 7.0 and "7" all give 7. Null and text that is no number give 0, so callers that must
// tell those apart test isNull() first.
qint64 whole(const QVariant &v)
{
    return qint64(std::llround(v.toDouble()));
}

// A key value as the database compares it: texts without their trailing blanks (Firebird
// ignores them, and it tells letter case apart), numbers whole.
QString keyPart(const QVariant &v)
{
    // Null, the empty text and a text of blanks only all become the same empty key part.
    if (isNull(v))
        return QString();
    switch (v.metaType().id()) {
    case QMetaType::QString:
        return DbRules::withoutTrailingBlanks(v.toString());
    case QMetaType::QDate:
        return v.toDate().toString(Qt::ISODate);
    default:
        return QString::number(whole(v));
    }
}

// Joins the parts with the unit separator character so that neighbouring values cannot run
// together: ("1", "23") and ("12", "3") stay different keys. The order of `columns` is part of the
// key, so both sides of a comparison must use the same list.
QString keyOf(const QVariantMap &values, const QStringList &columns)
{
    QStringList parts;
    for (const QString &column : columns)
        parts << keyPart(values.value(column));
    return parts.join(u'\x1f');
}

// Decides whether an UPDATE is needed. The comparison follows the field's kind, not the variant's
// type, since the stored value and the file's value may be typed differently. Two nulls are equal,
// but null and 0, or null and an empty non-null text, are a change.
bool sameValue(const Field &field, const QVariant &stored, const QVariant &wanted)
{
    if (isNull(stored) || isNull(wanted))
        return isNull(stored) == isNull(wanted);
    switch (field.kind) {
    case Kind::Integer:
        return whole(stored) == whole(wanted);
    case Kind::Amount:
        return stored.toDouble() == wanted.toDouble();
    case Kind::Time:
        return stored.toTime() == wanted.toTime();
    case Kind::Date:
        return stored.toDate() == wanted.toDate();
    // Only the stored side is trimmed, so a port held as "4370 " equals "4370" and causes no
    // update.
    case Kind::Port:
        return stored.toString().trimmed() == wanted.toString();
    case Kind::Text:
    case Kind::Choice:
    case Kind::Address:
    case Kind::Flag:
        return stored.toString() == wanted.toString();
    }
    return false;
}

// Puts `extra` first, then the section's columns without repeats. `extra` is for columns the
// caller needs but the section may not list as fields, such as a row number.
QStringList columnsOf(const Section &section, const QStringList &extra = {})
{
    QStringList columns = extra;
    for (const Field &field : section.fields) {
        if (!columns.contains(field.column))
            columns << field.column;
    }
    return columns;
}

// Pairs values with columns by position, so the SELECT list and `columns` must be the same list in
// the same order. Names and `tail` go into the SQL as they are and must come from the code, not
// from data. Rows are appended; `out` is not cleared.
bool load(UnitOfWork &uow, const QString &table, const QStringList &columns, Rows *out,
          const QString &tail = QString())
{
    QList<QVariantList> rows;
    if (!uow.fetch(u"SELECT %1 FROM %2 %3"_s.arg(columns.join(u", "_s), table, tail), {},
                   int(columns.size()), &rows))
        return false;
    for (const QVariantList &values : std::as_const(rows)) {
        QVariantMap row;
        for (qsizetype i = 0; i < columns.size(); ++i)
            row.insert(columns.at(i), values.value(i));
        out->append(row);
    }
    return true;
}

// The planned work and what it found, built before anything is written.
class Plan
{
public:
    Plan(UnitOfWork &uow, Report *report, QStringList *errors)
        : m_uow(uow)
        , m_report(report)
        , m_errors(errors)
    {
    }

    // Must run before checkTexts(), which looks the lengths up under "TABLE.COLUMN". The names are
    // trimmed because Firebird's system tables may pad them with blanks, and a padded name would
    // miss the lookup.
    bool readLengths()
    {
        QList<QVariantList> rows;
        if (!m_uow.fetch(u"SELECT TRIM(RF.RDB$RELATION_NAME), TRIM(RF.RDB$FIELD_NAME),"
                         " F.RDB$CHARACTER_LENGTH FROM RDB$RELATION_FIELDS RF JOIN RDB$FIELDS F"
                         " ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE"
                         " WHERE F.RDB$CHARACTER_LENGTH IS NOT NULL"_s,
                         {}, 3, &rows))
            return false;
        for (const QVariantList &row : std::as_const(rows))
            m_lengths.insert(row.at(0).toString() + u'.' + row.at(1).toString(), row.at(2).toInt());
        return true;
    }

    // Every text of `row` against its column and the database's character set.
    void checkTexts(const Section &section, const Row &row)
    {
        static QStringEncoder win1254("windows-1254");
        for (const Field &field : section.fields) {
            const QVariant value = row.values.value(field.column);
            // Nulls, keys left out, numbers, dates and times are not strings and need neither
            // check.
            if (value.metaType().id() != QMetaType::QString)
                continue;
            const QString text = value.toString();
            const QString at = row.path + u'.' + field.key;
            // A column without a known character length yields -1, which switches the length check
            // off for it.
            const int length = m_lengths.value(section.table + u'.' + field.column, -1);
            if (length >= 0 && text.size() > length)
                *m_errors << u"%1: %2 karakter; %3.%4 sütunu en çok %5 karakter alır"_s.arg(at)
                                 .arg(text.size())
                                 .arg(section.table, field.column)
                                 .arg(length);
            // Plain ASCII exists in windows-1254 unchanged, so the costly check character by
            // character is kept for other texts. Where Qt offers no such codec the check is
            // skipped, not failed.
            const bool ascii = std::all_of(text.cbegin(), text.cend(),
                                           [](QChar c) { return c.unicode() < 0x80; });
            if (ascii || !win1254.isValid())
                continue;
            // Each character gets a new encoder, so that an error belongs to this character and
            // not to an earlier one. Surrogates are tested separately, because an encoder may hold
            // a lone high half back and wait for its partner without reporting an error. The first
            // bad character ends the loop: one message per field is enough.
            for (const QChar c : text) {
                QStringEncoder one("windows-1254");
                const QByteArray encoded = one.encode(QStringView(&c, 1));
                if (one.hasError() || c.isSurrogate()) {
                    *m_errors << u"%1: \"%2\" karakteri veritabanının karakter kümesinde"
                                 " (WIN1254) yok"_s.arg(at, QString(c));
                    break;
                }
            }
        }
    }

    // The database rows of `rows` by key; a key held twice is a fault of the file's row that
    // names it, since it is not clear which of them the file means.
    QHash<QString, QVariantMap> byKey(const Section &section, const Rows &rows,
                                      const QStringList &keyColumns)
    {
        QHash<QString, QVariantMap> found;
        // A repeated key overwrites the earlier row in `found`, but it is also noted in `m_twice`,
        // and place() refuses such a key before it uses the row. Duplicates that the file does not
        // name therefore do no harm to the import.
        for (const QVariantMap &row : rows) {
            const QString key = keyOf(row, keyColumns);
            if (found.contains(key))
                m_twice.insert(section.key + key);
            found.insert(key, row);
        }
        return found;
    }

    // Plans the file's row against the database's row of the same key (none when `stored` is
    // empty): an insert of `onInsert`, `derived` and the file's values, an update of what
    // differs, or nothing. `derived` holds columns that follow from other rows (an allowance's
    // copy of its account's window); they count as changes too.
    void place(const Section &section, const Row &row, const std::optional<QVariantMap> &stored,
               const QVariantMap &onInsert, const QString &name, SectionReport *counts,
               const QVariantMap &derived = {})
    {
        const QStringList &keyColumns = section.keyColumns;
        // Comes before the insert and update branches, so an ambiguous row is neither queued nor
        // counted; it only adds an error, which later stops apply().
        if (m_twice.contains(section.key + keyOf(stored ? *stored : row.values, keyColumns))) {
            *m_errors << u"%1: veritabanında %2 iki kez var; hangisinin değişeceği belli değil"_s
                             .arg(row.path, name);
            return;
        }
        if (!stored) {
            // Later inserts overwrite earlier ones, so the file's values win over `derived`, and
            // both win over the defaults. A key left out of the file keeps its default, while an
            // explicit null replaces the default with NULL.
            QVariantMap values = onInsert;
            values.insert(derived);
            values.insert(row.values);
            QStringList names;
            QVariantList bound;
            // Names and values are collected in one pass, so the placeholder at each position
            // belongs to the column at that position.
            for (auto it = values.cbegin(); it != values.cend(); ++it) {
                names << it.key();
                bound << it.value();
            }
            m_statements.append({u"INSERT INTO %1 (%2) VALUES (%3)"_s
                                     .arg(section.table, names.join(u", "_s),
                                          QStringList(names.size(), u"?"_s).join(u", "_s)),
                                 bound});
            m_report->lines << u"Eklendi: %1"_s.arg(name);
            ++counts->added;
            return;
        }
        QStringList changedKeys, sets;
        QVariantList bound;
        for (const Field &field : section.fields) {
            // A column the file leaves out keeps its stored value; an explicit null goes on and
            // can clear it. Key columns are skipped because they found the row, so a difference in
            // trailing blanks alone does not rewrite a key.
            if (!row.values.contains(field.column) || keyColumns.contains(field.column))
                continue;
            const QVariant wanted = row.values.value(field.column);
            if (sameValue(field, stored->value(field.column), wanted))
                continue;
            changedKeys << field.key;
            sets << field.column + u" = ?"_s;
            bound << wanted;
        }
        // Derived columns have no Field of their own. This stand-alone one makes sameValue()
        // compare them as times, so `derived` may hold only time columns.
        const Field time{QString(), QString(), Kind::Time};
        bool derivedChanged = false;
        for (auto it = derived.cbegin(); it != derived.cend(); ++it) {
            if (sameValue(time, stored->value(it.key()), it.value()))
                continue;
            derivedChanged = true;
            sets << it.key() + u" = ?"_s;
            bound << it.value();
        }
        // However many derived columns differ, the report names them once, since they have no key
        // in the file.
        if (derivedChanged)
            changedKeys << u"hesabın saatleri"_s;
        if (sets.isEmpty()) {
            ++counts->same;
            return;
        }
        QStringList where;
        // Uses the key as stored, not as the file writes it. These values are bound after the SET
        // values because the placeholders of WHERE follow those of SET.
        for (const QString &column : keyColumns) {
            where << column + u" = ?"_s;
            bound << stored->value(column);
        }
        m_statements.append({u"UPDATE %1 SET %2 WHERE %3"_s.arg(section.table, sets.join(u", "_s),
                                                                where.join(u" AND "_s)),
                             bound});
        m_report->lines << u"Değişti: %1 (%2)"_s.arg(name, changedKeys.join(u", "_s));
        ++counts->changed;
    }

    // Runs the statements in the order they were planned and stops at the first failure. It does
    // not commit; that is left to apply().
    bool execute(QStringList *errors)
    {
        for (const auto &[sql, values] : std::as_const(m_statements)) {
            if (!m_uow.exec(sql, values)) {
                *errors << u"Site yazılamadı; hiçbir şey kaydedilmedi.\n\nVeritabanının mesajı: %1"_s
                               .arg(m_uow.errorText());
                return false;
            }
        }
        return true;
    }

private:
    UnitOfWork &m_uow;
    Report *m_report;
    QStringList *m_errors;
    // Maximum characters by "TABLE.COLUMN", for columns that have a character length.
    QHash<QString, int> m_lengths;
    // Section key followed by row key, for keys that more than one database row holds.
    QSet<QString> m_twice;
    // SQL with its bound values, in execution order. Persons are queued before the allowances that
    // carry their numbers.
    QList<std::pair<QString, QVariantList>> m_statements;
};

// Starts at 0 and skips nulls, so an empty table gives 0 and its first new row gets number 1.
qint64 largest(const Rows &rows, const QString &column)
{
    qint64 top = 0;
    for (const QVariantMap &row : rows) {
        if (!isNull(row.value(column)))
            top = std::max(top, whole(row.value(column)));
    }
    return top;
}

QString readFailed(const UnitOfWork &uow)
{
    return u"Veritabanı okunamadı; hiçbir şey kaydedilmedi.\n\nVeritabanının mesajı: %1"_s.arg(
        uow.errorText());
}

} // namespace

// Returns true only after the commit. The report is filled during planning, so after a false
// return it may already hold lines and counts for work that was not saved.
bool apply(const QSqlDatabase &db, const Site &site, Report *report, QStringList *errors)
{
    UnitOfWork uow(db);
    Plan plan(uow, report, errors);
    if (!plan.readLengths()) {
        *errors << readFailed(uow);
        return false;
    }
    // The caller's list may already hold messages; only errors added from here on stop the import.
    const qsizetype errorsBefore = errors->size();

    // The institution: the code the file names, else the first row, else a new one numbered 1.
    const Section &institution = institutionSection();
    Rows institutions;
    if (!load(uow, institution.table, columnsOf(institution), &institutions,
              u"ORDER BY BLGLKODU"_s)) {
        *errors << readFailed(uow);
        return false;
    }
    // A copy, because the code is filled in when the file leaves it out or gives null. The
    // filled-in code then finds the stored row, or numbers the new one, like a code given by the
    // file.
    Row kurum = site.institution;
    if (isNull(kurum.values.value(u"BLGLKODU"_s)))
        kurum.values.insert(u"BLGLKODU"_s, institutions.isEmpty()
                                               ? qint64(1)
                                               : whole(institutions.first().value(u"BLGLKODU"_s)));
    const qint64 code = whole(kurum.values.value(u"BLGLKODU"_s));
    {
        SectionReport counts{institution.label};
        plan.checkTexts(institution, kurum);
        const auto found = plan.byKey(institution, institutions, institution.keyColumns);
        const QString key = keyOf(kurum.values, institution.keyColumns);
        // Built in any case, but place() uses it only when no stored row has this code.
        QVariantMap onInsert = InstitutionStore::newRecord(code, QString());
        onInsert.insert(u"ODA"_s, QVariant()); // no copy of the database is made for it
        plan.place(institution, kurum,
                   found.contains(key) ? std::optional(found.value(key)) : std::nullopt, onInsert,
                   rowName(institution, kurum.values), &counts);
        report->sections << counts;
    }

    // Accounts first among the lists: allowances copy their windows.
    Rows storedAccounts;
    QHash<QString, QVariantMap> accountWindows; // by name: BASLAMA, BITIS as they will be
    Rows storedPersons;
    for (const Section &section : sections()) {
        // Compares addresses, so institutionSection() must return the very element that sections()
        // holds. An equal copy would not be recognised here and would be planned a second time as
        // a list.
        if (&section == &institution)
            continue;
        // A section missing from the file gives an empty list: nothing is planned for it, but it
        // still gets a report entry with zero counts.
        const QList<Row> rows = site.lists.value(section.key);
        const bool isPerson = section.key == u"persons"_s;
        const bool isTerminal = section.key == u"terminals"_s;
        QStringList extra;
        if (!section.numberColumn.isEmpty())
            extra << section.numberColumn;
        Rows stored;
        if (!load(uow, section.table, columnsOf(section, extra), &stored)) {
            *errors << readFailed(uow);
            return false;
        }
        if (section.key == u"accounts"_s)
            storedAccounts = stored;
        if (isPerson)
            storedPersons = stored;
        // With 7 as the largest stored number, new rows get 8, 9 and so on in file order. Rows
        // that match a stored one use up no number.
        qint64 next = section.numberColumn.isEmpty() ? 0
                                                     : largest(stored, section.numberColumn) + 1;
        const auto found = plan.byKey(section, stored, section.keyColumns);
        SectionReport counts{section.label};
        for (const Row &row : rows) {
            plan.checkTexts(section, row);
            const QString key = keyOf(row.values, section.keyColumns);
            const std::optional<QVariantMap> match = found.contains(key)
                                                         ? std::optional(found.value(key))
                                                         : std::nullopt;
            QVariantMap onInsert;
            // For a person `next` is not advanced yet, because the block below writes the same
            // number into UYENO as well.
            if (!section.numberColumn.isEmpty() && !match)
                onInsert.insert(section.numberColumn,
                                isPerson ? QVariant(double(next)) : QVariant(next++));
            // Defaults for a new terminal, with SIRA serving as both CIHAZNO and MAKINENO. The
            // family read from PASSWORD falls back to the same text that is inserted as its
            // default, so a terminal that leaves it out gets port 4370; another family gets 5005.
            // A port given in the file replaces either.
            if (isTerminal) {
                const qint64 slot = whole(row.values.value(u"SIRA"_s));
                const QString family = row.values.value(u"PASSWORD"_s, u"ZKSOFTWARE"_s).toString();
                onInsert = {{u"CIHAZNO"_s, slot},
                            {u"MAKINENO"_s, slot},
                            {u"BAGTIP"_s, u"Ethernet"_s},
                            {u"IPPORT"_s, family == u"ZKSOFTWARE"_s ? u"4370"_s : u"5005"_s},
                            {u"PORTNO"_s, u"Parmak İzi Okuyucu"_s},
                            {u"PASSWORD"_s, u"ZKSOFTWARE"_s},
                            {u"BAUDRATE"_s, 115200},
                            {u"DURUMU"_s, PassageTexts::entry()}};
            }
            if (isPerson && !match) {
                onInsert.insert(u"UYENO"_s, QString::number(next));
                onInsert.insert(u"ISLEM"_s, u"NORMAL"_s);
                onInsert.insert(u"KOOPID"_s, QString::number(code));
                ++next;
            }
            plan.place(section, row, match, onInsert, rowName(section, row.values), &counts);
            if (section.key == u"accounts"_s) {
                // Works out the window the account will have after the import: the stored row
                // overlaid with what the file gives. With 08:00 to 12:00 stored and only BITIS
                // 13:00 in the file, allowances get 08:00 to 13:00.
                QVariantMap window = match ? *match : QVariantMap();
                for (const QString &column : {u"BASLAMA"_s, u"BITIS"_s}) {
                    if (row.values.contains(column))
                        window.insert(column, row.values.value(column));
                }
                accountWindows.insert(keyPart(row.values.value(u"OGUNADI"_s)), window);
            }
        }
        report->sections << counts;
        if (section.key == u"accounts"_s) {
            // Accounts that the file does not mention keep their stored windows, so an allowance
            // may refer to them too. Those already entered from the file are not overwritten.
            for (const QVariantMap &account : std::as_const(storedAccounts)) {
                const QString name = keyPart(account.value(u"OGUNADI"_s));
                if (!accountWindows.contains(name))
                    accountWindows.insert(name, account);
            }
        }
    }

    // Allowances, person by person: a new person's number is the one planned above.
    const Section &allowances = allowanceSection();
    Rows storedAllowances;
    const QStringList allowanceColumns = columnsOf(allowances,
                                                   {u"KARTID"_s, u"BASSAAT"_s, u"BITSAAT"_s});
    if (!load(uow, allowances.table, allowanceColumns, &storedAllowances)) {
        *errors << readFailed(uow);
        return false;
    }
    QHash<QString, qint64> personNumbers; // KARTNO → SIRA, as stored
    for (const QVariantMap &person : std::as_const(storedPersons))
        personNumbers.insert(keyPart(person.value(u"KARTNO"_s)), whole(person.value(u"SIRA"_s)));
    // Starts from the same largest number as the persons' loop above and must advance in the same
    // order, or allowances would be tied to the wrong person. With 40 as the largest, a known
    // person keeps 12 and the next two new ones get 41 and 42.
    qint64 nextPerson = largest(storedPersons, u"SIRA"_s) + 1;
    const auto storedByKey = plan.byKey(allowances, storedAllowances, allowances.keyColumns);
    SectionReport counts{allowances.label};
    for (const Row &person : site.lists.value(u"persons"_s)) {
        const QString number = keyPart(person.values.value(u"KARTNO"_s));
        // Evaluated for each person, also one without allowances, so that a new person always uses
        // up a number here as it did above.
        const qint64 sira = personNumbers.contains(number) ? personNumbers.value(number)
                                                           : nextPerson++;
        for (const Row &allowance : person.allowances) {
            const QString account = keyPart(allowance.values.value(u"OGUNADI"_s));
            // Without a known account there is no window to copy, so the allowance is reported and
            // not planned. The loop goes on to collect further faults.
            if (!accountWindows.contains(account)) {
                *errors << u"%1.account: \"%2\" adlı hesap ne dosyada ne veritabanında var"_s
                               .arg(allowance.path, account);
                continue;
            }
            plan.checkTexts(allowances, allowance);
            // The file ties an allowance to its person by nesting; the table does it by KARTID.
            // The column is added to a copy before the key is built, so that the match is made
            // within this person.
            Row row = allowance;
            row.values.insert(u"KARTID"_s, sira);
            // Passed as derived values, so a new window on the account also updates this
            // allowance, even when its own fields are unchanged.
            const QVariantMap window{{u"BASSAAT"_s,
                                      accountWindows.value(account).value(u"BASLAMA"_s)},
                                     {u"BITSAAT"_s,
                                      accountWindows.value(account).value(u"BITIS"_s)}};
            const QString key = keyOf(row.values, allowances.keyColumns);
            const std::optional<QVariantMap> match = storedByKey.contains(key)
                                                         ? std::optional(storedByKey.value(key))
                                                         : std::nullopt;
            plan.place(allowances, row, match, {},
                       u"Personel %1, %2"_s.arg(number, rowName(allowances, row.values)), &counts,
                       window);
        }
    }
    report->sections << counts;

    // Last exit before the first write; until here the database has only been read.
    if (errors->size() > errorsBefore)
        return false;
    if (!plan.execute(errors))
        return false;
    if (!uow.commit()) {
        *errors << u"Site kaydedilemedi; hiçbir şey kaydedilmedi.\n\nVeritabanının mesajı: %1"_s.arg(
            uow.errorText());
        return false;
    }
    return true;
}

namespace {

// The rows of one section as the file carries them, each key once; the rest named in
// `warnings`.
QList<Row> fileRows(const Section &section, const Rows &stored, const QStringList &keyColumns,
                    const QString &where, QStringList *warnings)
{
    QList<Row> rows;
    QSet<QString> seen;
    // The first row with a key is kept, so the order of `stored` decides which duplicate is
    // exported. `keyColumns` is a parameter because a caller may compare by fewer columns than the
    // section's own key.
    for (const QVariantMap &values : stored) {
        Row row;
        for (const Field &field : section.fields)
            row.values.insert(field.column, values.value(field.column));
        bool missing = false;
        for (const Field &field : section.fields)
            missing = missing || (field.required && isNull(values.value(field.column)));
        const QString name = where + rowName(section, row.values);
        if (missing) {
            *warnings << u"Dışarıda kaldı: %1 (gerekli bir değeri boş)"_s.arg(name);
            // Leaves before the key is noted in `seen`, so an incomplete row does not block a
            // complete one with the same key.
            continue;
        }
        const QString key = keyOf(values, keyColumns);
        if (seen.contains(key)) {
            *warnings << u"Dışarıda kaldı: %1 (aynı anahtarla ikinci kayıt)"_s.arg(name);
            continue;
        }
        seen.insert(key);
        rows << row;
    }
    return rows;
}

} // namespace

// Returns a Site or, when a query fails or no institution exists, nothing and a message in
// `errors`. Rows left out for a missing value or a repeated key only add to `warnings`.
std::optional<Site> read(const QSqlDatabase &db, QStringList *warnings, QStringList *errors)
{
    UnitOfWork uow(db);
    Site site;
    const Section &institution = institutionSection();
    Rows institutions;
    if (!load(uow, institution.table, columnsOf(institution), &institutions,
              u"ORDER BY BLGLKODU"_s)) {
        *errors << u"Veritabanı okunamadı.\n\nVeritabanının mesajı: %1"_s.arg(uow.errorText());
        return std::nullopt;
    }
    if (institutions.isEmpty()) {
        *errors << u"Veritabanında kayıtlı kurum yok; dışa aktarılacak bir site yok."_s;
        return std::nullopt;
    }
    // The file has room for one institution, so the first by BLGLKODU is taken. Null columns are
    // inserted too, so that every field has an entry.
    for (const Field &field : institution.fields)
        site.institution.values.insert(field.column, institutions.first().value(field.column));

    Rows persons;
    for (const Section &section : sections()) {
        if (&section == &institution)
            continue;
        const bool isPerson = section.key == u"persons"_s;
        // SIRA as the second sort column puts the lowest first among persons who share a KARTNO,
        // which settles the one fileRows() meets first.
        const QString order = section.key == u"terminals"_s ? u"SIRA"_s
                              : isPerson                    ? u"KARTNO, SIRA"_s
                                                            : u"SIRA"_s;
        Rows stored;
        if (!load(uow, section.table,
                  columnsOf(section, isPerson ? QStringList{u"SIRA"_s} : QStringList()), &stored,
                  u"ORDER BY "_s + order)) {
            *errors << u"Veritabanı okunamadı.\n\nVeritabanının mesajı: %1"_s.arg(uow.errorText());
            return std::nullopt;
        }
        QList<Row> rows = fileRows(section, stored, section.keyColumns, QString(), warnings);
        if (isPerson) {
            // A person's allowances are found by its SIRA; a number held twice exports the
            // first person that has it.
            QHash<QString, qsizetype> indexByNumber;
            // Holds positions in `rows`, which stay valid because the list is neither reordered
            // nor resized below.
            for (qsizetype i = 0; i < rows.size(); ++i)
                indexByNumber.insert(keyPart(rows[i].values.value(u"KARTNO"_s)), i);
            QHash<QString, qsizetype> bySira;
            for (const QVariantMap &values : std::as_const(stored)) {
                const QString number = keyPart(values.value(u"KARTNO"_s));
                if (const auto it = indexByNumber.constFind(number); it != indexByNumber.cend()) {
                    bySira.insert(keyPart(values.value(u"SIRA"_s)), it.value());
                    // Each number is claimed once, by the first stored row that has it; later rows
                    // with that number find no entry. If 3 and 9 share a number, only 3 enters
                    // `bySira`, and allowances with KARTID 9 are not exported.
                    indexByNumber.remove(number);
                }
            }
            const Section &allowances = allowanceSection();
            Rows storedAllowances;
            if (!load(uow, allowances.table, columnsOf(allowances, {u"KARTID"_s}),
                      &storedAllowances, u"ORDER BY KARTID, BASTAR, BITTAR, OGUNADI"_s)) {
                *errors << u"Veritabanı okunamadı.\n\nVeritabanının mesajı: %1"_s.arg(
                    uow.errorText());
                return std::nullopt;
            }
            // Groups allowances by the person's position in `rows`, keeping the order of the
            // query. One whose KARTID leads to no exported person is dropped without a warning.
            QHash<qsizetype, Rows> byPerson;
            for (const QVariantMap &values : std::as_const(storedAllowances)) {
                const auto it = bySira.constFind(keyPart(values.value(u"KARTID"_s)));
                if (it != bySira.cend())
                    byPerson[it.value()] << values;
            }
            // KARTID is left out of the key because the rows are already one person's. The
            // person's name goes in front of each warning, since an allowance alone does not tell
            // whose it is.
            for (auto it = byPerson.cbegin(); it != byPerson.cend(); ++it)
                rows[it.key()].allowances
                    = fileRows(allowances, it.value(), {u"OGUNADI"_s, u"BASTAR"_s, u"BITTAR"_s},
                               rowName(section, rows[it.key()].values) + u", "_s, warnings);
        }
        site.lists.insert(section.key, rows);
    }
    return site;
}

} // namespace SiteStore
