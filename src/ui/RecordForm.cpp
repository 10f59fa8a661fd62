/*
 * Connects a screen's editors to the columns of a RecordScreen. Each field is a column with one
 * function that shows a value and one that reads the editor. showCurrent() fills the editors when
 * the current record changes and remembers what each one reads back; handOver(), which the records
 * call as their edit source, compares against that and passes on only real changes. With a grid,
 * its selection asks the records to move, and showCurrent() sets the highlight in return.
 */
#include "RecordForm.h"

#include "DbRules.h"
#include "Dialogs.h"
#include "GridColumns.h"
#include "RecordCommandBar.h"
#include "RecordScreen.h"
#include "TypedValues.h"

#include <QCheckBox>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>

using namespace Qt::StringLiterals;

RecordForm::RecordForm(RecordScreen &records, RecordCommandBar *bar, Dialogs &dialogs,
                       QObject *parent)
    : QObject(parent)
    , m_records(records)
    , m_bar(bar)
    , m_dialogs(dialogs)
{
    // Set before the test for a bar, so a form without one still hands over its edits and follows
    // the current record. The function uses this form, so the form has to live as long as the
    // records may call it.
    records.setEditSource([this] { return handOver(); });
    connect(&records, &RecordScreen::currentChanged, this, &RecordForm::showCurrent);
    if (!bar)
        return;
    // exitRequested is the one signal of the bar that gets no connection here.
    connect(bar, &RecordCommandBar::firstRequested, &records, &RecordScreen::first);
    connect(bar, &RecordCommandBar::priorRequested, &records, &RecordScreen::previous);
    connect(bar, &RecordCommandBar::nextRequested, &records, &RecordScreen::next);
    connect(bar, &RecordCommandBar::lastRequested, &records, &RecordScreen::last);
    connect(bar, &RecordCommandBar::newRequested, &records, &RecordScreen::addNew);
    connect(bar, &RecordCommandBar::saveRequested, &records, &RecordScreen::save);
    connect(bar, &RecordCommandBar::deleteRequested, &records, &RecordScreen::remove);
}

QVariant RecordForm::textOrNull(const QString &text)
{
    // The null carries the string type, so an empty editor over an empty column reads the same
    // before and after and does not count as an edit.
    return text.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(text);
}

// Nothing is shown yet: the editor is filled at the next showCurrent(). Fields are handed over in
// the order they were added, so the first one with a problem is the one reported.
void RecordForm::addField(const QString &column, Shower show, Reader read)
{
    m_fields.append({column, std::move(show), std::move(read), QVariant()});
}

void RecordForm::addText(QLineEdit *edit, const QString &column)
{
    addField(
        column, [edit](const QVariant &value) { edit->setText(value.toString()); },
        [edit](QString *) { return textOrNull(edit->text()); });
}

void RecordForm::addText(QPlainTextEdit *edit, const QString &column)
{
    addField(
        column, [edit](const QVariant &value) { edit->setPlainText(value.toString()); },
        [edit](QString *) { return textOrNull(edit->toPlainText()); });
}

namespace {
QVariant boundedText(const QString &text, int maxLength, const QString &label, QString *problem)
{
    // A text of exactly `maxLength` passes: with 30, 30 characters are accepted and 31 set the
    // problem. The value is returned either way, and handOver() leaves it unused when there is a
    // problem.
    if (text.size() > maxLength)
        *problem = u"%1 en fazla %2 karakter olabilir."_s.arg(label).arg(maxLength);
    return RecordForm::textOrNull(text);
}
} // namespace

void RecordForm::addText(QLineEdit *edit, const QString &column, int maxLength, const QString &label)
{
    addField(
        column, [edit](const QVariant &value) { edit->setText(value.toString()); },
        [edit, maxLength, label](QString *problem) {
            return boundedText(edit->text(), maxLength, label, problem);
        });
}

void RecordForm::addText(QPlainTextEdit *edit, const QString &column, int maxLength,
                         const QString &label)
{
    addField(
        column, [edit](const QVariant &value) { edit->setPlainText(value.toString()); },
        [edit, maxLength, label](QString *problem) {
            return boundedText(edit->toPlainText(), maxLength, label, problem);
        });
}

