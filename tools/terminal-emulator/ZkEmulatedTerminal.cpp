/*
 * Plays a terminal that keeps users with a password, card and finger templates, and a passage log
 * that the reader clears itself. Requests enter through handleOwn, which picks the branch by
 * operation name, answers with a JSON reply and sets `changed` when saved state may have been
 * altered. ReadLog notes in the session which record ids it listed, and a later ClearLog on the
 * same connection removes only from those. Users and log are shared by all connections. Control
 * calls add to them through present and enrol, and toJson and fromJson carry them, with the next
 * record id, to and from the state file.
 */
#include "ZkEmulatedTerminal.h"

#include "JsonArgs.h"
#include "TerminalError.h"

#include <QSet>

using namespace Qt::StringLiterals;

ZkEmulatedTerminal::ZkEmulatedTerminal()
    : EmulatedTerminal(FeedbackLog::Family::Zk)
{
}

QString ZkEmulatedTerminal::family() const
{
    return u"zk"_s;
}

// Compares the numbers as text, so "7" and "007" are two users. The pointer goes into m_users and
// must not be used after a user is added or removed.
ZkEmulatedTerminal::User *ZkEmulatedTerminal::findUser(const QString &number)
{
    for (User &user : m_users) {
        if (user.number == number)
            return &user;
    }
    return nullptr;
}

// Builds the row for one record. A stored terminal of 0 is replaced by the machine number asked
// with: read as machine 2 it says 2, while a stored 5 stays 5.
QJsonValue ZkEmulatedTerminal::recordJson(const Record &record, int machine)
{
    // A raw record goes out untouched, so it carries no serial unless the raw value itself has
    // one.
    if (!record.fields.raw.isUndefined())
        return record.fields.raw;
    QJsonObject json = dateTimeFields(record.fields);
    json.insert(u"user"_s, record.fields.user);
    json.insert(u"verify"_s, record.fields.verifyMode);
    json.insert(u"inout"_s, record.fields.inOut);
    json.insert(u"work"_s, record.fields.workCode);
    json.insert(u"terminal"_s, record.terminal != 0 ? record.terminal : machine);
    json.insert(u"enrolTerminal"_s, record.enrolTerminal);
    // Every record's own number, kept in the state file and never given twice.
    json.insert(u"serial"_s, record.id);
    return json;
}

bool ZkEmulatedTerminal::present(const PresentRequest &request, QString &)
{
    // Any user text is accepted, whether or not such a user is enrolled. Ids rise with each
    // append, which keeps the log sorted by id; fromJson relies on that order.
    m_log.append(Record{m_nextId++, request, request.terminal, 1});
    return true;
}

// Adds the user or changes an existing one. Fields that the request leaves out keep their value;
// for a new user that means empty texts, privilege 0 and enabled.
bool ZkEmulatedTerminal::enrol(const EnrolRequest &request, QString &error)
{
    if (request.user.isEmpty()) {
        error = u"Kullanıcı numarası boş olamaz."_s;
        return false;
    }
    User *user = findUser(request.user);
    if (!user) {
        m_users.append(User{request.user, {}, {}, {}, 0, true, {}});
        // The pointer is taken after the append, since appending may move the list's elements.
        user = &m_users.last();
    }
    user->name = request.name.value_or(user->name);
    user->password = request.password.value_or(user->password);
    user->card = request.card.value_or(user->card);
    user->privilege = request.privilege.value_or(user->privilege);
    user->enabled = request.enabled.value_or(user->enabled);
    // A template of its own per user and finger, so a copy shows where it came from.
    if (request.finger)
        user->templates.insert(*request.finger,
                               u"template-%1-%2"_s.arg(request.user).arg(*request.finger));
    return true;
}

