#pragma once

#include "InsideNow.h"
#include "TerminalHealth.h"
#include "WebData.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <QVariantHash>

#include <optional>

// The web view's pages as HTML: plain markup, the style sheet and the one script from this
// server, every value escaped. The texts are the desk program's where it has them.
namespace WebPages {

enum class Tab { Inside, Passages, Daily, Terminals };

// `value` safe inside HTML text and inside a quoted attribute.
QString escaped(const QString &value);

// A whole page: the heading, the menu with `active` marked (none when signed out), the signed-in
// user with the sign-out button, and `body`.
QByteArray page(const QString &title, std::optional<Tab> active, const QString &user,
                const QString &body);

QString signIn(const QString &login, const QString &message);
// `overstayMinutes` above 0 explains the marked rows.
QString inside(const QList<InsideNow::Visit> &visits, const QDateTime &now, int overstayMinutes);
// The rows of the persons inside as the live script takes them.
QByteArray insideJson(const QList<InsideNow::Visit> &visits, const QDateTime &now);
QString passages(const QList<WebData::Passage> &rows, bool more, QDate today);
QString daily(QDate date, const QString &typedDate, const QList<QVariantHash> &rows,
              const QString &message);
QString terminals(const QList<TerminalHealth::Row> &rows,
                  const std::optional<WebData::Holder> &holder);
// A short page of its own for an error, with the database's text after the Turkish one.
QString problem(const QString &text, const QString &databaseText = {});

QByteArray styleSheet();
QByteArray liveScript();

} // namespace WebPages
