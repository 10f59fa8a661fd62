#pragma once

#include "TerminalHealth.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QTableView;
class TerminalHealthModel;

// "Cihaz Durumu": per terminal its link, last contact, records read today, last record and the
// drift of its clock, with "Saati Eşitle" for the current terminal. The clocks are read when the
// screen opens and on "Yenile"; the figures come from the polling cycles.
class TerminalHealthDialog : public QDialog
{
    Q_OBJECT
public:
    TerminalHealthDialog(TerminalHealth &health, const QList<RegistryRow> &registry,
                         QWidget *parent = nullptr);

    // Shows the screen modally; its clock reads are allowed while it is open.
    static void open(TerminalHealth &health, const QList<RegistryRow> &registry, QWidget *parent);

    // Reads every terminal's clock again.
    void measureAll();
    // "Saati Eşitle" for the current row.
    void setClockOfCurrent();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void say(const QStringList &problems, const QString &done);

    TerminalHealth &m_health;
    TerminalHealthModel *m_model = nullptr;
    QTableView *m_table = nullptr;
    QLabel *m_message = nullptr;
    QPushButton *m_setClock = nullptr;
    bool m_measured = false;
};
