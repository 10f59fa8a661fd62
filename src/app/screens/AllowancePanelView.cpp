/*
 * Lays out a read-only panel with four narrow figure boxes on the left and two memos on the right.
 * It calculates nothing: setFigures() and setMemos() put finished texts into the boxes, and each
 * call replaces all the texts of its group.
 */
#include "AllowancePanelView.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The box is returned without a parent. It belongs to no one until the constructor's layouts hand
// it to the group.
QLineEdit *figureBox(const QString &name)
{
    auto *edit = new QLineEdit;
    edit->setObjectName(name);
    edit->setReadOnly(true);
    edit->setAlignment(Qt::AlignRight);
    edit->setFixedWidth(64);
    return edit;
}

QPlainTextEdit *memo(const QString &name)
{
    auto *edit = new QPlainTextEdit;
    edit->setObjectName(name);
    edit->setReadOnly(true);
    return edit;
}

} // namespace

AllowancePanelView::AllowancePanelView(QWidget *parent)
    : QGroupBox(u"Tuvalet Geçiş Hakkı"_s, parent)
    , m_allowance(figureBox(u"allowanceEdit"_s))
    , m_used(figureBox(u"usedEdit"_s))
    , m_remaining(figureBox(u"remainingEdit"_s))
    , m_timeInside(figureBox(u"timeInsideEdit"_s))
    , m_konu(memo(u"konuMemo"_s))
    , m_aciklama(memo(u"aciklamaMemo"_s))
{
    setObjectName(u"allowancePanel"_s);
    auto *figures = new QFormLayout;
    figures->setContentsMargins(0, 0, 0, 0);
    figures->setVerticalSpacing(2);
    figures->addRow(u"Geçiş Hakkı"_s, m_allowance);
    figures->addRow(u"Harcanan"_s, m_used);
    figures->addRow(u"Kalan"_s, m_remaining);
    figures->addRow(u"Tuvalette Geçirdiği Süre (dk)"_s, m_timeInside);

    auto *memos = new QVBoxLayout;
    memos->setSpacing(2);
    memos->addWidget(m_konu);
    memos->addWidget(m_aciklama);

    // This layout is installed on the group, so adding the two inner layouts makes the group the
    // parent, and thus the owner, of all six boxes.
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 2, 4, 4);
    layout->addLayout(figures);
    // The stretch of 1 gives spare width to the memos, since the figure boxes have a fixed width.
    layout->addLayout(memos, 1);
}

void AllowancePanelView::setFigures(const QString &allowance, const QString &used,
                                    const QString &remaining, const QString &timeInside)
{
    m_allowance->setText(allowance);
    m_used->setText(used);
    m_remaining->setText(remaining);
    m_timeInside->setText(timeInside);
}

void AllowancePanelView::setMemos(const QString &konu, const QString &aciklama)
{
    // Plain text is shown literally, so markup characters in a row's text appear as typed.
    m_konu->setPlainText(konu);
    m_aciklama->setPlainText(aciklama);
}