std::optional<QJsonObject> ZkEmulatedTerminal::handleOwn(const QString &op, JsonArgs &args,
                                                         TerminalSession &session, bool &changed)
{
    // These are answered with success and change nothing, because this terminal has no state that
    // depends on them.
    if (op == u"RefreshTerminal"_s || op == u"PreConnect"_s || op == u"AfterConnect"_s
        || op == u"ReadTemplates"_s)
        return ok();

    if (op == u"ReadLog"_s) {
        const int machine = args.integer(u"machine"_s);
        if (!args.ok())
            return badRequest(args);
        // Besides building the rows, this notes the id of each record in the same order. ClearLog
        // depends on that order when it is given a count.
        return page(args, session, u"records"_s, [this, machine, &session] {
            QJsonArray rows;
            // Set even when the log is empty. A passage that arrives after such a read then
            // survives the next ClearLog, because its id is not in the empty list.
            session.logSnapshotTaken = true;
            session.logSnapshotIds.clear();
            for (const Record &record : std::as_const(m_log)) {
                rows.append(recordJson(record, machine));
                session.logSnapshotIds.append(record.id);
            }
            return rows;
        });
    }
    if (op == u"ClearLog"_s) {
        // Records that arrived after this connection's last read are kept: clearing them unread
        // would lose a passage. With "count", only that many of the read's first records go:
        // the reader took no more.
        const int count = args.integer(u"count"_s, -1);
        if (!args.ok())
            return badRequest(args);
        if (session.logSnapshotTaken) {
            // A count of -1 stands for "not given" and takes the whole read. After a read of ids
            // 5, 6 and 7, a count of 2 removes 5 and 6, a count of 0 removes nothing, and a count
            // above 3 removes all three.
            const QList<qint64> taken = count >= 0 ? session.logSnapshotIds.mid(0, count)
                                                   : session.logSnapshotIds;
            const QSet<qint64> ids(taken.begin(), taken.end());
            // Records are matched by id, not by position, because another connection may have
            // cleared part of the log since the read. Ids that are already gone are simply not
            // found, so repeating the same ClearLog does no harm.
            m_log.removeIf([&ids](const Record &r) { return ids.contains(r.id); });
        } else {
            // Without an earlier ReadLog on this connection there is no list to go by, and the
            // whole log is removed, whatever the count.
            m_log.clear();
        }
        changed = true;
        return ok();
    }
    if (op == u"SignalState"_s) {
        const int machine = args.integer(u"machine"_s);
        const int state = args.integer(u"state"_s);
        if (!args.ok())
            return badRequest(args);
        // Feedback is not part of toJson, so none of the three signal operations sets `changed`.
        m_feedback.signalState(machine, state);
        return ok();
    }
    if (op == u"SignalCode"_s) {
        const int code = args.integer(u"code"_s);
        if (!args.ok())
            return badRequest(args);
        m_feedback.signalCode(code);
        return ok();
    }
    if (op == u"SignalExtra"_s) {
        const int value = args.integer(u"value"_s);
        if (!args.ok())
            return badRequest(args);
        m_feedback.signalExtra(value);
        return ok();
    }
    if (op == u"ReadUsers"_s) {
        // Templates are not part of these rows; a reader fetches them one finger at a time with
        // ReadTemplate.
        return page(args, session, u"users"_s, [this] {
            QJsonArray rows;
            for (const User &u : std::as_const(m_users))
                rows.append(QJsonObject{{u"number"_s, u.number},
                                        {u"name"_s, u.name},
                                        {u"password"_s, u.password},
                                        {u"card"_s, u.card},
                                        {u"privilege"_s, u.privilege},
                                        {u"enabled"_s, u.enabled}});
            return rows;
        });
    }
    if (op == u"WriteUser"_s) {
        // All arguments are read and checked before the user list is touched, so a bad request
        // neither adds nor changes a user.
        User written;
        written.number = args.text(u"number"_s);
        written.name = args.text(u"name"_s);
        written.password = args.text(u"password"_s);
        written.privilege = args.integer(u"privilege"_s);
        written.enabled = args.flag(u"enabled"_s);
        // The card is optional. A request without the key leaves the stored card alone, while an
        // empty text clears it.
        const bool withCard = args.has(u"card"_s);
        const QString card = withCard ? args.text(u"card"_s) : QString();
        if (!args.ok())
            return badRequest(args);
        User *user = findUser(written.number);
        if (!user) {
            m_users.append(written);
            user = &m_users.last();
        } else {
            // The fields are copied one by one because assigning `written` as a whole would wipe
            // the user's templates and card.
            user->name = written.name;
            user->password = written.password;
            user->privilege = written.privilege;
            user->enabled = written.enabled;
        }
        if (withCard)
            user->card = card;
        changed = true;
        return ok();
    }
    if (op == u"ReadTemplate"_s || op == u"WriteTemplate"_s) {
        const QString number = args.text(u"number"_s);
        const int finger = args.integer(u"finger"_s);
        // The template text is read only for a write; a ReadTemplate request need not carry one.
        const QString text = op == u"WriteTemplate"_s ? args.text(u"template"_s) : QString();
        if (!args.ok() || finger < 0 || finger > 9)
            return args.ok() ? error(TerminalError::BadRequest,
                                     u"Parmak numarası 0 ile 9 arasında olmalı."_s)
                             : badRequest(args);
        // A template can only be written for a user who already exists, so WriteUser has to come
        // before WriteTemplate.
        User *user = findUser(number);
        if (!user)
            return error(TerminalError::NotFound, u"Kullanıcı %1 yok."_s.arg(number));
        if (op == u"WriteTemplate"_s) {
            user->templates.insert(finger, text);
            changed = true;
            return ok();
        }
        // Checked with contains, so that a template stored as empty text is still returned and
        // only a missing one answers NotFound.
        if (!user->templates.contains(finger))
            return error(TerminalError::NotFound,
                         u"Kullanıcı %1 için %2. parmak kayıtlı değil."_s.arg(number).arg(finger));
        const QString stored = user->templates.value(finger);
        return ok({{u"template"_s, stored}, {u"length"_s, stored.size()}});
    }
    if (op == u"DeleteUserData"_s) {
        // This is a copy of the text, not a reference into the user, so it stays valid while
        // removeIf below deletes that user.
        const QString number = args.text(u"number"_s);
        const int what = args.integer(u"what"_s);
        if (!args.ok())
            return badRequest(args);
        User *user = findUser(number);
        if (!user)
            return error(TerminalError::NotFound, u"Kullanıcı %1 yok."_s.arg(number));
        // Codes 0 to 9 remove one finger's template, 10 the password, 11 the card and 12 the whole
        // user. Removing something the user does not have still answers with success; only an
        // unknown user or code is an error.
        if (what >= 0 && what <= 9)
            user->templates.remove(what);
        else if (what == 10)
            user->password.clear();
        else if (what == 11)
            user->card.clear();
        else if (what == 12)
            m_users.removeIf([&number](const User &u) { return u.number == number; });
        else
            return error(TerminalError::BadRequest, u"Silinecek öğe 0 ile 12 arasında olmalı."_s);
        changed = true;
        return ok();
    }
    if (op == u"ClearAllData"_s) {
        // The user data go; the passage log stays, so that no unread passage is lost.
        m_users.clear();
        changed = true;
        return ok();
    }
    return std::nullopt;
}

