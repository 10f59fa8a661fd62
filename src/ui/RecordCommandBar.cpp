#include "RecordCommandBar.h"

#include "RecordScreen.h"

#include <QHBoxLayout>
#include <QPushButton>

using namespace Qt::StringLiterals;

RecordCommandBar::RecordCommandBar(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(u"recordCommandBar"_s);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_first = addButton(u"firstButton"_s, u"İlk Kayıt"_s, &RecordCommandBar::firstRequested);
    m_prior = addButton(u"priorButton"_s, u"Önceki Kayıt"_s, &RecordCommandBar::priorRequested);
    m_next = addButton(u"nextButton"_s, u"Sonraki Kayıt"_s, &RecordCommandBar::nextRequested);
    m_last = addButton(u"lastButton"_s, u"Son Kayıt"_s, &RecordCommandBar::lastRequested);
    m_new = addButton(u"newButton"_s, u"Yeni Kayıt"_s, &RecordCommandBar::newRequested);
    m_save = addButton(u"saveButton"_s, u"Kaydet"_s, &RecordCommandBar::saveRequested);
    m_delete = addButton(u"deleteButton"_s, u"Sil"_s, &RecordCommandBar::deleteRequested);
    m_exit = addButton(u"exitButton"_s, u"Çıkış"_s, &RecordCommandBar::exitRequested);
    layout->addStretch();
}

QString RecordCommandBar::deleteQuestion()
{
    return RecordScreen::deleteQuestion();
}

QPushButton *RecordCommandBar::addButton(const QString &name, const QString &text,
                                         void (RecordCommandBar::*signal)())
{
    auto *button = new QPushButton(text, this);
    button->setObjectName(name);
    // Enter in a record screen moves between fields; it must not press a command.
    button->setAutoDefault(false);
    layout()->addWidget(button);
    connect(button, &QPushButton::clicked, this, signal);
    return button;
}

void RecordCommandBar::setPosition(int row, int rowCount)
{
    const bool hasRow = row >= 0 && row < rowCount;
    m_first->setEnabled(rowCount > 0 && row != 0);
    m_prior->setEnabled(hasRow && row > 0);
    m_next->setEnabled(hasRow && row < rowCount - 1);
    m_last->setEnabled(rowCount > 0 && row != rowCount - 1);
    m_save->setEnabled(hasRow);
    m_delete->setEnabled(hasRow);
}
