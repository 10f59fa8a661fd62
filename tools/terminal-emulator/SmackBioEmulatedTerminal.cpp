/*
 * Plays a terminal that keeps enrolment items per user and a passage log read through a mark.
 * Requests enter through handleOwn, which picks the branch by operation name, answers with a JSON
 * reply and sets `changed` when the saved state was altered. Reading the log takes three calls in
 * order: LoadLog places the connection's cursor at the mark, FetchLogRecord moves the cursor, and
 * AcknowledgeLog brings the mark up to it. The cursor belongs to the session, while the mark, the
 * log and the users are shared by all connections. Control calls add passages and users through
 * present and enrol, and toJson and fromJson carry the state to and from the file.
 */
#include "SmackBioEmulatedTerminal.h"

#include "JsonArgs.h"
#include "TerminalError.h"

using namespace Qt::StringLiterals;

namespace {
constexpr int PasswordItem = 10;
constexpr int CardItem = 11;
// Stands for the whole user in RemoveEnrolment. The range check in handleOwn refuses it for the
// other item operations, so they cannot store an item under it.
constexpr int Everything = 12;
} // namespace

SmackBioEmulatedTerminal::SmackBioEmulatedTerminal()
    : EmulatedTerminal(FeedbackLog::Family::SmackBio)
{
}

QString SmackBioEmulatedTerminal::family() const
{
    return u"smackbio"_s;
}

// Searches the list from the front and returns null when the number is unknown. The pointer goes
// into m_users, so it must not be used after a user is added or removed.
SmackBioEmulatedTerminal::User *SmackBioEmulatedTerminal::findUser(int enrol)
{
    for (User &user : m_users) {
        if (user.enrol == enrol)
            return &user;
    }
    return nullptr;
}

// Finds the user or adds one that is enabled, has no name and holds no items. Call it only once
// the request is known to be good, because the user it adds stays even if the caller then fails.
SmackBioEmulatedTerminal::User &SmackBioEmulatedTerminal::userFor(int enrol)
{
    if (User *user = findUser(enrol))
        return *user;
    m_users.append(User{enrol, QString(), true, {}});
    return m_users.last();
}

// Builds the row a program receives. A record stored with terminal 0 takes the number the reader
// asked with: asked as terminal 3 it says 3, while a record stored with 5 still says 5.
QJsonValue SmackBioEmulatedTerminal::recordJson(const Record &r, int terminal)
{
    // A raw record goes out exactly as it was given, with no serial or terminal added, so a test
    // can send any JSON value in place of a record.
    if (!r.fields.raw.isUndefined())
        return r.fields.raw;
    QJsonObject record = dateTimeFields(r.fields);
    record.insert(u"terminal"_s, r.terminal != 0 ? r.terminal : terminal);
    record.insert(u"enrol"_s, r.enrol);
    record.insert(u"secondTerminal"_s, r.secondTerminal);
    record.insert(u"mode"_s, r.fields.verifyMode);
    // Serial 0 means the record never got a number, so the key is left out instead of showing 0 as
    // if it were one.
    if (r.serial > 0)
        record.insert(u"serial"_s, r.serial);
    return record;
}

// Appends one passage to the log. The serial is taken only when a record is really added, so a
// refused request leaves no gap in the numbers.
bool SmackBioEmulatedTerminal::present(const PresentRequest &request, QString &problem)
{
    if (!request.raw.isUndefined()) {
        // A raw record is not parsed for a user; its enrol number stays 0 and its content is kept
        // in the request fields.
        m_log.append(Record{request, 0, request.terminal, 1, m_nextSerial++});
        return true;
    }
    bool numeric = false;
    // The text is trimmed first, so " 42 " counts as 42. Empty text, letters and numbers beyond
    // the int range are refused.
    const int enrol = request.user.trimmed().toInt(&numeric);
    if (!numeric) {
        problem = u"Kullanıcı numarası tam sayı olmalı: %1"_s.arg(request.user);
        return false;
    }
    m_log.append(Record{request, enrol, request.terminal, 1, m_nextSerial++});
    return true;
}

