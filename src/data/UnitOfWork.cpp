#include "UnitOfWork.h"

#include <QSqlError>
#include <QVariant>

UnitOfWork::UnitOfWork(QSqlDatabase db)
    : m_db(std::move(db))
{
    m_active = m_db.transaction();
    if (!m_active)
        m_error = m_db.lastError().text();
}

UnitOfWork::~UnitOfWork()
{
    rollback();
}

QSqlQuery UnitOfWork::prepare(const QString &sql)
{
    QSqlQuery query(m_db);
    if (!query.prepare(sql)) {
        m_error = query.lastError().text();
        m_failed = true;
    }
    return query;
}

bool UnitOfWork::exec(QSqlQuery &query)
{
    if (!m_active) {
        if (m_error.isEmpty())
            m_error = QStringLiteral("No transaction");
        m_failed = true;
        return false;
    }
    if (!query.exec()) {
        m_error = query.lastError().text();
        m_failed = true;
        return false;
    }
    return true;
}

bool UnitOfWork::exec(const QString &sql, const QVariantList &values)
{
    QSqlQuery query = prepare(sql);
    for (const QVariant &value : values)
        query.addBindValue(value);
    return exec(query);
}

bool UnitOfWork::commit()
{
    if (!m_active)
        return false;
    if (m_failed) {
        rollback();
        return false;
    }
    if (!m_db.commit()) {
        m_error = m_db.lastError().text();
        return false;
    }
    m_active = false;
    return true;
}

void UnitOfWork::rollback()
{
    if (m_active) {
        m_db.rollback();
        m_active = false;
    }
}
