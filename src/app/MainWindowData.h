#pragma once

#include <QByteArray>
#include <QString>

#include "Clock.h"

#include <optional>

class QSqlDatabase;
class DataModule;

// The main window's own reads and writes, apart from its two grids.
class MainWindowData
{
public:
    // `clock` times the audit rows of deletePassage(); the computer's clock when null.
    explicit MainWindowData(DataModule &dm, const Clock *clock = nullptr);

    // Whether the window may read now. It never starts a read on a host whose server keeps
    // another call waiting longer than kHostPatienceMs (the passage worker's, typically) or
    // where a connection was cut for silence and nothing answered since: the read would hold
    // the window until the watchdog cut it too. It shows what it has instead and reads again
    // later. Its own connection, when cut, is opened again once the server answers.
    static constexpr int kHostPatienceMs = 250;
    static bool mayRead(DataModule &dm);

    struct Photo
    {
        QByteArray resim;
        QString adi;
        QString soyadi;
    };
    // The person whose SIRA is `ilgiliKisiKod`; empty when the text is not a number or nobody
    // has it.
    std::optional<Photo> photo(const QString &ilgiliKisiKod, QString *error = nullptr) const;
    // KONU of the passage `sirakod`, a text held apart from the grid's rows.
    QString konu(qint64 sirakod, QString *error = nullptr) const;

    // "Satır Sil": deletes the passage rows with this SIRAKOD and commits, with the audit row
    // that holds them in the same transaction. Nothing is recorded when no row has it.
    bool deletePassage(qint64 sirakod, QString *error) const;
    // Gives the credit rows without an expiry date 1 January 2019, and commits.
    bool fillMissingCreditDates(QString *error) const;
    // Empties DURUM before the daily entry/exit list builds it again, and commits.
    bool clearDurum(QString *error) const;
    // Creates the backup folder Yedek under the data folder; true when it exists afterwards.
    bool ensureBackupFolder() const;

private:
    bool run(const QString &sql, const QVariantList &values, QString *error) const;

    DataModule &m_dm;
    Clock m_computerClock;
    const Clock &m_clock;
};
