/*
 * Lets the operator find a person by typing in a list and hands the choice back to the caller.
 * PersonSearch holds the persons, the current position and the typed text; the dialog passes it
 * keys, column presses and row changes, then redraws from its state. The table model keeps no copy
 * of the persons, so it has to be reset after the search loads or reorders them. Key presses in
 * the list go to the search, except the navigation keys, which the view handles and whose new row
 * is reported back to the search.
 */
#include "PersonSearchDialog.h"

#include "Dialogs.h"
#include "WindowSize.h"

#include <QAbstractTableModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QTableView>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
const auto kCaption = u"Kayıt Arama İşlemleri"_s;
} // namespace

// The three columns of the list over the search's persons, in the search's order.
class PersonSearchModel : public QAbstractTableModel
{
public:
    // Keeps a reference to the dialog's search, so the model must not be used after that search is
    // gone.
    PersonSearchModel(const PersonSearch &search, QObject *parent)
        : QAbstractTableModel(parent)
        , m_search(search)
    {
    }
    // Rows are read live from the search, so the view learns of a changed list only through this
    // call. A reset also drops the view's current row, which is why showCurrent follows it in
    // start and pressColumn.
    void reset()
    {
        beginResetModel();
        endResetModel();
    }
    int rowCount(const QModelIndex &parent = {}) const override
    {
        // In a flat table no cell has children, so a valid parent has no rows; columnCount answers
        // the same way.
        return parent.isValid() ? 0 : int(m_search.persons().size());
    }
    int columnCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : 3;
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role != Qt::DisplayRole || !index.isValid())
            return {};
        const PersonSearch::Person &p = m_search.persons().at(index.row());
        switch (index.column()) {
        case 0:
            return p.kartNo;
        case 1:
            return p.adi;
        default:
            return p.soyadi;
        }
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
            return QAbstractTableModel::headerData(section, orientation, role);
        static const QStringList headers{u"Parmak İzi - Kart No"_s, u"Adı"_s, u"Soyadı"_s};
        return headers.value(section);
    }

private:
    const PersonSearch &m_search;
};

PersonSearchDialog::PersonSearchDialog(QSqlDatabase db, Dialogs &dialogs, QWidget *parent)
    : QDialog(parent)
    , m_dialogs(dialogs)
    , m_search(std::move(db))
    , m_model(new PersonSearchModel(m_search, this))
    , m_list(new QTableView(this))
    , m_text(new QLabel(this))
{
    setWindowTitle(kCaption);
    m_list->setObjectName(u"personList"_s);
    m_list->setModel(m_model);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->horizontalHeader()->setStretchLastSection(true);
    m_list->horizontalHeader()->setDefaultSectionSize(170);
    m_list->verticalHeader()->hide();
    m_list->horizontalHeader()->setSectionsClickable(true);
    m_list->setAccessibleName(u"Kişiler"_s);
    m_list->installEventFilter(this);

    auto *label = new QLabel(u"Aranan Kayıt :"_s, this);
    m_text->setObjectName(u"searchText"_s);
    m_text->setTextFormat(Qt::RichText);
    m_text->setMinimumWidth(300);
    m_text->setStyleSheet(u"QLabel { color: blue; font-weight: bold; font-size: 12pt;"
                          " background: #f4f4ff; padding: 2px; }"_s);
    // Named by the label, the box reads as what was typed to screen readers and test tools.
    label->setBuddy(m_text);

    auto *top = new QHBoxLayout;
    top->addWidget(label);
    top->addWidget(m_text, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_list, 1);
    resizeWithinScreen(this, {560, 480});

    connect(m_list->horizontalHeader(), &QHeaderView::sectionPressed, this,
            &PersonSearchDialog::pressColumn);
    // The position is set explicitly before choosing, so the double-clicked row is taken whatever
    // the search held before.
    connect(m_list, &QTableView::doubleClicked, this, [this](const QModelIndex &index) {
        m_search.setCurrent(index.row());
        choose();
    });
    // Carries moves made in the view, by mouse or arrow keys, into the search. The selection model
    // is the one created by setModel, so this must come after that call, and setting another model
    // would need a new connection.
    connect(m_list->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &now) {
                if (now.isValid())
                    m_search.setCurrent(now.row());
            });
}

