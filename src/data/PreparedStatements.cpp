/*
 * Runs SQL straight through Firebird's C client on the attachment that a Qt connection already
 * holds. A transaction is started first, and run() then looks the SQL text up in a hash, prepares
 * it on a miss, binds the values and collects the rows. The transaction handle and the prepared
 * statements are held separately, so commit and rollback leave the statements ready for the next
 * transaction. They are dropped together when the attachment changes or when executing or fetching
 * fails. Values cross the boundary in two places, bind for parameters and valueOf for columns, and
 * both count dates from kBaseDate.
 */
#include "PreparedStatements.h"

#include "FirebirdStatus.h"

#include <QDateTime>
#include <QSqlDriver>

#include <ibase.h>

#include <cstddef>
#include <cstring>
#include <vector>

using namespace Qt::StringLiterals;

namespace {
// Passed to each prepare, describe, execute and fetch alike. In this dialect DATE, TIME and
// TIMESTAMP are three separate types, as valueOf and bind treat them.
constexpr unsigned short kDialect = SQL_DIALECT_V6;
const QDate kBaseDate(1858, 11, 17); // day 0 of Firebird's dates

using Area = std::unique_ptr<std::max_align_t[]>;

// Makes a zeroed descriptor with room for `vars` entries. Resetting `area` frees what it held
// before, so a caller must replace its old pointer with the returned one.
XSQLDA *allocate(Area &area, int vars)
{
    const size_t bytes = XSQLDA_LENGTH(vars);
    // Whole max_align_t units give the memory an alignment fit for XSQLDA, and the division rounds
    // up. With a 32-byte unit, 100 bytes take (100 + 31) / 32 = 4 units.
    area.reset(
        new std::max_align_t[(bytes + sizeof(std::max_align_t) - 1) / sizeof(std::max_align_t)]());
    auto *da = reinterpret_cast<XSQLDA *>(area.get());
    da->version = SQLDA_VERSION1;
    da->sqln = short(vars);
    return da;
}

// The lowest bit of sqltype only says that the value may be null, so it is masked off before types
// are compared.
int baseType(const XSQLVAR &var)
{
    return var.sqltype & ~1;
}

// Null as Qt's drivers take it: also a null string, date, time or byte array.
bool isNullValue(const QVariant &v)
{
    if (v.isNull())
        return true;
    switch (v.metaType().id()) {
    case QMetaType::QString:
        return v.toString().isNull();
    case QMetaType::QByteArray:
        return v.toByteArray().isNull();
    case QMetaType::QDate:
        return v.toDate().isNull();
    case QMetaType::QTime:
        return v.toTime().isNull();
    case QMetaType::QDateTime:
        return v.toDateTime().isNull();
    default:
        return false;
    }
}

template<typename T>
void put(std::vector<char> &buffer, const T &value)
{
    buffer.resize(sizeof(T));
    std::memcpy(buffer.data(), &value, sizeof(T));
}

// Copies the bytes out rather than casting the pointer, since a column's buffer is plain char data
// with no promise of alignment for T.
template<typename T>
T take(const char *data)
{
    T value;
    std::memcpy(&value, data, sizeof(T));
    return value;
}

// Firebird keeps a NUMERIC as a whole number with a negative power of ten: 12345 with scale -2 is
// divided by 10 twice and gives 123.45. valueOf calls this only for scales below zero.
QVariant scaled(qint64 value, int scale)
{
    if (scale >= 0)
        return QVariant();
    double d = double(value);
    for (int i = 0; i < -scale; ++i)
        d /= 10;
    return d;
}

// A value as Qt's driver gives it: whole numbers as int or qlonglong, scaled ones as double.
QVariant valueOf(const XSQLVAR &var)
{
    // The indicator is read only when the nullable bit is set; a negative value in it means NULL,
    // and the data buffer then holds nothing to read.
    if ((var.sqltype & 1) && *var.sqlind < 0)
        return QVariant();
    const char *data = var.sqldata;
    switch (baseType(var)) {
    case SQL_VARYING:
        // A VARYING value starts with its length in two bytes, and the text follows them.
        return QString::fromUtf8(data + 2, take<short>(data));
    case SQL_TEXT:
        // A fixed-length CHAR comes without a length of its own, so all sqllen bytes are taken,
        // including the blanks that pad it.
        return QString::fromUtf8(data, var.sqllen);
    case SQL_SHORT:
        return var.sqlscale < 0 ? scaled(take<short>(data), var.sqlscale)
                                : QVariant(int(take<short>(data)));
    case SQL_LONG:
        return var.sqlscale < 0 ? scaled(take<ISC_LONG>(data), var.sqlscale)
                                : QVariant(int(take<ISC_LONG>(data)));
    case SQL_INT64:
        return var.sqlscale < 0 ? scaled(take<ISC_INT64>(data), var.sqlscale)
                                : QVariant(qlonglong(take<ISC_INT64>(data)));
    case SQL_FLOAT:
        return double(take<float>(data));
    case SQL_DOUBLE:
        return take<double>(data);
    case SQL_TYPE_DATE:
        return kBaseDate.addDays(take<ISC_DATE>(data));
    case SQL_TYPE_TIME:
        // Firebird counts time in tenths of a millisecond: noon is 432000000, which divided by 10
        // is 43200000 ms.
        return QTime(0, 0).addMSecs(int(take<ISC_TIME>(data) / 10));
    case SQL_TIMESTAMP: {
        const auto stamp = take<ISC_TIMESTAMP>(data);
        return QDateTime(kBaseDate.addDays(stamp.timestamp_date),
                         QTime(0, 0).addMSecs(int(stamp.timestamp_time / 10)));
    }
    case SQL_BOOLEAN:
        return bool(*data);
    default:
        return QVariant(); // blobs and arrays are not read here
    }
}
} // namespace

