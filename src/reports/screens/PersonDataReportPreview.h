#pragma once

#include <QDate>
#include <QVariant>

class DataModule;
class Dialogs;
class QWidget;

// "Kişisel Veri Raporu" of one person, read and shown in the print preview, from which it is
// printed or exported like every other report.
namespace PersonDataReportPreview {

// False, after saying why, when the report could not be made or the person is not there.
bool show(DataModule &dm, Dialogs &dialogs, QDate today, const QVariant &sira, QWidget *parent);

} // namespace PersonDataReportPreview