// Runs the whole search modally. If the list cannot be opened the message has already been shown
// by start, and 0 is returned without showing the dialog.
qint64 PersonSearchDialog::pick(const QSqlDatabase &db, Dialogs &dialogs, QWidget *parent,
                                qint64 personNumber)
{
    Q_UNUSED(personNumber) // the list opens at its first row whoever the caller holds
    PersonSearchDialog dialog(db, dialogs, parent);
    if (!dialog.start())
        return 0;
    dialog.exec();
    return dialog.result();
}

bool PersonSearchDialog::start()
{
    QString error;
    const bool ok = m_search.open(&error);
    // The view is brought in line with the search even after a failure, and the message comes
    // last, over a list that matches the search's state.
    m_model->reset();
    showText();
    showCurrent();
    m_list->setFocus();
    if (!ok)
        m_dialogs.message(Dialogs::Icon::Critical, kCaption, error);
    return ok;
}

void PersonSearchDialog::pressColumn(int section)
{
    QString error;
    // The section number is cast straight to PersonSearch::Column, so the enum's values must
    // follow the model's column order, 0 to 2.
    const bool ok = m_search.pressColumn(PersonSearch::Column(section), &error);
    m_model->reset();
    showText();
    showCurrent();
    if (!ok)
        m_dialogs.message(Dialogs::Icon::Critical, kCaption, error);
}

void PersonSearchDialog::showText()
{
    // The part after the first "*" stands out on yellow.
    const QString text = m_search.text();
    const qsizetype star = text.indexOf(u'*');
    if (star < 0) {
        m_text->setText(text.toHtmlEscaped());
        return;
    }
    const QString marked = m_search.highlighted();
    // The marked part is taken to start right after the star. For "A*BCD" with "BC" marked, star
    // is 1, the rest starts at 1 + 1 + 2 = 4 and is "D".
    const QString rest = text.mid(star + 1 + marked.size());
    // The label shows rich text, so each piece is escaped separately; a typed "<" would otherwise
    // be read as markup, and escaping the joined string would break the span.
    m_text->setText(text.left(star + 1).toHtmlEscaped() + u"<span style=\"background: yellow\">"_s
                    + marked.toHtmlEscaped() + u"</span>"_s + rest.toHtmlEscaped());
}

void PersonSearchDialog::showCurrent()
{
    // An empty list or a position outside it gives an invalid index, and the selection is then
    // left alone. Otherwise setting the row fires currentRowChanged, which merely writes the same
    // position back to the search.
    const QModelIndex index = m_model->index(m_search.current(), 0);
    if (!index.isValid())
        return;
    m_list->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect
                                                         | QItemSelectionModel::Rows);
    m_list->scrollTo(index);
}

// Closes the dialog only when the search reports a choice; any other outcome leaves it open.
void PersonSearchDialog::choose()
{
    if (m_search.choose() == PersonSearch::Outcome::Chosen)
        accept();
}

// The search decides what each key means, closing keys included. Only when it stays open are the
// text and the row redrawn, as the key may have changed either.
void PersonSearchDialog::handleKey(QKeyEvent *event)
{
    switch (m_search.press(event->key(), event->text())) {
    case PersonSearch::Outcome::Chosen:
        accept();
        return;
    case PersonSearch::Outcome::Cancelled:
        reject();
        return;
    case PersonSearch::Outcome::Stays:
        break;
    }
    showText();
    showCurrent();
}

bool PersonSearchDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_list && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // The arrows and page keys still move the list.
        if (key->key() >= Qt::Key_Home && key->key() <= Qt::Key_PageDown)
            return false;
        // Returning true keeps the key from the view, whose own type-to-find would otherwise move
        // the row as well.
        handleKey(key);
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// Receives keys that arrive while the list does not have the focus. The base class is not called,
// so QDialog's own handling of Enter and Escape does not run and the search alone decides.
void PersonSearchDialog::keyPressEvent(QKeyEvent *event)
{
    handleKey(event);
}