// One prepared statement with its descriptors and output buffers. The descriptors hold raw
// pointers into the vectors here, so these must not be resized once prepare has wired them up.
struct PreparedStatements::Statement
{
    isc_stmt_handle handle = 0;
    Area inArea, outArea;
    XSQLDA *in = nullptr;
    XSQLDA *out = nullptr;
    // The parameters as described, for a null of the right kind.
    std::vector<XSQLVAR> described;
    std::vector<std::vector<char>> outBuffers;
    std::vector<short> outNulls;
    bool select = false;

    ~Statement()
    {
        ISC_STATUS_ARRAY status;
        // DSQL_drop releases the handle itself, where the DSQL_close in run() only ends a cursor.
        // This also cleans up after a prepare that failed once the handle was allocated.
        if (handle)
            isc_dsql_free_statement(status, &handle, DSQL_drop);
    }

    bool prepare(isc_db_handle db, isc_tr_handle tr, const QString &sql, QString *error);
    bool bind(const QVariantList &values, std::vector<std::vector<char>> &buffers,
              std::vector<short> &nulls, QString *error);
};

bool PreparedStatements::Statement::prepare(isc_db_handle db, isc_tr_handle tr, const QString &sql,
                                            QString *error)
{
    ISC_STATUS_ARRAY status;
    const auto failed = [&] {
        *error = firebirdStatusText(status);
        return false;
    };
    if (isc_dsql_allocate_statement(status, &db, &handle))
        return failed();
    out = allocate(outArea, 8);
    const QByteArray text = sql.toUtf8();
    if (isc_dsql_prepare(status, &tr, &handle, 0, text.constData(), kDialect, out))
        return failed();
    // sqld is the number of columns the statement has, sqln the number there was room for. With 12
    // columns the first guess of 8 is too small, so a descriptor for 12 is made and filled by a
    // second describe.
    if (out->sqld > out->sqln) {
        out = allocate(outArea, out->sqld);
        if (isc_dsql_describe(status, &handle, kDialect, out))
            return failed();
    }
    in = allocate(inArea, 8);
    if (isc_dsql_describe_bind(status, &handle, kDialect, in))
        return failed();
    if (in->sqld > in->sqln) {
        in = allocate(inArea, in->sqld);
        if (isc_dsql_describe_bind(status, &handle, kDialect, in))
            return failed();
    }
    // bind overwrites the types in `in` on each run, so the server's own description is copied
    // while it is still intact.
    described.assign(in->sqlvar, in->sqlvar + in->sqld);

    char item = isc_info_sql_stmt_type;
    char info[16] = {};
    if (isc_dsql_sql_info(status, &handle, 1, &item, sizeof info, info))
        return failed();
    // The answer is one byte for the item, two for the length and then the value: a length of 4
    // means the type is read from the four bytes at info + 3.
    const short length = short(isc_vax_integer(info + 1, 2));
    const ISC_LONG type = isc_vax_integer(info + 3, length);
    select = type == isc_info_sql_stmt_select || type == isc_info_sql_stmt_select_for_upd;

    outBuffers.resize(size_t(out->sqld));
    outNulls.assign(size_t(out->sqld), 0);
    for (int i = 0; i < out->sqld; ++i) {
        XSQLVAR &var = out->sqlvar[i];
        var.sqltype |= 1; // always told of a null
        // The two extra bytes hold the length prefix of a VARYING, which sqllen does not include.
        outBuffers[size_t(i)].resize(size_t(var.sqllen) + 2);
        var.sqldata = outBuffers[size_t(i)].data();
        var.sqlind = &outNulls[size_t(i)];
    }
    return true;
}

