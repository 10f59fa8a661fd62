#pragma once

#include "DefinitionLists.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>

#include <functional>
#include <utility>

class Dialogs;
class QDialog;
class QComboBox;
class QDateEdit;
class QFormLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QWidget;

// What the report screens are made of alike.
namespace ReportScreenParts {

// A date shown and typed as dd.MM.yyyy, with a calendar.
QDateEdit *dateInput(const QString &name, QDate date, QWidget *parent);
// Two fields side by side, as a range's from and to.
QHBoxLayout *pair(QWidget *first, QWidget *second);
// A row of `form` with `caption` and a range's two fields, both known by the caption.
void addRangeRow(QFormLayout *form, const QString &caption, QWidget *first, QWidget *second);
// "Rapor Al", which closes `dialog` when `makeReport` succeeds, and "Vazgeç", which closes it.
QHBoxLayout *reportButtons(QDialog *dialog, std::function<bool()> makeReport);

} // namespace ReportScreenParts
