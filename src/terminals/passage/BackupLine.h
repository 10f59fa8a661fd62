#pragma once

#include <QString>

struct Identification;

// The backup text file: one line per identification accepted from a terminal, written before
// the person is looked up, e.g. "1,25,0,07.03.2024,09:05:00".
class BackupLine
{
public:
    explicit BackupLine(QString path)
        : m_path(std::move(path))
    {
    }

    static QString format(const Identification &id);
    // Appends the line, creating the folder and the file when missing. False when it cannot be
    // written; the identification is still handled, so callers only note it.
    bool append(const Identification &id) const;
    // Makes `folder` if need be, readable by its owner only: the lines tell who used the toilet
    // and when.
    static bool makeFolder(const QString &folder);
    QString path() const { return m_path; }

private:
    QString m_path;
};