// Points the input descriptor at `buffers` and `nulls`, which belong to the caller and must live
// until the statement has been executed. Each value is sent in the type nearest to its Qt type,
// and the server converts it to the parameter's type.
bool PreparedStatements::Statement::bind(const QVariantList &values,
                                         std::vector<std::vector<char>> &buffers,
                                         std::vector<short> &nulls, QString *error)
{
    if (values.size() != in->sqld) {
        *error = u"%1 parameters given, %2 expected"_s.arg(values.size()).arg(in->sqld);
        return false;
    }
    // Both vectors get their full size before any address in them is taken; growing them inside
    // the loop would leave earlier parameters pointing at freed memory.
    buffers.resize(size_t(in->sqld));
    nulls.assign(size_t(in->sqld), 0);
    for (int i = 0; i < in->sqld; ++i) {
        XSQLVAR &var = in->sqlvar[i];
        const XSQLVAR &as = described[size_t(i)];
        std::vector<char> &buffer = buffers[size_t(i)];
        const QVariant &v = values[i];
        var.sqlscale = 0;
        var.sqlsubtype = 0;
        var.sqlind = &nulls[size_t(i)];
        if (isNullValue(v)) {
            // A null has no value to take a type from, so it goes out with the type, length and
            // scale the server described.
            var.sqltype = short(as.sqltype | 1);
            var.sqllen = as.sqllen;
            var.sqlscale = as.sqlscale;
            var.sqlsubtype = as.sqlsubtype;
            buffer.assign(size_t(as.sqllen) + 2, 0);
            nulls[size_t(i)] = -1;
        } else {
            switch (v.metaType().id()) {
            case QMetaType::Int:
            case QMetaType::UInt:
            case QMetaType::Short:
            case QMetaType::UShort:
            case QMetaType::Bool:
                var.sqltype = SQL_LONG | 1;
                put(buffer, ISC_LONG(v.toInt()));
                break;
            case QMetaType::LongLong:
            case QMetaType::ULongLong:
            case QMetaType::Long:
            case QMetaType::ULong:
                var.sqltype = SQL_INT64 | 1;
                put(buffer, ISC_INT64(v.toLongLong()));
                break;
            case QMetaType::Double:
            case QMetaType::Float:
                var.sqltype = SQL_DOUBLE | 1;
                put(buffer, v.toDouble());
                break;
            case QMetaType::QDate:
                var.sqltype = SQL_TYPE_DATE | 1;
                // Days since kBaseDate: 18 November 1858 is 1, and earlier dates than the base
                // come out negative.
                put(buffer, ISC_DATE(kBaseDate.daysTo(v.toDate())));
                break;
            case QMetaType::QTime:
                var.sqltype = SQL_TYPE_TIME | 1;
                // The reverse of valueOf: 1.5 seconds after midnight is 1500 ms and is sent as
                // 15000.
                put(buffer, ISC_TIME(v.toTime().msecsSinceStartOfDay()) * 10);
                break;
            case QMetaType::QDateTime: {
                const QDateTime at = v.toDateTime();
                ISC_TIMESTAMP stamp;
                stamp.timestamp_date = ISC_DATE(kBaseDate.daysTo(at.date()));
                stamp.timestamp_time = ISC_TIME(at.time().msecsSinceStartOfDay()) * 10;
                var.sqltype = SQL_TIMESTAMP | 1;
                put(buffer, stamp);
                break;
            }
            default: {
                // Text in the connection's character set, which the server converts.
                const QByteArray text = v.toString().toUtf8();
                var.sqltype = SQL_TEXT | 1;
                const int textType = as.sqltype & ~1;
                // For text the subtype carries the character set, so it is taken over only when
                // the parameter is itself text; for a number or date it would mean something else.
                var.sqlsubtype = (textType == SQL_TEXT || textType == SQL_VARYING) ? as.sqlsubtype
                                                                                   : 0;
                buffer.assign(text.begin(), text.end());
                // An empty string still needs a valid address, so the buffer gets one byte while
                // sqllen stays 0.
                if (buffer.empty())
                    buffer.push_back(0);
                var.sqllen = short(text.size());
                break;
            }
            }
            // Text is left out because its length is already set and can differ from the buffer's:
            // an empty string has length 0 in a buffer of 1.
            if (baseType(var) != SQL_TEXT)
                var.sqllen = short(buffer.size());
        }
        var.sqldata = buffer.data();
    }
    return true;
}

