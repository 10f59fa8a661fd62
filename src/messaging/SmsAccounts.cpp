/*
 * Sets up a RecordScreen for SMSCONNECT and, apart from it, reads the account that sending uses.
 * definition() names the table, key and columns, hooks() supplies the length checks, and the
 * constructor hands both over. firstAccount() runs its own query and needs no SmsAccounts object,
 * so it sees what the database holds and not what is being edited.
 */
#include "SmsAccounts.h"

#include "TypedValues.h"

#include <QSqlError>
#include <QSqlQuery>

#include <limits>

using namespace Qt::StringLiterals;

namespace {
RecordScreen::Definition definition()
{
    RecordScreen::Definition d;
    d.caption = SmsAccounts::caption();
    d.table = u"SMSCONNECT"_s;
    d.keyColumn = u"SIRA"_s;
    d.columns = {u"SIRA"_s, u"KULLANICI"_s, u"SIFRE"_s, u"CLIENT"_s, u"ORGIN"_s};
    d.showNewKey = true;
    d.largestKey = std::numeric_limits<int>::max();
    return d;
}

RecordScreen::Hooks hooks()
{
    RecordScreen::Hooks h;
    // Returns the first problem found, in the order of the list; an empty text means there is
    // none.
    h.check = [](const QVariantMap &values) {
        const QList<std::pair<QString, QString>> texts{{u"Kullanıcı Adı"_s, u"KULLANICI"_s},
                                                       {u"Password"_s, u"SIFRE"_s},
                                                       {u"Bayi Kodu"_s, u"CLIENT"_s}};
        for (const auto &[label, column] : texts) {
            const QString problem = TypedValues::lengthProblem(label, values.value(column),
                                                               SmsAccounts::kTextLength);
            if (!problem.isEmpty())
                return problem;
        }
        // ORGIN stands outside the loop because its limit is 40 characters, not 20. Its result,
        // empty or not, is the answer of the whole check.
        return TypedValues::lengthProblem(u"Sms Tipi"_s, values.value(u"ORGIN"_s),
                                          SmsAccounts::kKindLength);
    };
    return h;
}
} // namespace

SmsAccounts::SmsAccounts(QSqlDatabase db, Dialogs &dialogs)
    : m_records(std::move(db), dialogs, definition(), hooks())
{
}

QString SmsAccounts::caption()
{
    return u"Sms Hesabı Tanımlama"_s;
}

bool SmsAccounts::open()
{
    if (!m_records.reload())
        return false;
    // addNew() runs only for an empty table, and its result is then the result of open().
    return m_records.count() > 0 || m_records.addNew();
}

bool SmsAccounts::firstAccount(QSqlDatabase db, std::optional<SmsCredentials> *account,
                               QString *error)
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.exec(u"SELECT FIRST 1 KULLANICI, SIFRE, CLIENT FROM SMSCONNECT ORDER BY SIRA"_s)) {
        *error = u"Sms hesabı okunamadı.\n\nVeritabanının mesajı: "_s + query.lastError().text();
        return false;
    }
    // The optional keeps "no account" apart from an account whose fields are blank.
    if (query.next())
        *account = SmsCredentials{query.value(0).toString(), query.value(1).toString(),
                                  query.value(2).toString()};
    else
        account->reset();
    return true;
}