void RecordForm::addNumber(QLineEdit *edit, const QString &column)
{
    addField(
        column, [edit](const QVariant &value) { edit->setText(value.toString()); },
        [edit](QString *) {
            bool ok = false;
            // An empty text fails here and becomes a null of int type, not 0.
            const int value = edit->text().toInt(&ok);
            return ok ? QVariant(value) : QVariant(QMetaType::fromType<int>());
        });
}

void RecordForm::addChoice(QComboBox *box, const QString &column)
{
    addField(
        column,
        [box](const QVariant &value) {
            const QString text = value.toString();
            // Looks for the exact text, in the column the box shows. A value that a fixed list
            // lacks leaves the box blank, and the blank is also what showCurrent() remembers, so
            // an untouched box does not overwrite the stored value.
            const int index = box->findText(text);
            if (index >= 0)
                box->setCurrentIndex(index);
            else if (box->isEditable())
                box->setEditText(text); // an editable box shows a code it does not list
            else
                box->setCurrentIndex(-1);
        },
        [box](QString *) { return textOrNull(box->currentText()); });
}

void RecordForm::addFlag(QCheckBox *box, const QString &column)
{
    // A null shows as unchecked and reads back as 0. That 0 is remembered as shown, so a null
    // becomes an edit only when the box is ticked.
    addField(
        column, [box](const QVariant &value) { box->setChecked(value.toInt() != 0); },
        [box](QString *) { return QVariant(box->isChecked() ? 1 : 0); });
}

void RecordForm::addAmount(QLineEdit *edit, const QString &column, const QString &label)
{
    edit->setAlignment(Qt::AlignRight);
    addField(
        column, [edit](const QVariant &value) { edit->setText(TypedValues::amountText(value)); },
        [edit, label](QString *problem) {
            bool ok = false;
            const QVariant value = TypedValues::readAmount(edit->text(), &ok);
            // Setting the problem is what makes handOver() stop; the returned value is then not
            // used.
            if (!ok)
                *problem = u"%1 için geçerli bir tutar giriniz (örnek: 1.250,50)."_s.arg(label);
            return value;
        });
}

void RecordForm::addTime(QLineEdit *edit, const QString &column, const QString &label)
{
    // "ss:dd" is the Turkish form of hh:mm.
    edit->setPlaceholderText(u"ss:dd"_s);
    addField(
        column, [edit](const QVariant &value) { edit->setText(TypedValues::timeText(value)); },
        [edit, label](QString *problem) {
            bool ok = false;
            const QVariant value = TypedValues::readTime(edit->text(), &ok);
            if (!ok)
                *problem = u"%1 için geçerli bir saat giriniz (ss:dd)."_s.arg(label);
            return value;
        });
}

void RecordForm::addDisplay(QLineEdit *edit, const QString &column)
{
    edit->setReadOnly(true);
    // Reads the value from the records and not from the editor, so the formatted text does not
    // come back as data.
    addField(
        column, [edit](const QVariant &value) { edit->setText(DbRules::wholeNumberText(value)); },
        [this, column](QString *) { return m_records.value(column); });
}

