/*
 * Builds a row of buttons and turns each click into a signal of the bar, given to addButton() as a
 * member pointer. The order of creation sets the order on screen and for Tab, and addCommand()
 * later slips further buttons in before the exit button. setPosition() alone enables and disables
 * them, from the row and count it is given.
 */
#include "RecordCommandBar.h"

#include "RecordScreen.h"

#include <QHBoxLayout>
#include <QPushButton>

using namespace Qt::StringLiterals;

RecordCommandBar::Captions RecordCommandBar::longCaptions()
{
    // The texts fill Captions by position. They share one type, so a swapped pair compiles and
    // puts the wrong text on a button.
    return {u"İlk Kayıt"_s,  u"Önceki Kayıt"_s, u"Sonraki Kayıt"_s, u"Son Kayıt"_s,
            u"Yeni Kayıt"_s, u"Kaydet"_s,       u"Sil"_s,           u"Çıkış"_s};
}

RecordCommandBar::Captions RecordCommandBar::shortCaptions()
{
    return {u"İlk"_s,  u"Önce"_s,   u"Sonra"_s, u"Son"_s,
            u"Yeni"_s, u"Kaydet"_s, u"Sil"_s,   u"Çıkış"_s};
}

RecordCommandBar::RecordCommandBar(QWidget *parent, const Captions &captions)
    : QWidget(parent)
{
    setObjectName(u"recordCommandBar"_s);
    setAccessibleName(u"Kayıt Komutları"_s);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_first = addButton(u"firstButton"_s, captions.first, &RecordCommandBar::firstRequested);
    m_prior = addButton(u"priorButton"_s, captions.prior, &RecordCommandBar::priorRequested);
    m_next = addButton(u"nextButton"_s, captions.next, &RecordCommandBar::nextRequested);
    m_last = addButton(u"lastButton"_s, captions.last, &RecordCommandBar::lastRequested);
    m_new = addButton(u"newButton"_s, captions.add, &RecordCommandBar::newRequested);
    m_save = addButton(u"saveButton"_s, captions.save, &RecordCommandBar::saveRequested);
    m_delete = addButton(u"deleteButton"_s, captions.remove, &RecordCommandBar::deleteRequested);
    m_exit = addButton(u"exitButton"_s, captions.exit, &RecordCommandBar::exitRequested);
    // Takes the spare width, so the buttons keep together at the start of the row.
    layout->addStretch();
}

QPushButton *RecordCommandBar::addCommand(const QString &name, const QString &text)
{
    QPushButton *button = makeButton(name, text);
    auto *row = static_cast<QHBoxLayout *>(layout());
    // Counted from the exit button, so commands keep the order they were added in: A, then B, end
    // up as A, B, exit.
    row->insertWidget(row->indexOf(m_exit), button);
    // "Çıkış" stays last for Tab and for screen readers too, which follow the children's order.
    m_exit->raise();
    QWidget::setTabOrder(button, m_exit);
    return button;
}

QString RecordCommandBar::deleteQuestion()
{
    return RecordScreen::deleteQuestion();
}

QPushButton *RecordCommandBar::makeButton(const QString &name, const QString &text)
{
    auto *button = new QPushButton(text, this);
    button->setObjectName(name);
    // Enter in a record screen moves between fields; it must not press a command.
    button->setAutoDefault(false);
    return button;
}

QPushButton *RecordCommandBar::addButton(const QString &name, const QString &text,
                                         void (RecordCommandBar::*signal)())
{
    QPushButton *button = makeButton(name, text);
    layout()->addWidget(button);
    connect(button, &QPushButton::clicked, this, signal);
    return button;
}

void RecordCommandBar::setPosition(int row, int rowCount)
{
    // Row -1 stands for no current row. With -1 of 5, first and last stay enabled, as both lead to
    // a record, while previous, next, save and delete are off. Row 0 of 5 turns off first and
    // previous only; with no rows all six set here are off.
    const bool hasRow = row >= 0 && row < rowCount;
    m_first->setEnabled(rowCount > 0 && row != 0);
    m_prior->setEnabled(hasRow && row > 0);
    m_next->setEnabled(hasRow && row < rowCount - 1);
    m_last->setEnabled(rowCount > 0 && row != rowCount - 1);
    m_save->setEnabled(hasRow);
    m_delete->setEnabled(hasRow);
}