PreparedStatements::PreparedStatements(DatabaseSource db)
    : m_db(std::move(db))
{
}

PreparedStatements::~PreparedStatements()
{
    rollback();
    dropStatements();
}

void PreparedStatements::dropStatements()
{
    m_statements.clear();
}

bool PreparedStatements::inTransaction() const
{
    return m_transaction != 0;
}

bool PreparedStatements::begin(QString *error)
{
    return start({}, error);
}

bool PreparedStatements::beginReading(QString *error)
{
    // Static because fromRawData does not copy the bytes. With rec_version a reader gets the last
    // committed version of a row that another transaction is changing.
    static const char readCommittedReadOnly[] = {isc_tpb_version3, isc_tpb_read,
                                                 isc_tpb_read_committed, isc_tpb_rec_version,
                                                 isc_tpb_wait};
    return start(QByteArray::fromRawData(readCommittedReadOnly, sizeof readCommittedReadOnly),
                 error);
}

bool PreparedStatements::start(const QByteArray &parameters, QString *error)
{
    // A transaction still open from before is undone, not committed, so its work is lost unless
    // commit() was called.
    rollback();
    const QSqlDatabase db = m_db();
    const QVariant handle = db.isOpen() && db.driver() ? db.driver()->handle() : QVariant();
    // The driver hands its handle over inside a QVariant, and the size is checked because the
    // bytes are read as an isc_db_handle just below.
    if (!handle.isValid() || handle.metaType().sizeOf() != sizeof(isc_db_handle)) {
        *error = u"Veritabanı bağlantısı açık değil."_s;
        return false;
    }
    const auto attachment = *static_cast<const isc_db_handle *>(handle.constData());
    if (attachment != m_attachment) {
        // Statements of an attachment that was closed cannot be used on the new one.
        dropStatements();
        m_attachment = attachment;
    }
    ISC_STATUS_ARRAY status;
    isc_db_handle db_handle = m_attachment;
    isc_tr_handle tr = 0;
    // Without parameters the driver's own kind of transaction: snapshot, wait, read and write.
    if (isc_start_transaction(status, &tr, 1, &db_handle, ISC_USHORT(parameters.size()),
                              parameters.isEmpty() ? nullptr : parameters.constData())) {
        *error = firebirdStatusText(status);
        return false;
    }
    m_transaction = tr;
    return true;
}

