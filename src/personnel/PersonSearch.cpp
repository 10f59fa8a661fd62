/*
 * Holds a person list in memory and moves through it by keys and column presses. open() and
 * pressColumn() clear the text and load the list through read(), each in its own order; press()
 * edits the text and lets search() move the current row, or ends with a choice or a cancel.
 * Searching works on the loaded list and never queries the database. m_current is -1 exactly while
 * the list is empty.
 */
#include "PersonSearch.h"

#include "UnitOfWork.h"

#include <QSqlQuery>
#include <QVariant>

#include <cmath>

using namespace Qt::StringLiterals;

PersonSearch::PersonSearch(QSqlDatabase db)
    : m_db(std::move(db))
{
}

// `orderColumn` goes into the SQL text, since a column name cannot be bound; callers pass fixed
// names only. The new list replaces the old one at the very end, so a failed read leaves the list
// and the current row as they were.
bool PersonSearch::read(const QString &orderColumn, QString *error)
{
    // Read in a unit of work of its own, so no snapshot stays open behind the list; the order
    // comes from the database, whose collation sorts names by Turkish rules.
    UnitOfWork uow(m_db);
    QSqlQuery q = uow.prepare(
        u"SELECT SIRA, UYENO, KARTNO, ADI, SOYADI FROM KART ORDER BY %1"_s.arg(orderColumn));
    if (!uow.exec(q)) {
        if (error)
            *error = u"Kişiler okunamadı.\n\nVeritabanının mesajı: "_s + uow.errorText();
        return false;
    }
    QList<Person> persons;
    while (q.next()) {
        Person p;
        // Read as a floating-point number and rounded to the nearest whole one; a value that is
        // not finite becomes 0, which result() also uses for "nobody".
        const double sira = q.value(0).toDouble();
        p.sira = std::isfinite(sira) ? qint64(std::llround(sira)) : 0;
        p.uyeNo = q.value(1).toString();
        p.kartNo = q.value(2).toString();
        p.adi = q.value(3).toString();
        p.soyadi = q.value(4).toString();
        persons.append(p);
    }
    m_persons = std::move(persons);
    m_current = m_persons.isEmpty() ? -1 : 0;
    return true;
}

bool PersonSearch::open(QString *error)
{
    m_mode = Mode::Number;
    m_text.clear();
    m_result = 0;
    return read(u"UYENO"_s, error);
}

// An index outside the list, -1 included, is ignored, so a loaded list keeps a current row.
void PersonSearch::setCurrent(int index)
{
    if (index >= 0 && index < m_persons.size())
        m_current = index;
}

QString PersonSearch::highlighted() const
{
    const qsizetype star = m_text.indexOf(u'*');
    return star < 0 ? QString() : m_text.mid(star + 1, 20);
}

bool PersonSearch::pressColumn(Column column, QString *error)
{
    // Indexed by the value of Column, so the rows must stand in the order of that enum.
    static const struct
    {
        Mode mode;
        const char16_t *order;
    } kColumns[] = {{Mode::Number, u"KARTNO"},
                    {Mode::FirstName, u"ADI"},
                    {Mode::Surname, u"SOYADI"}};
    const auto &chosen = kColumns[int(column)];
    // open() already sets Number mode, so pressing KartNo right after it keeps the UYENO order;
    // KARTNO order comes only on returning from a name column.
    if (chosen.mode == m_mode)
        return true;
    m_mode = chosen.mode;
    m_text.clear();
    return read(QString::fromUtf16(chosen.order), error);
}

PersonSearch::Outcome PersonSearch::press(int key, const QString &typed)
{
    switch (key) {
    case Qt::Key_Escape:
        m_result = 0;
        return Outcome::Cancelled;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return choose();
    case Qt::Key_Delete:
        m_text.clear();
        return Outcome::Stays;
    case Qt::Key_Backspace:
        // A "*" that becomes the last character goes too: "ali*v" turns into "ali", and the
        // first-name search works again.
        m_text.chop(1);
        if (m_text.endsWith(u'*'))
            m_text.chop(1);
        search();
        return Outcome::Stays;
    default:
        break;
    }
    // Keys that type nothing, or more than one character, leave the text alone.
    if (typed.size() != 1 || !typed.at(0).isPrint())
        return Outcome::Stays;
    // A leading space would find nothing the operator means.
    if (typed.at(0).isSpace() && m_text.trimmed().isEmpty())
        return Outcome::Stays;
    m_text += typed;
    search();
    return Outcome::Stays;
}

PersonSearch::Outcome PersonSearch::choose()
{
    if (m_current < 0)
        return Outcome::Stays;
    m_result = m_persons.at(m_current).sira;
    return Outcome::Chosen;
}

void PersonSearch::search()
{
    QString prefix;
    const QString Person::*field = nullptr;
    switch (m_mode) {
    case Mode::Number: {
        if (m_text.isEmpty())
            return;
        // The typed text is read as a whole number and matched against the member number, not
        // the card number the list shows; other text reads as 0.
        bool ok = false;
        // "007" is searched as "7" and "12a" as "0".
        const qint64 number = m_text.toLongLong(&ok);
        prefix = QString::number(ok ? number : 0);
        field = &Person::uyeNo;
        break;
    }
    case Mode::FirstName:
        // A "*" stops the first-name search until it is taken back.
        if (m_text.contains(u'*'))
            return;
        // May be empty after a Backspace; an empty prefix fits every name, so the first row
        // becomes current. The other two modes keep their row then.
        prefix = m_text;
        field = &Person::adi;
        break;
    case Mode::Surname:
        if (m_text.isEmpty())
            return;
        prefix = m_text;
        field = &Person::soyadi;
        break;
    }
    // The first match in list order wins; without a match the current row stays.
    for (int i = 0; i < m_persons.size(); ++i) {
        if ((m_persons.at(i).*field).startsWith(prefix, Qt::CaseSensitive)) {
            m_current = i;
            return;
        }
    }
}
