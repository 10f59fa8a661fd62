#pragma once

#include "RecordGridModel.h"

#include <QObject>
#include <QVariant>

#include <functional>

class Dialogs;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QTableView;
class RecordCommandBar;
class RecordScreen;

// Binds a record screen's widgets to its RecordScreen: each editor to its column, the command
// bar to the commands, and a grid whose highlighted row is the current record both ways. Before
// any command the editors' values are handed over, and only what the operator changed counts
// as an edit (an edit typed back to what was shown is none).
class RecordForm : public QObject
{
    Q_OBJECT
public:
    // Reads an editor: its value, or an invalid QVariant with `problem` set (a Turkish sentence).
    using Reader = std::function<QVariant(QString *problem)>;
    using Shower = std::function<void(const QVariant &value)>;

    // A screen whose commands do not fit the shared bar passes none and calls the records itself.
    RecordForm(RecordScreen &records, RecordCommandBar *bar, Dialogs &dialogs,
               QObject *parent = nullptr);

    // An empty editor is a null column.
    static QVariant textOrNull(const QString &text);

    // Text; an empty box is a null column.
    void addText(QLineEdit *edit, const QString &column);
    void addText(QPlainTextEdit *edit, const QString &column);
    // Text of at most `maxLength` characters; a longer one is refused, naming `label`, and
    // stays in the box.
    void addText(QLineEdit *edit, const QString &column, int maxLength, const QString &label);
    void addText(QPlainTextEdit *edit, const QString &column, int maxLength, const QString &label);
    // A whole number; an empty box or other text is a null column.
    void addNumber(QLineEdit *edit, const QString &column);
    // The chosen or typed text; none is a null column.
    void addChoice(QComboBox *box, const QString &column);
    // Checked is 1, unchecked 0.
    void addFlag(QCheckBox *box, const QString &column);
    // An amount in Turkish style ("1.234,50"); an empty box is a null column, other text that is
    // no number stops the command with a sentence naming `label`.
    void addAmount(QLineEdit *edit, const QString &column, const QString &label);
    // A time of day ("08:30"); an empty box is a null column, other text that is no time stops
    // the command with a sentence naming `label`.
    void addTime(QLineEdit *edit, const QString &column, const QString &label);
    // Shows a column the operator does not edit (a row number); never an edit.
    void addDisplay(QLineEdit *edit, const QString &column);
    // Any other editor.
    void addField(const QString &column, Shower show, Reader read);

    // A grid of the rows; its highlighted row and the current record move together.
    RecordGridModel *setGrid(QTableView *view, QList<RecordGridModel::Column> columns);

    // Widgets that make sense only with a current row (the bar handles Kaydet and Sil).
    void enableWithRow(QWidget *widget) { m_needRow.append(widget); }

    // Shows the current row again, as read.
    void refresh();

private:
    struct Field
    {
        QString column;
        Shower show;
        Reader read;
        QVariant shown; // what the editor held right after showing the row
    };

    bool handOver();
    void showCurrent(int index);
    void highlight(int index);

    RecordScreen &m_records;
    RecordCommandBar *m_bar;
    Dialogs &m_dialogs;
    QList<Field> m_fields;
    QList<QWidget *> m_needRow;
    QTableView *m_grid = nullptr;
    bool m_restoring = false; // the highlight goes back to a record that could not be left
};
