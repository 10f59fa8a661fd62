/*
 * Works in two stages: the mapper's submit() puts the widgets' values into the model, and the
 * private submit() then writes the model's changes to the database. Saving and removing use both
 * stages and emit their signal only after the write succeeded. Adding uses the first alone, so a
 * new row waits in the model for a later write.
 */
#include "RecordNavigator.h"

#include "Dialogs.h"
#include "RecordCommandBar.h"
#include "RecordTableModel.h"

#include <QDataWidgetMapper>

using namespace Qt::StringLiterals;

RecordNavigator::RecordNavigator(RecordTableModel *model, QDataWidgetMapper *mapper,
                                 RecordCommandBar *bar, Dialogs &dialogs, QObject *parent)
    : QObject(parent)
    , m_model(model)
    , m_mapper(mapper)
    , m_bar(bar)
    , m_dialogs(dialogs)
{
    // Leaving a widget does not write to the model; the methods below call the mapper's submit()
    // themselves.
    m_mapper->setSubmitPolicy(QDataWidgetMapper::ManualSubmit);
    connect(bar, &RecordCommandBar::firstRequested, mapper, &QDataWidgetMapper::toFirst);
    connect(bar, &RecordCommandBar::priorRequested, mapper, &QDataWidgetMapper::toPrevious);
    connect(bar, &RecordCommandBar::nextRequested, mapper, &QDataWidgetMapper::toNext);
    connect(bar, &RecordCommandBar::lastRequested, mapper, &QDataWidgetMapper::toLast);
    connect(bar, &RecordCommandBar::newRequested, this, &RecordNavigator::addNew);
    connect(bar, &RecordCommandBar::saveRequested, this, &RecordNavigator::save);
    connect(bar, &RecordCommandBar::deleteRequested, this, &RecordNavigator::removeCurrent);
    connect(mapper, &QDataWidgetMapper::currentIndexChanged, this, &RecordNavigator::showPosition);
    showPosition();
}

void RecordNavigator::showPosition()
{
    m_bar->setPosition(m_mapper->currentIndex(), m_model->rowCount());
}

void RecordNavigator::addNew()
{
    m_mapper->submit(); // keeps what was typed in the row being left
    // The old row count is the new row's index: with 3 rows, the added one is row 3.
    const int row = m_model->rowCount();
    m_model->insertRow(row);
    m_mapper->setCurrentIndex(row);
}

bool RecordNavigator::submit(int rowAfter)
{
    QString error;
    if (!m_model->submitInUnitOfWork(&error)) {
        m_dialogs.message(Dialogs::Icon::Critical, u"Hata"_s,
                          u"Kayıt yazılamadı.\n\nVeritabanının mesajı: %1"_s.arg(error));
        return false;
    }
    // With two rows left, a rowAfter of 2 becomes 1. For an empty model the inner max keeps the
    // upper bound at 0, since std::clamp needs its bounds in order.
    m_mapper->setCurrentIndex(std::clamp(rowAfter, 0, std::max(0, m_model->rowCount() - 1)));
    showPosition();
    return true;
}

bool RecordNavigator::save()
{
    const int row = m_mapper->currentIndex();
    m_mapper->submit();
    if (!submit(row))
        return false;
    emit saved();
    return true;
}

// Asks no question itself; without a current row it returns false and shows no message.
bool RecordNavigator::removeCurrent()
{
    const int row = m_mapper->currentIndex();
    if (row < 0)
        return false;
    m_mapper->submit();
    m_model->removeRow(row);
    if (!submit(row)) {
        m_model->revertRow(row);
        return false;
    }
    emit removed();
    return true;
}
