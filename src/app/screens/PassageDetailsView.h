#pragma once

#include "PassageTableModel.h"

#include <QList>
#include <QWidget>

class QLineEdit;

// The read-only details of the current passage row, beside the photograph.
class PassageDetailsView : public QWidget
{
    Q_OBJECT
public:
    explicit PassageDetailsView(QWidget *parent = nullptr);

    // Shows the fields of `row`; a row that is not loaded empties every box.
    void showRow(const PassageTableModel &model, int row);

private:
    struct Box
    {
        QLineEdit *edit;
        PassageTableModel::Field field;
    };
    QList<Box> m_boxes;
};
