#pragma once

#include "RegisterQuickSearch.h"

#include <QSqlDatabase>
#include <QVariant>

// Moves through the register in card-number order (KARTNO, then SIRA; persons without a card
// number first) one person at a time, each step a few keyed reads, so that twenty thousand
// persons cost no more than twenty. Only the persons `narrowing` keeps (the quick search) are
// visited. Each answer is the SIRA of the person to show, or an invalid QVariant when there is
// none (or the read failed: `error` says why).
namespace RegisterNavigation {

using Narrowing = RegisterQuickSearch::Condition;

QVariant first(const QSqlDatabase &db, const Narrowing &narrowing, QString *error = nullptr);
QVariant last(const QSqlDatabase &db, const Narrowing &narrowing, QString *error = nullptr);
// The person after (before) the one with this card number and SIRA.
QVariant next(const QSqlDatabase &db, const Narrowing &narrowing, const QVariant &kartNo,
              const QVariant &sira, QString *error = nullptr);
QVariant previous(const QSqlDatabase &db, const Narrowing &narrowing, const QVariant &kartNo,
                  const QVariant &sira, QString *error = nullptr);

} // namespace RegisterNavigation