// Arguments are read in stages: terminal for every operation, then enrol, then backup. Each branch
// stands above the first read of an argument it does not need, so a new operation must be placed
// by the arguments it carries.
std::optional<QJsonObject> SmackBioEmulatedTerminal::handleOwn(const QString &op, JsonArgs &args,
                                                               TerminalSession &session,
                                                               bool &changed)
{
    const int terminal = args.integer(u"terminal"_s);
    if (!args.ok())
        return badRequest(args);

    if (op == u"LoadLog"_s) {
        // Delivery starts again from the read mark: what was fetched but not acknowledged
        // comes again.
        session.logCursor = m_readMark;
        // The count is fixed at this moment. With 10 records and the mark at 7, the cursor starts
        // at 7 and 3 records are announced; a passage added afterwards does not raise the count.
        session.announcedRecords = m_log.size() - m_readMark;
        return ok({{u"count"_s, session.announcedRecords}});
    }
    if (op == u"FetchLogRecord"_s) {
        // Another connection may have acknowledged further in the meantime. If this cursor is at 7
        // and the mark has moved to 9, delivery goes on at 9 and skips what was already
        // acknowledged.
        session.logCursor = qMax(session.logCursor, m_readMark);
        // Both limits are needed: the announced count may be used up while newer records exist,
        // and the cursor may have been pushed to the end of the log while the count is still above
        // zero.
        if (session.announcedRecords <= 0 || session.logCursor >= m_log.size()) {
            // A terminal that never says "end" hands out its last record again and again.
            if (!session.endlessLog || m_log.isEmpty())
                return ok({{u"end"_s, true}});
            return ok({{u"record"_s, recordJson(m_log.last(), terminal)}});
        }
        // The cursor is left one past the delivered record, which is exactly the value
        // AcknowledgeLog takes over as the new mark.
        const Record &r = m_log.at(session.logCursor++);
        --session.announcedRecords;
        return ok({{u"record"_s, recordJson(r, terminal)}});
    }
    if (op == u"AcknowledgeLog"_s) {
        // The program holds what this connection fetched: only now does the mark move.
        if (session.logCursor > m_readMark) {
            // The mark only moves forward here. A connection that lags behind another one changes
            // nothing, and `changed` then stays as it was.
            m_readMark = session.logCursor;
            changed = true;
        }
        return ok();
    }
    if (op == u"SignalCommand"_s) {
        const int command = args.integer(u"command"_s);
        if (!args.ok())
            return badRequest(args);
        // Feedback is not part of toJson, so `changed` is not set for it.
        m_feedback.signalCommand(terminal, command);
        return ok();
    }
    if (op == u"ReadUserList"_s) {
        // Gives one row per item, not per user: a user with two fingers and a card makes three
        // rows, and a user without items makes none. The enabled state belongs to the user and is
        // repeated in each of the rows.
        return page(args, session, u"entries"_s, [this, terminal] {
            QJsonArray rows;
            for (const User &u : std::as_const(m_users)) {
                for (auto it = u.items.cbegin(); it != u.items.cend(); ++it)
                    rows.append(QJsonObject{{u"enrol"_s, u.enrol},
                                            {u"secondTerminal"_s, terminal},
                                            {u"backup"_s, it.key()},
                                            {u"privilege"_s, it.value().privilege},
                                            {u"enabled"_s, u.enabled ? 1 : 0}});
            }
            return rows;
        });
    }
    if (op == u"WipeTerminal"_s) {
        // The user data go; the attendance log stays, so that no unread passage is lost.
        m_users.clear();
        changed = true;
        return ok();
    }

    const int enrol = args.integer(u"enrol"_s);
    if (!args.ok())
        return badRequest(args);
    // Handled before the backup number is read, since a name belongs to the user and not to an
    // item. An unknown number gets a new user without items.
    if (op == u"PutUserName"_s) {
        const QString name = args.text(u"name"_s);
        if (!args.ok())
            return badRequest(args);
        userFor(enrol).name = name;
        changed = true;
        return ok();
    }

    const int backup = args.integer(u"backup"_s);
    if (!args.ok())
        return badRequest(args);
    const bool removing = op == u"RemoveEnrolment"_s;
    // A removal may name 0 to 12, the other operations 0 to 11. So 12 is valid for RemoveEnrolment
    // and a bad request for GetEnrolment.
    if (backup < 0 || backup > (removing ? Everything : CardItem))
        return error(TerminalError::BadRequest, u"Yedek numarası geçersiz: %1"_s.arg(backup));
    const auto notFound = [&] {
        return error(TerminalError::NotFound,
                     u"Kullanıcı %1 için %2 numaralı kayıt yok."_s.arg(enrol).arg(backup));
    };

    if (op == u"GetEnrolment"_s) {
        const User *user = findUser(enrol);
        if (!user || !user->items.contains(backup))
            return notFound();
        const Item item = user->items.value(backup);
        return ok({{u"privilege"_s, item.privilege},
                   {u"data"_s, QString::fromLatin1(item.data.toBase64())},
                   {u"password"_s, item.password}});
    }
    if (op == u"PutEnrolment"_s) {
        // The item is read completely and checked before userFor is called, so a bad request does
        // not leave an empty user behind. An item already stored under this backup number is
        // replaced.
        Item item;
        item.privilege = args.integer(u"privilege"_s);
        item.data = args.bytes(u"data"_s);
        item.password = args.integer(u"password"_s);
        if (!args.ok())
            return badRequest(args);
        userFor(enrol).items.insert(backup, item);
        changed = true;
        return ok();
    }
    if (op == u"PutCardNumber"_s) {
        const int privilege = args.integer(u"privilege"_s);
        // Read as 64 bits because a card number may go up to 4294967295, which a signed 32-bit int
        // cannot hold.
        const qint64 card = args.integer64(u"card"_s);
        if (!args.ok() || card < 0 || card > 0xffffffffLL)
            return args.ok() ? error(TerminalError::BadRequest,
                                     u"Kart numarası 32 bite sığmalı: %1"_s.arg(card))
                             : badRequest(args);
        // The number is stored as decimal digits, so card 1234 becomes the text "1234". userLines
        // relies on this form when it prints the card.
        userFor(enrol).items.insert(backup, Item{privilege, QByteArray::number(card), 0});
        changed = true;
        return ok({{u"reference"_s, 0}});
    }
    if (op == u"RemoveEnrolment"_s) {
        User *user = findUser(enrol);
        if (!user || (backup != Everything && !user->items.contains(backup)))
            return notFound();
        // Removing everything drops the user with its name, and works even for a user who has no
        // items. Removing a single item keeps the user, even when it was the last one.
        if (backup == Everything)
            m_users.removeIf([enrol](const User &u) { return u.enrol == enrol; });
        else
            user->items.remove(backup);
        changed = true;
        return ok();
    }
    if (op == u"PutPrivilege"_s) {
        const int privilege = args.integer(u"privilege"_s);
        if (!args.ok())
            return badRequest(args);
        User *user = findUser(enrol);
        if (!user || !user->items.contains(backup))
            return notFound();
        // Changes the privilege of this one item; the user's other items keep theirs, unlike in
        // enrol.
        user->items[backup].privilege = privilege;
        changed = true;
        return ok();
    }
    return std::nullopt;
}

