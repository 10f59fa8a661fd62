#pragma once

#include "DefinitionLists.h"
#include "RegisterQuickSearch.h"

#include <QImage>
#include <QObject>
#include <QSqlDatabase>
#include <QVariantMap>

#include <memory>

class Clock;
class Dialogs;
class RecordScreen;
class SmackBioTerminal;
class ZkTerminal;

// The personnel register without its widgets: the current person (one row of KART, read by its
// SIRA, so that a register of twenty thousand persons loads as fast as one of ten), the moves in
// card-number order, "Bilgileri Kaydet" and "Kayıt Sil", the person's allowance rows with the
// account choice, the passages, the photograph and "Tanımla". The screen binds its editors to
// persons() and allowances() with RecordForm and calls the commands here.
class PersonnelRegister : public QObject
{
    Q_OBJECT
public:
    PersonnelRegister(QSqlDatabase db, Dialogs &dialogs, const Clock &clock,
                      QObject *parent = nullptr);
    ~PersonnelRegister() override;

    static QString caption(); // "Personel Kayıt Ekranı"
    // Persons are not typed in here but come from the imports: the ways, for an operator who
    // looks for how to add one.
    static QString howToAddPersons();

    RecordScreen &persons() { return *m_persons; }
    RecordScreen &allowances() { return *m_allowances; }

    // Goes to the first person; false when the register could not be read.
    bool open();
    bool hasPerson() const;
    // The title strip's right side: ADI, one space, SOYADI of the person as edited.
    QString title() const;

    // The moves in card-number order; unsaved edits of the person are dropped.
    bool first();
    bool previous();
    bool next();
    bool last();
    // The quick search's text narrows the persons: the first it finds in card-number order
    // becomes current (nobody when it finds none) and the moves visit only those it finds (all
    // for an empty text). False, with the person kept, when the person cannot be left.
    bool setSearch(const QString &typed);
    // The same with the first person it finds already known (the search list's first row), so
    // that nothing is searched in the database; `firstFound` invalid when it finds nobody.
    bool setSearch(const QString &typed, const QVariant &firstFound);
    // Makes the person with this SIRA current (a row chosen in the search list).
    bool goTo(const QVariant &sira);

    // "Bilgileri Kaydet" and "Kayıt Sil". Deleting leaves the person's allowances and passages.
    bool save();
    bool remove();

    // The allowance bar: "Yeni Kayıt", "Kaydet", "Kayıt Sil".
    bool addAllowance();
    bool saveAllowance();
    bool removeAllowance();
    // "Hesap Tipi" chosen: the account's window and prices are copied into the current allowance
    // row and "Giriş Sayısı" becomes 1. False when there is no row or no such account.
    bool chooseAccount(const QString &account);

    // The names a pick list offers (read again after a definition screen closes).
    QStringList names(DefinitionLists::List list);
    // The accounts list of "Hesap Tipi": OGUNADI, BASLAMA, BITIS of every account.
    QList<QVariantMap> accounts();
    // The current person's passages, read-only, in SIRAKOD order.
    QList<QVariantMap> passages();

    // The photograph: from a file by the photograph rules, from an image (the clipboard), or
    // none. Each puts the person in edit mode; only "Bilgileri Kaydet" stores it.
    void loadPhoto(const QString &fileName);
    void pastePhoto(const QImage &image);
    void clearPhoto();
    QImage photo() const;
    // "Tarayıcı Seç" and "Tarayıcıdan Resim Al": no scanner facility is ever found.
    void scannerCommand();
    static QString noScannerText();
    static QString noClipboardImageText();

    // "Tanımla": writes the "Kart No Tanım" card of the person as edited to every terminal of
    // the registry, each through the control of its family (either may be null), then says so,
    // naming every terminal that did not take it.
    void registerCard(ZkTerminal *zk, SmackBioTerminal *smackBio);

signals:
    // The person's values changed by a command here (a photograph): editors show them again.
    void personEdited();
    // The allowance row's values changed by a command here (an account choice).
    void allowanceEdited();

private:
    bool show(const QVariant &sira);
    void loadAllowances();
    QVariantMap newAllowance(const QVariant &key) const;
    void fail(const QString &text);

    QSqlDatabase m_db;
    Dialogs &m_dialogs;
    const Clock &m_clock;
    std::unique_ptr<RecordScreen> m_persons;
    std::unique_ptr<RecordScreen> m_allowances;
    RegisterQuickSearch::Condition m_narrowing;
};
