#pragma once

#include "PersonSearch.h"

#include <QDialog>

class Dialogs;
class QLabel;
class QTableView;
class PersonSearchModel;

// "Kayıt Arama İşlemleri": the persons with type-ahead. Keys on the list or the window go to
// PersonSearch; a press on a column header chooses the mode.
class PersonSearchDialog : public QDialog
{
    Q_OBJECT
public:
    PersonSearchDialog(QSqlDatabase db, Dialogs &dialogs, QWidget *parent = nullptr);

    // Shows the search modally and returns the chosen person's SIRA, or 0 when the operator
    // closed it without choosing. `personNumber` does not change where the list opens.
    static qint64 pick(const QSqlDatabase &db, Dialogs &dialogs, QWidget *parent,
                       qint64 personNumber = 0);

    // Opens the list; false (after the message) when the persons cannot be read.
    bool start();
    qint64 result() const { return m_search.result(); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void handleKey(QKeyEvent *event);
    void pressColumn(int section);
    void showText();
    void showCurrent();
    void choose();

    Dialogs &m_dialogs;
    PersonSearch m_search;
    PersonSearchModel *m_model;
    QTableView *m_list;
    QLabel *m_text;
};