// Makes one line per user, such as: 7 "Test" card=- privilege=0 enabled=yes password=-
// fingers=0,1. A dash stands for an empty value, and the fingers come in rising order because the
// map is sorted by key.
QStringList ZkEmulatedTerminal::userLines() const
{
    QStringList lines;
    for (const User &u : m_users) {
        QStringList fingers;
        for (auto it = u.templates.cbegin(); it != u.templates.cend(); ++it)
            fingers.append(QString::number(it.key()));
        lines.append(u"%1 \"%2\" card=%3 privilege=%4 enabled=%5 password=%6 fingers=%7"_s
                         .arg(u.number, u.name, u.card.isEmpty() ? u"-"_s : u.card)
                         .arg(u.privilege)
                         .arg(u.enabled ? u"yes"_s : u"no"_s,
                              u.password.isEmpty() ? u"-"_s : u.password,
                              fingers.isEmpty() ? u"-"_s : fingers.join(u',')));
    }
    return lines;
}

QJsonObject ZkEmulatedTerminal::toJson() const
{
    QJsonArray users;
    for (const User &u : m_users) {
        QJsonObject templates;
        // JSON object keys are text, so the finger numbers are written as strings and turned back
        // into numbers by fromJson.
        for (auto it = u.templates.cbegin(); it != u.templates.cend(); ++it)
            templates.insert(QString::number(it.key()), it.value());
        users.append(QJsonObject{{u"number"_s, u.number},
                                 {u"name"_s, u.name},
                                 {u"password"_s, u.password},
                                 {u"card"_s, u.card},
                                 {u"privilege"_s, u.privilege},
                                 {u"enabled"_s, u.enabled},
                                 {u"templates"_s, templates}});
    }
    QJsonArray log;
    for (const Record &r : m_log) {
        // Must come before the call of recordJson below, whose result for a raw record need not be
        // an object.
        if (!r.fields.raw.isUndefined()) {
            log.append(QJsonObject{{u"id"_s, r.id}, {u"raw"_s, r.fields.raw}});
            continue;
        }
        // Machine 0 leaves a stored terminal of 0 as it is, so after loading the record still
        // takes the number of the machine that asks.
        QJsonObject json = recordJson(r, 0).toObject();
        json.remove(u"serial"_s); // it is the id
        json.insert(u"id"_s, r.id);
        log.append(json);
    }
    return {{u"family"_s, family()}, {u"users"_s, users}, {u"log"_s, log}, {u"nextId"_s, m_nextId}};
}