// Checks every number before it touches the user list, so a refused request neither adds nor
// changes a user. Fields that the request leaves out keep their present value.
bool SmackBioEmulatedTerminal::enrol(const EnrolRequest &request, QString &error)
{
    bool ok = false;
    const int enrol = request.user.toInt(&ok);
    int password = 0;
    qint64 card = 0;
    // These start as true so that a missing password or card does not count as a failed
    // conversion.
    bool passwordOk = true, cardOk = true;
    if (request.password)
        password = request.password->toInt(&passwordOk);
    if (request.card)
        card = request.card->toLongLong(&cardOk);
    if (!ok || !passwordOk || !cardOk || card < 0 || card > 0xffffffffLL) {
        error = u"SmackBio cihazında kullanıcı numarası, şifre ve kart tam sayı olmalı."_s;
        return false;
    }
    User &user = userFor(enrol);
    user.name = request.name.value_or(user.name);
    user.enabled = request.enabled.value_or(user.enabled);
    // Items written below start at privilege 0 when the request names none, also when they replace
    // an item that had another privilege.
    const int privilege = request.privilege.value_or(0);
    if (request.password)
        user.items.insert(PasswordItem, Item{privilege, QByteArray::number(password), password});
    if (request.card)
        user.items.insert(CardItem, Item{privilege, QByteArray::number(card), 0});
    // The data name their origin: user 42 with finger 3 gets "finger-42-3", so a copy on another
    // user can be told apart.
    if (request.finger)
        user.items.insert(*request.finger, Item{privilege,
                                                "finger-" + QByteArray::number(enrol) + '-'
                                                    + QByteArray::number(*request.finger),
                                                0});
    // A given privilege applies to the whole user, so items that this request did not write are
    // changed too.
    if (request.privilege) {
        for (Item &item : user.items)
            item.privilege = *request.privilege;
    }
    return true;
}

