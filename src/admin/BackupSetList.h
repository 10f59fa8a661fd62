#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The backup sets `velindo --backup` made in one folder, oldest first, kept in a hidden file
// there: one line per set, its file names separated by tabs. Only the files of this list are
// ever removed by the retention, so copies made by hand, by "Yedek Al" or before "Eski
// Geçişleri Sil" stay whatever their names.
class BackupSetList
{
public:
    explicit BackupSetList(const QString &folder);

    static QString fileName();

    // False with a Turkish reason when the file is there but cannot be read.
    bool load(QString *error);
    // Writes the whole list anew (the old one stays until the new one is complete).
    bool save(QString *error) const;

    void append(const QStringList &files) { m_sets.append(files); }
    // Removes the files of the oldest sets until `keep` are left; a file that cannot be removed
    // keeps its set in the list, so a later run tries again. `removed` gets the removed paths,
    // `failed` a Turkish reason per file left.
    void keepLast(int keep, QStringList *removed, QStringList *failed);

    qsizetype size() const { return m_sets.size(); }

    // True for a name a set's file can have: nothing else is removed even from an edited list.
    static bool isSetFileName(const QString &name);

private:
    QString m_folder;
    QList<QStringList> m_sets;
};
