#pragma once

#include "ImportBoxes.h"
#include "Progress.h"
#include "ZkTerminal.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariantMap>

#include <memory>
#include <optional>

class SmackBioTerminal;
class UnitOfWork;
class TerminalCardWriter;

// A person the import created.
struct ImportedPerson
{
    qint64 sira = 0;
    QString firstName;
    QString lastName;
};

// Where and why an import stopped. `line` counts from 0; `box` is empty when the database
// refused the line.
struct ImportStop
{
    qsizetype line = 0;
    QString box;
    QString reason;

    // "3. satır, "Soyadı" kutusu: ..." with the line counted from `firstLine` and the box
    // called by `placeWord` ("kutusu" on a screen, "sütunu" for a file's column).
    QString text(qsizetype firstLine, const QString &placeWord) const;
};

// Registers persons from the lines of the import boxes, one line at a time, for both import
// screens and the command line. start() takes the boxes and the terminal registry;
// importNext() checks one line, writes its person (and, for the personnel and card import, a
// new department) and commits them together, then writes the line's card to every terminal.
// A line that fails is not saved; every line before it stays.
class PersonImport
{
public:
    // `terminal` and `zk` are the controls the cards are written through, each to the
    // terminals of its family; `today` gives the start and end dates of the personnel and card
    // import.
    PersonImport(QSqlDatabase db, ImportKind kind, QString institution, QDate today,
                 std::unique_ptr<SmackBioTerminal> terminal, std::unique_ptr<ZkTerminal> zk = {});
    ~PersonImport();

    // Takes the boxes' lines and reads the terminal registry. False with the database's
    // message when the registry cannot be read; nothing is written then.
    bool start(const ImportColumns &columns, QString *error);

    qsizetype total() const { return m_total; }
    qsizetype done() const { return m_next; }
    bool isDone() const { return m_next >= m_total; }
    const QList<ImportedPerson> &created() const { return m_created; }
    // Lines whose person the register already holds (an import started again after a cut):
    // not saved again, their card written to the terminals again. Counted from 0.
    const QList<qsizetype> &alreadyThere() const { return m_alreadyThere; }

    // Imports the next line. False with where and why in `stop` when it could not be; that
    // line is not saved and the caller stops.
    bool importNext(ImportStop *stop);
    // Imports every remaining line, telling `progress` the lines done of the total; stops at the
    // first line that could not be imported.
    bool importAll(ImportStop *stop, const Progress &progress = {});

    static QString completedText();
    // The end of a whole import: completedText(), how many persons were saved and how many
    // lines were already there, then the terminals that did not take a card of this import.
    QString doneText() const;
    // The terminals that did not take a card of this import, and how many; empty when every
    // terminal took every card.
    QString missedCardsText() const;

private:
    bool readLine(qsizetype line, QVariantMap *row, std::optional<qint64> *card,
                  ImportStop *stop) const;
    bool findAlreadyThere(const QVariantMap &row, std::optional<qint64> card,
                          std::optional<int> *alreadyThere, ImportStop *stop);
    bool readCards(UnitOfWork &uow);
    bool save(QVariantMap &row, ImportStop *stop);
    void writeCard(int enrolNumber, qint64 card, const QString &name);

    QSqlDatabase m_db;
    ImportKind m_kind;
    QString m_institution;
    QDate m_today;
    std::unique_ptr<SmackBioTerminal> m_terminal;
    std::unique_ptr<ZkTerminal> m_zk;
    std::unique_ptr<TerminalCardWriter> m_cards;
    ImportColumns m_columns;
    QStringList m_notTaken;     // terminals that missed a card, in the order first met
    QList<int> m_notTakenCount; // how many each missed
    qsizetype m_total = 0;
    qsizetype m_next = 0;
    QList<ImportedPerson> m_created;
    QList<qsizetype> m_alreadyThere;
    QHash<qint64, qint64> m_cardHolders; // card number -> KART.SIRA of the person holding it
};