// Makes one line per user, such as: 42 "Test" card=1234 privilege=3 enabled=yes items=0,11.
// Privilege is kept per item, so the line shows the highest; the items come in rising order
// because the map is sorted by key.
QStringList SmackBioEmulatedTerminal::userLines() const
{
    QStringList lines;
    for (const User &u : m_users) {
        QStringList items;
        int privilege = 0;
        for (auto it = u.items.cbegin(); it != u.items.cend(); ++it) {
            items.append(QString::number(it.key()));
            privilege = qMax(privilege, it.value().privilege);
        }
        const QString card = u.items.contains(CardItem)
                                 ? QString::fromLatin1(u.items.value(CardItem).data)
                                 : u"-"_s;
        lines.append(
            u"%1 \"%2\" card=%3 privilege=%4 enabled=%5 items=%6"_s.arg(u.enrol)
                .arg(u.name, card)
                .arg(privilege)
                .arg(u.enabled ? u"yes"_s : u"no"_s, items.isEmpty() ? u"-"_s : items.join(u',')));
    }
    return lines;
}

QJsonObject SmackBioEmulatedTerminal::toJson() const
{
    QJsonArray users;
    for (const User &u : m_users) {
        QJsonArray items;
        for (auto it = u.items.cbegin(); it != u.items.cend(); ++it)
            items.append(QJsonObject{{u"backup"_s, it.key()},
                                     {u"privilege"_s, it.value().privilege},
                                     {u"data"_s, QString::fromLatin1(it.value().data.toBase64())},
                                     {u"password"_s, it.value().password}});
        users.append(QJsonObject{{u"enrol"_s, u.enrol},
                                 {u"name"_s, u.name},
                                 {u"enabled"_s, u.enabled},
                                 {u"items"_s, items}});
    }
    QJsonArray log;
    for (const Record &r : m_log) {
        // A raw record is saved as its raw value and serial alone; recordJson needs nothing else
        // to deliver it again.
        if (!r.fields.raw.isUndefined()) {
            log.append(QJsonObject{{u"raw"_s, r.fields.raw}, {u"serial"_s, r.serial}});
            continue;
        }
        QJsonObject json = dateTimeFields(r.fields);
        json.insert(u"enrol"_s, r.enrol);
        json.insert(u"mode"_s, r.fields.verifyMode);
        // Saved as it is, also when 0, so that after loading the record still takes the number of
        // the terminal that asks. recordJson would have fixed it.
        json.insert(u"terminal"_s, r.terminal);
        json.insert(u"secondTerminal"_s, r.secondTerminal);
        json.insert(u"serial"_s, r.serial);
        log.append(json);
    }
    return {{u"family"_s, family()},
            {u"users"_s, users},
            {u"log"_s, log},
            {u"readMark"_s, m_readMark},
            {u"nextSerial"_s, m_nextSerial}};
}

