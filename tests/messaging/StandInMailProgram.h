#pragma once

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

// A stand-in for xdg-email, put first on PATH for as long as it lives: it writes the arguments it
// was started with, one per NUL-ended field, into a file of the test's temporary folder.
class StandInMailProgram
{
public:
    StandInMailProgram()
        : m_oldPath(qgetenv("PATH"))
    {
        const QString script = m_dir.filePath(u"xdg-email"_s);
        QFile file(script);
        if (!file.open(QIODevice::WriteOnly))
            return;
        const QByteArray out = QFile::encodeName(argumentsFile());
        file.write("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\0' \"$a\"; done > '" + out
                   + ".part'\nmv '" + out + ".part' '" + out + "'\n");
        file.close();
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("PATH", QFile::encodeName(m_dir.path()) + ':' + m_oldPath);
    }
    ~StandInMailProgram() { qputenv("PATH", m_oldPath); }

    QString argumentsFile() const { return m_dir.filePath(u"arguments"_s); }
    bool wasStarted() const { return QFile::exists(argumentsFile()); }

    // The arguments of the one start; waits (bounded) for the program to have written them.
    QStringList arguments() const
    {
        if (!QTest::qWaitFor([this] { return wasStarted(); }, 60000))
            return {u"(not started)"_s};
        QFile file(argumentsFile());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        QStringList args;
        for (const QByteArray &field : file.readAll().split('\0'))
            args << QString::fromUtf8(field);
        args.removeLast(); // after the last NUL
        return args;
    }

private:
    QTemporaryDir m_dir;
    QByteArray m_oldPath;
};
