/*
 * Sets up the record screen for the OGUNTANIM accounts and copies an account's hours into the
 * allowances. Ordinary editing is left to RecordScreen, steered by definition() and hooks();
 * carryWindowToAllowances() first posts through it and then updates HAKEDIS in a unit of work of
 * its own.
 */
#include "AccountDefinitions.h"

#include "Dialogs.h"
#include "TypedValues.h"
#include "UnitOfWork.h"

#include <limits>

using namespace Qt::StringLiterals;

namespace {
RecordScreen::Definition definition()
{
    RecordScreen::Definition d;
    d.caption = AccountDefinitions::caption();
    d.table = u"OGUNTANIM"_s;
    d.keyColumn = u"SIRA"_s;
    // TUTAR3, the price of the fourth and later entries, is no business of this screen.
    d.columns = {u"SIRA"_s,  u"OGUNADI"_s, u"BASLAMA"_s, u"BITIS"_s,
                 u"TUTAR"_s, u"TUTAR1"_s,  u"TUTAR2"_s};
    d.showNewKey = true;
    d.largestKey = std::numeric_limits<int>::max();
    return d;
}

RecordScreen::Hooks hooks()
{
    RecordScreen::Hooks h;
    h.check = [](const QVariantMap &values) {
        return TypedValues::lengthProblem(u"Adı"_s, values.value(u"OGUNADI"_s),
                                          AccountDefinitions::kNameLength);
    };
    return h;
}
} // namespace

// m_db takes its copy before db is moved into m_records; this relies on m_db being declared first.
AccountDefinitions::AccountDefinitions(QSqlDatabase db, Dialogs &dialogs)
    : m_db(db)
    , m_dialogs(dialogs)
    , m_records(std::move(db), dialogs, definition(), hooks())
{
}

QString AccountDefinitions::caption()
{
    return u"Hesap Tipi Tanım"_s;
}

bool AccountDefinitions::carryWindowToAllowances()
{
    // Posted first, so the hours and name read below are those of the saved account. If posting
    // fails, no allowance is touched.
    if (!m_records.post())
        return false;
    const QVariantMap account = m_records.values();
    const QVariant name = account.value(u"OGUNADI"_s);
    UnitOfWork work(m_db);
    // The second update runs only if the first worked, and neither lasts without the commit: with
    // a new window of 08:00 to 10:00, no row can end up with the new start and the old end.
    const bool carried = work.exec(u"UPDATE HAKEDIS SET BASSAAT = ? WHERE OGUNADI = ?"_s,
                                   {account.value(u"BASLAMA"_s), name})
                         && work.exec(u"UPDATE HAKEDIS SET BITSAAT = ? WHERE OGUNADI = ?"_s,
                                      {account.value(u"BITIS"_s), name});
    if (!carried || !work.commit()) {
        m_dialogs.message(Dialogs::Icon::Critical, caption(),
                          u"Hesabın saatleri geçiş haklarına aktarılamadı; hiçbir geçiş "
                          u"hakkı değişmedi.\n\nVeritabanının mesajı: "_s
                              + work.errorText());
        return false;
    }
    return true;
}