bool PreparedStatements::commit(QString *error)
{
    if (!m_transaction) {
        *error = u"No transaction"_s;
        return false;
    }
    ISC_STATUS_ARRAY status;
    isc_tr_handle tr = m_transaction;
    // A failed commit leaves the transaction open, so it is rolled back here; after commit() none
    // is open, whichever way it went.
    if (isc_commit_transaction(status, &tr)) {
        *error = firebirdStatusText(status);
        rollback();
        return false;
    }
    m_transaction = 0;
    return true;
}

// Does nothing without a transaction. An error from the server is dropped, and the handle is
// forgotten in any case.
void PreparedStatements::rollback()
{
    if (!m_transaction)
        return;
    ISC_STATUS_ARRAY status;
    isc_tr_handle tr = m_transaction;
    isc_rollback_transaction(status, &tr);
    m_transaction = 0;
}

// Rows are appended to `rows`, which is not cleared first and may be null. A failure leaves the
// transaction open for the caller to end.
bool PreparedStatements::run(const QString &sql, const QVariantList &values,
                             QList<QVariantList> *rows, QString *error)
{
    if (!m_transaction) {
        *error = u"No transaction"_s;
        return false;
    }
    // The lookup puts an empty entry in the hash for new SQL, which is why a failed prepare
    // removes it again. The exact text is the key, so values belong in parameters: SQL with values
    // written into it would be prepared anew for each one.
    std::shared_ptr<Statement> &slot = m_statements[sql];
    if (!slot) {
        auto prepared = std::make_shared<Statement>();
        if (!prepared->prepare(m_attachment, m_transaction, sql, error)) {
            m_statements.remove(sql);
            return false;
        }
        slot = std::move(prepared);
    }
    // A copy of its own keeps the statement alive when a failure below clears the hash.
    const std::shared_ptr<Statement> s = slot;
    std::vector<std::vector<char>> buffers;
    std::vector<short> nulls;
    if (!s->bind(values, buffers, nulls, error))
        return false;
    XSQLDA *in = s->in->sqld > 0 ? s->in : nullptr;
    XSQLDA *out = s->out->sqld > 0 ? s->out : nullptr;
    const auto readRow = [&] {
        QVariantList row;
        row.reserve(out->sqld);
        for (int i = 0; i < out->sqld; ++i)
            row.append(valueOf(out->sqlvar[i]));
        return row;
    };
    // A failed statement is prepared again next time: it may have failed on metadata that has
    // changed since (a trigger dropped, a column added), which a prepared statement keeps.
    const auto failed = [&](const ISC_STATUS *status) {
        *error = firebirdStatusText(status);
        dropStatements();
        return false;
    };
    ISC_STATUS_ARRAY status;
    isc_tr_handle tr = m_transaction;
    // Without a cursor there is at most one row, the RETURNING values, which execute2 writes
    // straight into the output buffers.
    if (!s->select) {
        if (isc_dsql_execute2(status, &tr, &s->handle, kDialect, in, out))
            return failed(status);
        if (out && rows)
            rows->append(readRow());
        return true;
    }
    if (isc_dsql_execute(status, &tr, &s->handle, kDialect, in))
        return failed(status);
    ISC_STATUS fetched = 0;
    while ((fetched = isc_dsql_fetch(status, &s->handle, kDialect, out)) == 0) {
        if (rows)
            rows->append(readRow());
    }
    // The cursor is closed after success and failure alike, as the statement cannot be executed
    // again while it is open. A separate status array keeps the fetch error in `status` intact for
    // failed().
    ISC_STATUS_ARRAY closeStatus;
    isc_dsql_free_statement(closeStatus, &s->handle, DSQL_close);
    // A fetch gives 0 for a row and 100 after the last one; any other code is an error, and rows
    // read before it stay in `rows`.
    return fetched == 100 || failed(status);
}
