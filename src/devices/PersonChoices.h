#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// The rows of the person chooser: KARTNO, ADI and SOYADI of every register row, by KARTNO.
// False with the database's message on an error.
bool loadPersonChoices(const QSqlDatabase &db, QList<QStringList> *rows, QString *error);