RecordGridModel *RecordForm::setGrid(QTableView *view, QList<RecordGridModel::Column> columns)
{
    auto *model = new RecordGridModel(m_records, std::move(columns), view);
    // Also gives the view a new selection model. The connections below are made to that one, so
    // they would not follow if the view were given another model later.
    view->setModel(model);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    fitColumnsToTexts(view);
    m_grid = view;
    // The highlight moved by keys or the mouse makes that row the current record; when the
    // record cannot leave its row (its edits were refused) the highlight goes back.
    QItemSelectionModel *selection = view->selectionModel();
    // Asking for the row that is already current does nothing. This ends the circle in which a
    // move sets the highlight and the highlight asks for a move.
    const auto follow = [this](int row) {
        if (row < 0 || row == m_records.current() || m_records.moveTo(row))
            return;
        // The editors keep what was typed, and the highlight stays on the record, also against
        // a selection the view is still making for the same click.
        m_restoring = true;
        highlight(m_records.current());
        // Runs once the present click or key has been dealt with. If leaving row 2 for row 5 is
        // refused, row 2 is highlighted now and again here, and until then the selection handler
        // below ignores row 5.
        QTimer::singleShot(0, this, [this] {
            m_restoring = false;
            highlight(m_records.current());
        });
    };
    connect(selection, &QItemSelectionModel::currentRowChanged, this,
            [follow](const QModelIndex &now) { follow(now.isValid() ? now.row() : -1); });
    // A screen reader chooses a row by selecting it, which leaves the current index alone; keys
    // and clicks move the current index too and are followed by it.
    connect(selection, &QItemSelectionModel::selectionChanged, this, [this, selection, follow] {
        // With the current index in row 1 and only row 4 selected, row 4 is followed. A cleared
        // selection gives no rows and is ignored.
        const QModelIndexList rows = selection->selectedRows();
        if (!m_restoring && rows.size() == 1
            && rows.first().row() != selection->currentIndex().row())
            follow(rows.first().row());
    });
    return model;
}

// Returns false at the first editor with a problem, which keeps the records on their row. Fields
// before it have already been passed on; the next call reads all fields afresh, so nothing has to
// be undone.
bool RecordForm::handOver()
{
    if (m_records.current() < 0)
        return true; // empty editors belong to no row
    for (const Field &field : std::as_const(m_fields)) {
        QString problem;
        const QVariant value = field.read(&problem);
        if (!problem.isEmpty()) {
            m_dialogs.message(Dialogs::Icon::Warning, m_records.definition().caption, problem);
            return false;
        }
        // Nullness is compared separately because a null int equals 0 as a value: typing 0 into an
        // empty number field must still count as an edit. Text typed and then put back matches
        // `shown` again, so an edit handed over earlier is dropped.
        if (value != field.shown || value.isNull() != field.shown.isNull())
            m_records.setValue(field.column, value);
        else
            m_records.dropEdit(field.column);
    }
    return true;
}

// Fills fields added after the record became current. Anything typed but not yet handed over is
// replaced.
void RecordForm::refresh()
{
    showCurrent(m_records.current());
}

void RecordForm::showCurrent(int index)
{
    // What counts as unchanged is the row as stored, so an edit the screen's own logic made
    // (a choice that filled other columns) stays an edit when the editors are handed over.
    const QVariantMap stored = m_records.row(index);
    // These are the row's values with its pending edits.
    const QVariantMap values = m_records.values();
    for (Field &field : m_fields) {
        QString ignored;
        // With "A" stored and "B" pending, the editor first shows "A" so that its reading becomes
        // `shown`, then shows "B". handOver() later reads "B", finds it different and keeps the
        // edit.
        if (stored.value(field.column) != values.value(field.column)) {
            field.show(stored.value(field.column));
            field.shown = field.read(&ignored);
            field.show(values.value(field.column));
        } else {
            field.show(values.value(field.column));
            // Remembers the editor's own reading and not the stored value, so a change of type or
            // format on the way through the editor does not look like an edit. Problems are
            // ignored here; they are told at hand-over.
            field.shown = field.read(&ignored);
        }
    }
    const bool hasRow = index >= 0;
    if (m_bar)
        m_bar->setPosition(index, m_records.count());
    for (QWidget *widget : std::as_const(m_needRow))
        widget->setEnabled(hasRow);
    // Comes after the editors are filled. The selection signals it causes name the current row and
    // so end in `follow` without a move.
    highlight(index);
}

void RecordForm::highlight(int index)
{
    if (!m_grid)
        return;
    QItemSelectionModel *selection = m_grid->selectionModel();
    // Index -1 gives an invalid model index, and the selection and the current index are then both
    // cleared.
    const QModelIndex target = m_grid->model()->index(index, 0);
    if (target.isValid())
        selection->setCurrentIndex(target,
                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    else
        selection->clear();
}
