#pragma once

#include <QString>
#include <QStringList>

class QWidget;

// The file and folder dialogs of every screen: wide enough for the names they show (the home
// folder's name included), starting in the folder last used in this run or else the user's home
// folder, never in the program's working folder. Empty when cancelled.
namespace FileDialogs {

QString openFile(QWidget *parent, const QString &title, const QString &filter);
QStringList openFiles(QWidget *parent, const QString &title, const QString &filter = QString());
// `proposed` is the file name offered; `chosenFilter`, when given, receives the filter the
// user picked.
QString saveFile(QWidget *parent, const QString &title, const QString &proposed,
                 const QString &filter, QString *chosenFilter = nullptr);
// Starts in `start` when that folder exists.
QString folder(QWidget *parent, const QString &title, const QString &start);

// Where the next dialog starts.
QString startFolder();

} // namespace FileDialogs