// Reads everything into local variables and replaces the members only at the end, so a damaged
// state leaves the terminal as it was. On failure `problem` names the field.
bool SmackBioEmulatedTerminal::fromJson(const QJsonObject &state, QString &problem)
{
    QList<User> users;
    QList<Record> log;
    QString failed;
    if (!readObjects(state.value(u"users"_s).toArray(), users, failed,
                     [](JsonArgs &a) {
                         User u;
                         u.enrol = a.integer(u"enrol"_s);
                         u.name = a.text(u"name"_s);
                         u.enabled = a.flag(u"enabled"_s);
                         // Items are read by a nested call with its own error text. A failure
                         // there is passed to the outer reader with "items." in front, so the
                         // message shows where the bad field lies.
                         QList<std::pair<int, Item>> items;
                         QString itemFailed;
                         if (!readObjects(a.array(u"items"_s), items, itemFailed, [](JsonArgs &i) {
                                 return std::pair{i.integer(u"backup"_s),
                                                  Item{i.integer(u"privilege"_s), i.bytes(u"data"_s),
                                                       i.integer(u"password"_s)}};
                             }))
                             a.fail(u"items."_s + itemFailed);
                         for (const auto &[backup, item] : items)
                             u.items.insert(backup, item);
                         return u;
                     })
        || !readObjects(state.value(u"log"_s).toArray(), log, failed, [](JsonArgs &a) {
               Record r;
               // A state file of an earlier emulator numbered no records.
               if (a.has(u"serial"_s))
                   r.serial = a.integer64(u"serial"_s);
               // Raw records were saved without the fields below, so reading must stop here.
               if (a.has(u"raw"_s)) {
                   r.fields.raw = a.value(u"raw"_s);
                   return r;
               }
               r.enrol = a.integer(u"enrol"_s);
               // The file holds only the number, so the user text is built from it again.
               r.fields.user = QString::number(r.enrol);
               r.fields.verifyMode = a.integer(u"mode"_s);
               readDateTimeFields(a, r.fields);
               r.terminal = a.integer(u"terminal"_s);
               r.secondTerminal = a.integer(u"secondTerminal"_s);
               return r;
           })) {
        problem = u"alan %1"_s.arg(failed);
        return false;
    }
    JsonArgs a(state);
    const qint64 readMark = a.integer64(u"readMark"_s);
    // The mark is an index into the log and may equal its size, which means that everything was
    // acknowledged. A larger value would point past the records.
    if (!a.ok() || readMark < 0 || readMark > log.size()) {
        problem = u"readMark"_s;
        return false;
    }
    // Takes the highest of 1, the last used serial plus one, and the saved value. With serials 4
    // and 9 in the log and 7 saved, the next is 10, so no serial in the log is given again.
    qint64 nextSerial = 1;
    for (const Record &r : std::as_const(log))
        nextSerial = qMax(nextSerial, r.serial + 1);
    if (a.has(u"nextSerial"_s))
        nextSerial = qMax(nextSerial, a.integer64(u"nextSerial"_s));
    if (!a.ok()) {
        problem = u"nextSerial"_s;
        return false;
    }
    m_users = std::move(users);
    m_log = std::move(log);
    m_readMark = readMark;
    m_nextSerial = nextSerial;
    return true;
}
