#pragma once

#include <QObject>

class Dialogs;
class QDataWidgetMapper;
class RecordCommandBar;
class RecordTableModel;

// Drives a record screen from its command bar: the moves go to the mapper; "Yeni Kayıt" adds an
// empty row at the end; "Kaydet" writes the model's changes in one unit of work and commits;
// "Sil" (after the bar's question) removes the current row and commits. A failure shows the
// database's message, rolls back and keeps the operator's edits.
class RecordNavigator : public QObject
{
    Q_OBJECT
public:
    // The mapper must be on the model.
    RecordNavigator(RecordTableModel *model, QDataWidgetMapper *mapper, RecordCommandBar *bar,
                    Dialogs &dialogs, QObject *parent = nullptr);

    bool save();
    bool removeCurrent();
    void addNew();

signals:
    void saved();
    void removed();

private:
    bool submit(int rowAfter);
    void showPosition();

    RecordTableModel *m_model;
    QDataWidgetMapper *m_mapper;
    RecordCommandBar *m_bar;
    Dialogs &m_dialogs;
};
