#pragma once

#include <QString>

// A log file of bounded size: lines are appended to `path` until it would grow past
// `fileBytes`; it is then renamed to path.1 (path.1 to path.2, and so on) and a new one is
// begun, and the oldest beyond `files` is removed. So it never holds more than about
// files × fileBytes. Each line opens and closes the file, so several processes writing it and
// the renaming by one of them never leave another writing into an old file.
class RotatingLogFile
{
public:
    struct Bounds
    {
        qint64 fileBytes = 1 << 20; // 1 MB
        int files = 3;              // velindo.log, velindo.log.1, velindo.log.2
    };
    // Longer lines are cut: a runaway message must not push the rest out.
    static constexpr int kMaxLineBytes = 4096;

    RotatingLogFile(QString path, Bounds bounds);

    QString path() const { return m_path; }
    // Appends `line` and a line end; false when the file cannot be written.
    bool append(const QString &line);

private:
    void rotate();

    QString m_path;
    Bounds m_bounds;
};
