#include "InstitutionChoiceDialog.h"

#include "AccessibleNames.h"
#include "CommandMap.h"
#include "DataModule.h"
#include "Dialogs.h"
#include "InstitutionDialog.h"
#include "InstitutionService.h"
#include "WindowSize.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
const auto kCaption = u"Kurum Seçimi "_s;
}

InstitutionChoiceDialog::InstitutionChoiceDialog(DataModule &dm, Dialogs &dialogs, QWidget *parent)
    : QDialog(parent)
    , m_dm(dm)
    , m_dialogs(dialogs)
{
    setWindowTitle(kCaption);
    m_grid = new QTableWidget(0, 3, this);
    m_grid->setObjectName(u"institutionGrid"_s);
    AccessibleNames::name(m_grid, kCaption.trimmed());
    m_grid->setHorizontalHeaderLabels({u"Sıra"_s, u"Ünvanı"_s, u"Oda"_s});
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->verticalHeader()->hide();
    m_grid->setColumnWidth(0, 62);
    m_grid->setColumnWidth(1, 402);
    m_grid->setColumnHidden(2, true);
    m_grid->installEventFilter(this);
    connect(m_grid, &QTableWidget::cellDoubleClicked, this,
            [this](int row, int) { chooseRow(row); });

    // Only with no institution at all: a first start can then define one here.
    m_define = new QPushButton(u"Kurum Tanımla"_s, this);
    m_define->setObjectName(u"defineInstitutionButton"_s);
    m_define->setAutoDefault(false);
    m_define->hide();
    m_emptyHint = new QLabel(emptyHint(), this);
    m_emptyHint->setObjectName(u"emptyInstitutionsHint"_s);
    m_emptyHint->setWordWrap(true);
    m_emptyHint->hide();
    connect(m_define, &QPushButton::clicked, this, [this] {
        InstitutionDialog::edit(m_dm, m_dialogs, this);
        reload();
    });

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_grid);
    layout->addWidget(m_emptyHint);
    layout->addWidget(m_define, 0, Qt::AlignLeft);
    resizeWithinScreen(this, {500, 320});
}

QString InstitutionChoiceDialog::emptyHint()
{
    return u"Henüz tanımlı kurum yok. İlk kurumu tanımlamak için \"Kurum Tanımla\" "
           "düğmesine basın; kurumlar daha sonra \"Kurum Tanımı\" menüsünden de "
           "düzenlenebilir."_s;
}

QString InstitutionChoiceDialog::emptyHintForOperators()
{
    return u"Henüz tanımlı kurum yok. Kurumu yönetici yetkili bir kullanıcı tanımlar: programı "
           "kapatıp yönetici olarak girin."_s;
}

bool InstitutionChoiceDialog::choose(DataModule &dm, Dialogs &dialogs, QWidget *parent)
{
    InstitutionChoiceDialog screen(dm, dialogs, parent);
    return screen.exec() == QDialog::Accepted;
}

void InstitutionChoiceDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    reload();
}

void InstitutionChoiceDialog::reload()
{
    InstitutionService institutions(m_dm, m_dialogs);
    const QVector<InstitutionRow> rows = institutions.list();
    m_grid->setRowCount(int(rows.size()));
    for (int i = 0; i < rows.size(); ++i) {
        m_grid->setItem(i, 0, new QTableWidgetItem(rows[i].code));
        m_grid->setItem(i, 1, new QTableWidgetItem(rows[i].title));
        m_grid->setItem(i, 2, new QTableWidgetItem(rows[i].database));
    }
    if (!rows.isEmpty())
        m_grid->setCurrentCell(0, 1);
    // The institution holds the host, the backup folder and the e-mail password: an operator may
    // not define one here either.
    const bool mayDefine = CommandMap::allows(m_dm.session().userRole,
                                              CommandMap::Screen::Institution);
    m_emptyHint->setText(mayDefine ? emptyHint() : emptyHintForOperators());
    m_define->setVisible(rows.isEmpty() && mayDefine);
    m_emptyHint->setVisible(rows.isEmpty());
    // With nothing to choose, Enter defines the first institution.
    m_define->setDefault(rows.isEmpty() && mayDefine);
    if (rows.isEmpty() && mayDefine)
        m_define->setFocus();
    else
        m_grid->setFocus();
}

void InstitutionChoiceDialog::chooseRow(int row)
{
    // currentRow() is -1 in an empty grid, so Enter there ends here without a choice.
    if (row < 0 || row >= m_grid->rowCount())
        return;
    InstitutionService(m_dm, m_dialogs).choose(m_grid->item(row, 0)->text());
    accept();
}

bool InstitutionChoiceDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_grid && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            chooseRow(m_grid->currentRow());
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void InstitutionChoiceDialog::reject()
{
    // Escape and the window's close button arrive here too. Ending with Accepted makes choose()
    // return true.
    if (!m_dm.session().activeInstitutionCode.isEmpty()) {
        done(QDialog::Accepted); // a choice made earlier stands
        return;
    }
    if (m_grid->rowCount() == 0) {
        // Nothing to choose from: staying would hold the operator captive.
        if (m_dialogs.askYesNo(Dialogs::Icon::Question, kCaption,
                               u"Tanımlı kurum bulunamadı. Programdan çıkılsın mı?"_s))
            QDialog::reject();
        return;
    }
    // Nothing closes the dialog on this path, so exec() goes on until a row is chosen.
    m_dialogs.message(Dialogs::Icon::Warning, kCaption, u"Lütfen Yemekhane Seçimi Yapınız"_s);
}