// Reads into local variables and replaces the members only after every check has passed, so a
// damaged state leaves the terminal as it was. On failure `problem` names the field.
bool ZkEmulatedTerminal::fromJson(const QJsonObject &state, QString &problem)
{
    QList<User> users;
    QList<Record> log;
    QString failed;
    if (!readObjects(state.value(u"users"_s).toArray(), users, failed,
                     [](JsonArgs &a) {
                         User u;
                         u.number = a.text(u"number"_s);
                         u.name = a.text(u"name"_s);
                         u.password = a.text(u"password"_s);
                         u.card = a.text(u"card"_s);
                         u.privilege = a.integer(u"privilege"_s);
                         u.enabled = a.flag(u"enabled"_s);
                         const QJsonObject templates = a.object(u"templates"_s);
                         for (auto it = templates.begin(); it != templates.end(); ++it)
                             u.templates.insert(it.key().toInt(), it.value().toString());
                         return u;
                     })
        || !readObjects(state.value(u"log"_s).toArray(), log, failed, [](JsonArgs &a) {
               Record r;
               r.id = a.integer64(u"id"_s);
               // Raw records were saved with their id and raw value alone, so the fields below are
               // not there to be read.
               if (a.has(u"raw"_s)) {
                   r.fields.raw = a.value(u"raw"_s);
                   return r;
               }
               r.fields.user = a.text(u"user"_s);
               r.fields.verifyMode = a.integer(u"verify"_s);
               r.fields.inOut = a.integer(u"inout"_s);
               r.fields.workCode = a.integer(u"work"_s);
               readDateTimeFields(a, r.fields);
               r.terminal = a.integer(u"terminal"_s);
               r.enrolTerminal = a.integer(u"enrolTerminal"_s);
               return r;
           })) {
        problem = u"alan %1"_s.arg(failed);
        return false;
    }
    JsonArgs a(state);
    const qint64 nextId = a.integer64(u"nextId"_s);
    if (!a.ok()) {
        problem = u"nextId"_s;
        return false;
    }
    m_users = std::move(users);
    m_log = std::move(log);
    // Must follow the move of the log, whose last id it reads. A saved 5 with a last id of 8 gives
    // 9. With an empty log the saved value counts, so ids of cleared records are not given again.
    m_nextId = qMax<qint64>(nextId, m_log.isEmpty() ? 1 : m_log.last().id + 1);
    return true;
}
