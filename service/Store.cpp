/*
 * Keeps the service's members, money, cards, results, orders and logs in one SQLite database. A
 * write takes the store's recursive lock through Writer and runs on the single writing connection;
 * where several statements belong together, a Transaction undoes them unless it is committed. Most
 * reads go through Reader, which gives each thread a connection of its own, or the writing one
 * while that thread is itself writing. Statement binds values and reads columns for both, and
 * small functions turn rows into records. open() must succeed before the other methods can give
 * data.
 */
#include "service/Store.h"

#include "service/PasswordDigest.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QRandomGenerator>

#include <sqlite3.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <variant>

namespace service {

namespace {

// Rounds for the digests of member and card passwords. The number is not stored beside a digest,
// so changing it makes the passwords already in the database fail their check.
constexpr int kDigestRounds = 1000;
// How many ids are kept, counted back from the newest report: with a highest id of 1500,
// addErrorReport deletes the ids up to 500 and keeps 501 to 1500.
constexpr qint64 kErrorReportsKept = 1000;

// The tables, run at each open. IF NOT EXISTS leaves an existing table as it is, so a column added
// here does not reach a database made earlier. The keys carry rules that the methods rely on: one
// done row per member and test, one result per member, test and record digest, one piece per
// session, kind and number. used_by and used_at may be NULL because NULL marks a card or a card
// order as unused. The ids of moves, logs and error_reports grow with each insert, so ordering by
// id gives the order of booking.
const char* const kSchema = R"sql(
CREATE TABLE IF NOT EXISTS members (
    id INTEGER PRIMARY KEY,
    name TEXT NOT NULL UNIQUE,
    pw_salt BLOB NOT NULL,
    pw_digest BLOB NOT NULL,
    email TEXT NOT NULL DEFAULT '',
    balance INTEGER NOT NULL DEFAULT 0,
    wallet TEXT NOT NULL DEFAULT '',
    period TEXT NOT NULL DEFAULT '',
    assistant_number TEXT NOT NULL DEFAULT '',
    assistant_text TEXT NOT NULL DEFAULT '',
    assistant_sub INTEGER NOT NULL DEFAULT 0,
    assigned INTEGER NOT NULL DEFAULT 0,
    edition TEXT NOT NULL DEFAULT 'member',
    staff INTEGER NOT NULL DEFAULT 0,
    developer INTEGER NOT NULL DEFAULT 0,
    agent_code TEXT NOT NULL DEFAULT ''
);
CREATE TABLE IF NOT EXISTS cards (
    serial TEXT PRIMARY KEY,
    pw_salt BLOB NOT NULL,
    pw_digest BLOB NOT NULL,
    value INTEGER NOT NULL,
    used_by INTEGER,
    used_at TEXT
);
CREATE TABLE IF NOT EXISTS done (
    member INTEGER NOT NULL,
    test INTEGER NOT NULL,
    date TEXT NOT NULL DEFAULT '',
    paid INTEGER NOT NULL DEFAULT 0,
    used INTEGER NOT NULL DEFAULT 0,
    print_fee INTEGER NOT NULL DEFAULT 0,
    note INTEGER NOT NULL DEFAULT 0,
    note_text TEXT NOT NULL DEFAULT '',
    PRIMARY KEY (member, test)
);
CREATE TABLE IF NOT EXISTS results (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    member INTEGER NOT NULL,
    test INTEGER NOT NULL,
    order_oi INTEGER NOT NULL DEFAULT 0,
    record TEXT NOT NULL,
    record_digest TEXT NOT NULL,
    answers TEXT NOT NULL,
    times TEXT NOT NULL,
    theta TEXT NOT NULL,
    score TEXT NOT NULL,
    received TEXT NOT NULL,
    UNIQUE (member, test, record_digest)
);
CREATE TABLE IF NOT EXISTS withdrawn_records (
    member INTEGER NOT NULL,
    test INTEGER NOT NULL,
    record_digest TEXT NOT NULL,
    PRIMARY KEY (member, test, record_digest)
);
CREATE TABLE IF NOT EXISTS pieces (
    session TEXT NOT NULL,
    kind TEXT NOT NULL,
    number INTEGER NOT NULL,
    text TEXT NOT NULL,
    PRIMARY KEY (session, kind, number)
);
CREATE TABLE IF NOT EXISTS moves (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    member INTEGER NOT NULL,
    amount INTEGER NOT NULL,
    kind TEXT NOT NULL,
    note TEXT NOT NULL,
    at TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS login_failures (
    name TEXT NOT NULL,
    at INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS login_failures_by_name ON login_failures (name, at);
CREATE TABLE IF NOT EXISTS logs (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    member INTEGER NOT NULL,
    test INTEGER NOT NULL,
    kind TEXT NOT NULL,
    text TEXT NOT NULL,
    at TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS error_reports (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    page TEXT NOT NULL, func TEXT NOT NULL, number TEXT NOT NULL, description TEXT NOT NULL,
    details TEXT NOT NULL, name TEXT NOT NULL, version TEXT NOT NULL, at TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS orders (
    oi INTEGER PRIMARY KEY,
    agent INTEGER NOT NULL,
    client_ref INTEGER NOT NULL,
    client_name TEXT NOT NULL,
    test INTEGER NOT NULL,
    options TEXT NOT NULL,
    status INTEGER NOT NULL DEFAULT 0,
    result INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE IF NOT EXISTS card_orders (
    number TEXT PRIMARY KEY,
    member INTEGER NOT NULL,
    amount TEXT NOT NULL,
    balance TEXT NOT NULL,
    months INTEGER NOT NULL DEFAULT 0,
    used_at TEXT
);
CREATE TABLE IF NOT EXISTS counters (
    name TEXT PRIMARY KEY,
    value INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS member_values (
    member INTEGER NOT NULL,
    name TEXT NOT NULL,
    value TEXT NOT NULL,
    PRIMARY KEY (member, name)
);
)sql";

using Value = std::variant<std::monostate, qint64, QString, QByteArray>;

QByteArray digest(const QString& password, const QByteArray& salt)
{
    return passwordDigest(password, salt, kDigestRounds);
}

QByteArray newSalt()
{
    QByteArray salt(16, Qt::Uninitialized);
    // Four 32-bit numbers fill the 16 bytes exactly, so a change of the size must change the count
    // too. They come from the system's random source, which gives equal passwords different salts
    // and so different digests.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(salt.data()), 4);
    return salt;
}

// One prepared statement with its values bound in order.
class Statement {
public:
    // A statement that cannot be prepared leaves m_stmt null. Binding then does nothing, and
    // next() and run() return false, so a caller sees it as no row or no success and must test
    // that before it reads a column.
    Statement(sqlite3* db, const char* sql, std::initializer_list<Value> values = {}) : m_db(db)
    {
        if (sqlite3_prepare_v2(db, sql, -1, &m_stmt, nullptr) != SQLITE_OK) {
            m_stmt = nullptr;
            return;
        }
        // SQLite counts parameters from 1, while the columns read below count from 0.
        int i = 1;
        for (const Value& v : values)
            bind(i++, v);
    }
    ~Statement() { sqlite3_finalize(m_stmt); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // An empty QString is bound as empty text, which the NOT NULL columns accept. SQL NULL needs a
    // Value() without content, as addCard passes for an unused card.
    void bind(int i, const Value& v)
    {
        if (!m_stmt)
            return;
        if (const auto* n = std::get_if<qint64>(&v)) {
            sqlite3_bind_int64(m_stmt, i, *n);
        } else if (const auto* s = std::get_if<QString>(&v)) {
            const QByteArray utf8 = s->toUtf8();
            // SQLITE_TRANSIENT makes SQLite copy the bytes at once. That is needed because utf8 is
            // gone at the end of this branch, before the statement runs.
            sqlite3_bind_text(m_stmt, i, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
        } else if (const auto* b = std::get_if<QByteArray>(&v)) {
            sqlite3_bind_blob(m_stmt, i, b->constData(), int(b->size()), SQLITE_TRANSIENT);
        } else {
            sqlite3_bind_null(m_stmt, i);
        }
    }
    // Next row: true while there is one.
    bool next() { return m_stmt && sqlite3_step(m_stmt) == SQLITE_ROW; }
    // Runs a statement that returns no rows.
    bool run()
    {
        if (!m_stmt)
            return false;
        // One step carries an INSERT, UPDATE or DELETE through to its end. Success does not mean
        // that a row was changed: an UPDATE that matches nothing succeeds too, so callers that
        // care also ask changes().
        const int rc = sqlite3_step(m_stmt);
        return rc == SQLITE_DONE || rc == SQLITE_ROW;
    }
    qint64 integer(int column) const { return sqlite3_column_int64(m_stmt, column); }
    QString text(int column) const
    {
        // The text is fetched before its length, so that the length is that of the UTF-8 form. SQL
        // NULL gives a null QString, which callers use to recognise an unset column.
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
        return p ? QString::fromUtf8(p, sqlite3_column_bytes(m_stmt, column)) : QString();
    }
    QByteArray blob(int column) const
    {
        const auto* p = static_cast<const char*>(sqlite3_column_blob(m_stmt, column));
        return p ? QByteArray(p, sqlite3_column_bytes(m_stmt, column)) : QByteArray();
    }
    // Counts for the last change on the connection, not for this statement. Ask it right after a
    // run() that succeeded and with the write lock still held, or the number may belong to another
    // change.
    int changes() const { return sqlite3_changes(m_db); }

private:
    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_stmt = nullptr;
};

// memberFrom reads these columns by position, so a change here needs the same change there. The
// password salt and digest are left out, which keeps them out of MemberRecord.
const char* const kMemberColumns = "id, name, email, balance, wallet, period, assistant_number, assistant_text, "
                                   "assistant_sub, assigned, edition, staff, developer, agent_code";

MemberRecord memberFrom(const Statement& s)
{
    MemberRecord m;
    m.index = s.integer(0);
    m.name = s.text(1);
    m.email = s.text(2);
    m.balance = s.integer(3);
    m.wallet = s.text(4);
    m.period = s.text(5);
    m.assistantNumber = s.text(6);
    m.assistantText = s.text(7);
    m.assistantSub = int(s.integer(8));
    m.assignedTests = int(s.integer(9));
    m.edition = s.text(10);
    m.staff = s.integer(11) != 0;
    m.developer = s.integer(12) != 0;
    m.agentCode = s.text(13);
    return m;
}

// The order that resultFrom counts on. record_digest is left out, as it only serves to compare
// records inside the database.
const char* const kResultColumns = "id, member, test, order_oi, record, answers, times, theta, score, received";

ResultRow resultFrom(const Statement& s)
{
    ResultRow r;
    r.id = s.integer(0);
    r.member = s.integer(1);
    r.testId = int(s.integer(2));
    r.order = s.integer(3);
    r.record = s.text(4);
    r.answers = s.text(5);
    r.times = s.text(6);
    r.theta = s.text(7);
    r.score = s.text(8);
    r.received = s.text(9);
    return r;
}

// Expects oi, agent, client_ref, client_name, test, options, status and result in this order.
// orders() and order() each spell out that list, so the three change together.
OrderRow orderFrom(const Statement& s)
{
    OrderRow o;
    o.oi = s.integer(0);
    o.agent = s.integer(1);
    o.clientRef = s.integer(2);
    o.clientName = s.text(3);
    o.testId = int(s.integer(4));
    o.options = s.text(5);
    o.status = int(s.integer(6));
    o.result = s.integer(7);
    return o;
}

} // namespace

// The connections and locks behind the store. The writing connection and the map of reading
// connections have a lock each, so a thread that looks up its reader does not wait for a long
// write.
struct Store::Private {
    // The one connection that writes, and the lock that makes its transactions whole.
    std::recursive_mutex mutex;
    // Atomic because Reader looks at it without the lock. A thread's own id is put here and taken
    // away by that thread alone, so comparing it with one's own id gives a right answer even while
    // other threads write.
    std::atomic<std::thread::id> writer{}; // the thread that holds `mutex` as a writer
    // Counts the nested Writers of one thread and is changed only under `mutex`. addMember called
    // from the work of inTransaction makes it 2; `writer` is cleared when it is back at 0.
    int writerDepth = 0;
    sqlite3* db = nullptr;
    // Whether the file was missing when open() began. isNew() falls back on it while no database
    // is open.
    bool created = false;

    // Reads run without the lock, each thread on a connection of its own: in WAL mode they see
    // the last committed state while a write goes on. Opened on first use, closed with the store.
    QByteArray file;
    // Set once open() has found the database in WAL mode. While it is false, reads share the
    // writing connection and its lock.
    bool separateReads = false;
    std::mutex readersMutex;
    // An entry stays until the store is closed or reopened, even after its thread has ended. A
    // later thread that is given the same id takes the connection over, and the ended one no
    // longer uses it.
    std::unordered_map<std::thread::id, sqlite3*> readers;

    // Returns null when no connection can be opened, and Reader then falls back on the writing
    // one. An entry is made only on success, so the thread's next read tries again.
    sqlite3* readerOfThisThread()
    {
        const std::thread::id me = std::this_thread::get_id();
        std::lock_guard lock(readersMutex);
        const auto found = readers.find(me);
        if (found != readers.end())
            return found->second;
        sqlite3* reader = nullptr;
        // There is no SQLITE_OPEN_CREATE, since the writing connection has already made the file.
        // NOMUTEX turns off SQLite's own locking of the connection, so it must stay with one
        // thread at a time. query_only makes a write through a reader fail. A failed open can
        // still leave a handle, which is why it is closed below.
        if (sqlite3_open_v2(file.constData(), &reader, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK ||
            sqlite3_exec(reader, "PRAGMA query_only=1", nullptr, nullptr, nullptr) != SQLITE_OK) {
            sqlite3_close(reader);
            return nullptr;
        }
        sqlite3_busy_timeout(reader, 5000);
        readers.emplace(me, reader);
        return reader;
    }
    // Closes the connections of other threads too, so no read may be running on them. SQLite
    // refuses to close a connection that still has a statement open.
    void closeReaders()
    {
        std::lock_guard lock(readersMutex);
        for (const auto& [thread, reader] : readers)
            sqlite3_close(reader);
        readers.clear();
    }

    bool exec(const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

    // A transaction that rolls back unless committed.
    class Transaction {
    public:
        // BEGIN IMMEDIATE takes the database's write lock at the start, so no other connection can
        // change what the transaction has read before it writes. Create it after a Writer in the
        // same scope: a rollback then runs before the lock is released. SQLite does not nest
        // BEGIN, so one Transaction at a time may be open.
        explicit Transaction(Private& p) : m_p(p) { m_p.exec("BEGIN IMMEDIATE"); }
        ~Transaction()
        {
            if (!m_done)
                m_p.exec("ROLLBACK");
        }
        bool commit()
        {
            m_done = true;
            return m_p.exec("COMMIT");
        }

    private:
        Private& m_p;
        bool m_done = false;
    };

    // Reads on the writing connection, so it sees the earlier changes of the running transaction;
    // the caller holds a Writer. No value means that there is no such member, which differs from a
    // balance of 0.
    std::optional<qint64> balance(qint64 member)
    {
        Statement s(db, "SELECT balance FROM members WHERE id = ?", {member});
        if (!s.next())
            return std::nullopt;
        return s.integer(0);
    }
    // Writes a line of the history without touching the balance. Callers pair it with
    // changeBalance in one transaction, so that money does not move without its line.
    void addMove(qint64 member, qint64 amount, const QString& kind, const QString& note, const QString& at)
    {
        Statement(db, "INSERT INTO moves (member, amount, kind, note, at) VALUES (?, ?, ?, ?, ?)",
                  {member, amount, kind, note, at})
            .run();
    }
    // Adds `by`, which is negative for a payment. It sets no lower limit: payForTest, payPrintFee
    // and transfer compare the balance before they call it. False means that the member does not
    // exist or the update failed.
    bool changeBalance(qint64 member, qint64 by)
    {
        Statement s(db, "UPDATE members SET balance = balance + ? WHERE id = ?", {by, member});
        return s.run() && s.changes() == 1;
    }
    // The name is stored in lower case and lookups lower theirs too, so "Lily" and "lily" are one
    // member and the UNIQUE name makes the second insert fail. An empty edition is filled in here
    // because a column's default applies only when the statement does not name the column.
    bool insertMember(const MemberRecord& m, const QByteArray& salt, const QByteArray& passwordDigest)
    {
        Statement s(db,
                    "INSERT INTO members (id, name, pw_salt, pw_digest, email, balance, wallet, period, assistant_number, "
                    "assistant_text, assistant_sub, assigned, edition, staff, developer, agent_code) "
                    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                    {m.index, m.name.toLower(), salt, passwordDigest, m.email, m.balance, m.wallet, m.period,
                     m.assistantNumber, m.assistantText, qint64(m.assistantSub), qint64(m.assignedTests),
                     m.edition.isEmpty() ? QStringLiteral("member") : m.edition, qint64(m.staff), qint64(m.developer),
                     m.agentCode});
        return s.run();
    }

    // Holds the write lock; a thread that holds it reads on the writing connection too, so that
    // it sees its own transaction.
    class Writer {
    public:
        explicit Writer(Private& p) : m_p(p)
        {
            m_p.mutex.lock();
            if (m_p.writerDepth++ == 0)
                m_p.writer = std::this_thread::get_id();
        }
        // The thread is forgotten before the lock is released. The other way round, it could wipe
        // out the entry of the next thread to get the lock.
        ~Writer()
        {
            if (--m_p.writerDepth == 0)
                m_p.writer = std::thread::id();
            m_p.mutex.unlock();
        }
        Writer(const Writer&) = delete;
        Writer& operator=(const Writer&) = delete;

    private:
        Private& m_p;
    };

    // The connection a read runs on: the thread's own, or the writing one (under its lock) inside
    // a write of this thread or when reads cannot run apart.
    class Reader {
    public:
        // Declare a Reader before the Statement that uses it: the statement is then finalised
        // first, while the lock, if one was taken, is still held.
        explicit Reader(Private& p)
        {
            // Inside its own write a thread must not take its separate connection, which would
            // show the state before the transaction. The writing connection is also used when the
            // database is not in WAL mode or the thread's own connection could not be opened.
            if (p.separateReads && p.writer.load() != std::this_thread::get_id())
                m_db = p.readerOfThisThread();
            if (!m_db) {
                m_lock = std::unique_lock(p.mutex);
                m_db = p.db;
            }
        }
        sqlite3* db() const { return m_db; }

    private:
        std::unique_lock<std::recursive_mutex> m_lock;
        sqlite3* m_db = nullptr;
    };
};

Store::Store() : d(std::make_unique<Private>()) {}

// Takes no write lock, so no other thread may still be using the store when it is destroyed.
Store::~Store()
{
    d->closeReaders();
    if (d->db)
        sqlite3_close(d->db);
}

// Can be called again, for another file: the old connections are closed first, so no other thread
// may be in the middle of a read. `error` may be null.
bool Store::open(const QString& file, QString* error)
{
    Private::Writer lock(*d);
    d->separateReads = false;
    d->closeReaders();
    if (d->db) {
        sqlite3_close(d->db);
        d->db = nullptr;
    }
    // Must be asked before the open below, which creates a missing file.
    d->created = !QFileInfo::exists(file);
    if (sqlite3_open_v2(file.toUtf8().constData(), &d->db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK) {
        // SQLite usually gives a handle even when opening fails. The message is read from it
        // before it is closed.
        if (error)
            *error = QString::fromUtf8(d->db ? sqlite3_errmsg(d->db) : "cannot open");
        sqlite3_close(d->db);
        d->db = nullptr;
        return false;
    }
    // A statement that meets another connection's lock waits up to five seconds instead of failing
    // at once.
    sqlite3_busy_timeout(d->db, 5000);
    // The service's data is sample data: a crash may lose the last moves, never the file.
    if (!d->exec("PRAGMA journal_mode=WAL") || !d->exec("PRAGMA synchronous=NORMAL") || !d->exec(kSchema)) {
        if (error)
            *error = QString::fromUtf8(sqlite3_errmsg(d->db));
        return false;
    }
    d->file = file.toUtf8();
    // SQLite can decline the switch to WAL without an error, so the mode is asked back. A database
    // in memory, for example, answers "memory", and a second connection would open another, empty
    // one; reads then stay on the writing connection.
    Statement mode(d->db, "PRAGMA journal_mode");
    d->separateReads = mode.next() && mode.text(0).compare(QLatin1String("wal"), Qt::CaseInsensitive) == 0;
    return true;
}

bool Store::isNew() const
{
    // Decided by content: a first start killed while seeding leaves a database with no member,
    // which is seeded at the next start.
    Private::Writer lock(*d);
    if (!d->db)
        return d->created;
    Statement s(d->db, "SELECT EXISTS (SELECT 1 FROM members)");
    // A query that fails answers false, so an error is not taken for an empty database.
    return s.next() && s.integer(0) == 0;
}

// Commits when `work` returns true and rolls back when it returns false or throws. `work` can call
// write methods without a transaction of their own, such as addMember, addCard or addDone. It must
// not call one that opens a Transaction, such as createMember or credit: the inner COMMIT would
// end the outer transaction early, and what follows could no longer be rolled back.
bool Store::inTransaction(const std::function<bool()>& work)
{
    Private::Writer lock(*d);
    Private::Transaction t(*d);
    return work() && t.commit();
}

// The caller chooses the number in m.index. False when the number or the name is already taken.
bool Store::addMember(const MemberRecord& m, const QString& password)
{
    // Digests are derived outside the lock: they take long on purpose.
    const QByteArray salt = newSalt();
    const QByteArray passwordDigest = digest(password, salt);
    Private::Writer lock(*d);
    return d->insertMember(m, salt, passwordDigest);
}

// Returns the new member's number, or 0 when the name is taken or a write fails.
qint64 Store::createMember(const QString& name, const QString& password, const QString& email)
{
    const QByteArray salt = newSalt();
    const QByteArray passwordDigest = digest(password, salt);
    Private::Writer lock(*d);
    Private::Transaction t(*d);
    // Looked up under the write lock and inside the transaction, so two requests for the same name
    // cannot both find it free.
    if (memberByName(name))
        return 0;
    // One above the highest number in use: the first member of an empty table gets 10001 and the
    // wallet WA10001, and after 10057 comes 10058.
    Statement top(d->db, "SELECT COALESCE(MAX(id), 10000) FROM members");
    const qint64 index = top.next() ? top.integer(0) + 1 : 10001;
    MemberRecord m;
    m.index = index;
    m.name = name.toLower();
    m.email = email;
    m.wallet = QStringLiteral("WA%1").arg(index);
    if (!d->insertMember(m, salt, passwordDigest))
        return 0;
    return t.commit() ? index : 0;
}

// A card added as used gets 0 in used_by, which belongs to no real top-up but is not NULL, so
// useCard refuses it. An unused card gets NULL in both columns. False when the serial exists
// already.
bool Store::addCard(const QString& serial, const QString& password, qint64 value, bool used)
{
    const QByteArray salt = newSalt();
    const QByteArray passwordDigest = digest(password, salt);
    Private::Writer lock(*d);
    Statement s(d->db, "INSERT INTO cards (serial, pw_salt, pw_digest, value, used_by, used_at) VALUES (?, ?, ?, ?, ?, ?)",
                {serial, salt, passwordDigest, value, used ? Value(qint64(0)) : Value(),
                 used ? Value(QStringLiteral("seeded")) : Value()});
    return s.run();
}

// Replaces the whole row for this member and test. The note's text is not among the columns, so it
// goes back to empty.
bool Store::addDone(qint64 member, const DoneRow& row)
{
    Private::Writer lock(*d);
    Statement s(d->db,
                "INSERT OR REPLACE INTO done (member, test, date, paid, used, print_fee, note) VALUES (?, ?, ?, ?, ?, ?, ?)",
                {member, qint64(row.testId), row.date, row.paid, qint64(row.used), row.printFee, qint64(row.noteWritten)});
    return s.run();
}

// The caller gives the order's number, and a number that exists already makes this return false.
bool Store::addOrder(const OrderRow& o)
{
    Private::Writer lock(*d);
    Statement s(d->db,
                "INSERT INTO orders (oi, agent, client_ref, client_name, test, options, status, result) "
                "VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
                {o.oi, o.agent, o.clientRef, o.clientName, qint64(o.testId), o.options, qint64(o.status), o.result});
    return s.run();
}

std::optional<MemberRecord> Store::memberByName(const QString& name) const
{
    const Private::Reader reader(*d);
    Statement s(reader.db(), (QByteArray("SELECT ") + kMemberColumns + " FROM members WHERE name = ?").constData(),
                {name.toLower()});
    if (!s.next())
        return std::nullopt;
    return memberFrom(s);
}

// Runs on the writing connection under its lock, so unlike the other two lookups it waits for a
// write in progress. The lock is recursive, so it also works inside a write of the same thread.
std::optional<MemberRecord> Store::memberByEmail(const QString& email) const
{
    std::lock_guard lock(d->mutex);
    Statement s(d->db, (QByteArray("SELECT ") + kMemberColumns + " FROM members WHERE lower(email) = ?").constData(),
                {email.toLower()});
    if (!s.next())
        return std::nullopt;
    return memberFrom(s);
}

std::optional<MemberRecord> Store::memberByIndex(qint64 index) const
{
    const Private::Reader reader(*d);
    Statement s(reader.db(), (QByteArray("SELECT ") + kMemberColumns + " FROM members WHERE id = ?").constData(), {index});
    if (!s.next())
        return std::nullopt;
    return memberFrom(s);
}

bool Store::checkPassword(qint64 member, const QString& password) const
{
    // Salt and digest are copied out and the reader is released before the slow digest runs. Where
    // reads share the writing connection, writers would otherwise wait for the whole derivation.
    // An unknown member gives false, just as a wrong password does.
    QByteArray salt, stored;
    {
        const Private::Reader reader(*d);
        Statement s(reader.db(), "SELECT pw_salt, pw_digest FROM members WHERE id = ?", {member});
        if (!s.next())
            return false;
        salt = s.blob(0);
        stored = s.blob(1);
    }
    return digest(password, salt) == stored;
}

// Salt and digest change in one statement, so no reader can pair the old salt with the new digest.
// The old password is not asked for here; a caller that wants it confirmed uses checkPassword
// first.
bool Store::setPassword(qint64 member, const QString& password)
{
    const QByteArray salt = newSalt();
    const QByteArray passwordDigest = digest(password, salt);
    Private::Writer lock(*d);
    Statement s(d->db, "UPDATE members SET pw_salt = ?, pw_digest = ? WHERE id = ?", {salt, passwordDigest, member});
    return s.run() && s.changes() == 1;
}

// False for an unknown member. Setting the same address again still counts as one changed row and
// returns true.
bool Store::setEmail(qint64 member, const QString& email)
{
    Private::Writer lock(*d);
    Statement s(d->db, "UPDATE members SET email = ? WHERE id = ?", {email, member});
    return s.run() && s.changes() == 1;
}

// Counts the failures at or after sinceSecs, so one at exactly that second is included. They are
// kept by lower-case name, whether or not a member has that name.
int Store::loginFailures(const QString& name, qint64 sinceSecs) const
{
    const Private::Reader reader(*d);
    Statement s(reader.db(), "SELECT COUNT(*) FROM login_failures WHERE name = ? AND at >= ?", {name.toLower(), sinceSecs});
    return s.next() ? int(s.integer(0)) : 0;
}

void Store::recordLoginFailure(const QString& name, qint64 atSecs)
{
    Private::Writer lock(*d);
    Statement(d->db, "INSERT INTO login_failures (name, at) VALUES (?, ?)", {name.toLower(), atSecs}).run();
}

void Store::clearLoginFailures(const QString& name)
{
    Private::Writer lock(*d);
    Statement(d->db, "DELETE FROM login_failures WHERE name = ?", {name.toLower()}).run();
}

// Takes the price, writes the move and resets the done row as one unit. A balance equal to the
// price is enough. With a balance of 50 and a price of 30, the member keeps 20, a move of -30 is
// written and the row has paid 30 and used 0. A failed commit is reported as NoMember.
Store::Payment Store::payForTest(qint64 member, int testId, qint64 price, const QString& date, const QString& at)
{
    Private::Writer lock(*d);
    Private::Transaction t(*d);
    const std::optional<qint64> balance = d->balance(member);
    if (!balance)
        return Payment::NoMember;
    const std::optional<DoneRow> row = doneRow(member, testId);
    // A payment that has not been used yet blocks a second one. Once storeResult has set used to
    // 1, the test can be bought again.
    if (row && row->paid > 0 && row->used != 1)
        return Payment::AlreadyPaid;
    if (*balance < price)
        return Payment::NoBalance;
    d->changeBalance(member, -price);
    d->addMove(member, -price, QStringLiteral("pay"), QString::number(testId), at);
    // A new payment starts the test afresh: not used, no print fee, no note.
    Statement(d->db,
              "INSERT OR REPLACE INTO done (member, test, date, paid, used, print_fee, note) VALUES (?, ?, ?, ?, 0, 0, 0)",
              {member, qint64(testId), date, price})
        .run();
    return t.commit() ? Payment::Paid : Payment::NoMember;
}

// Needs a done row and takes the fee once for it. payForTest sets print_fee back to 0, so the fee
// is due again after a new payment for the test.
Store::Payment Store::payPrintFee(qint64 member, int testId, qint64 fee, const QString& at)
{
    Private::Writer lock(*d);
    Private::Transaction t(*d);
    const std::optional<qint64> balance = d->balance(member);
    const std::optional<DoneRow> row = doneRow(member, testId);
    if (!balance || !row)
        return Payment::NoMember;
    if (row->printFee > 0)
        return Payment::AlreadyPaid;
    if (*balance < fee)
        return Payment::NoBalance;
    d->changeBalance(member, -fee);
    d->addMove(member, -fee, QStringLiteral("print"), QString::number(testId), at);
    // Updated rather than replaced, so that the row keeps its date, payment and note.
    Statement(d->db, "UPDATE done SET print_fee = ? WHERE member = ? AND test = ?", {fee, member, qint64(testId)}).run();
    return t.commit() ? Payment::Paid : Payment::NoMember;
}

// The slow digest is derived between two short reads. The first fetches the salt; the second reads
// the card again under the write lock, because it may have been used in the meantime. The password
// is compared before the use is looked at, so a caller with a wrong password does not learn
// whether the card is spent.
Store::CardUse Store::useCard(qint64 member, const QString& serial, const QString& password, const QString& at, qint64* value)
{
    QByteArray tried;
    {
        const Private::Reader reader(*d);
        Statement s(reader.db(), "SELECT pw_salt FROM cards WHERE serial = ?", {serial});
        if (!s.next())
            return CardUse::NoCard;
        tried = s.blob(0);
    }
    tried = digest(password, tried);
    Private::Writer lock(*d);
    Private::Transaction t(*d);
    Statement s(d->db, "SELECT pw_salt, pw_digest, value, used_by FROM cards WHERE serial = ?", {serial});
    if (!s.next())
        return CardUse::NoCard;
    if (tried != s.blob(1))
        return CardUse::WrongPassword;
    // NULL reads as empty text and means unused. A card added as used holds 0, which reads as "0"
    // and is refused, so the test must not be made on the number.
    if (!s.text(3).isEmpty())
        return CardUse::AlreadyUsed;
    const qint64 amount = s.integer(2);
    // The statement repeats the condition and must change exactly one row. If the member does not
    // exist, changeBalance fails, and leaving here rolls the update back, so the card stays
    // unused.
    Statement use(d->db, "UPDATE cards SET used_by = ?, used_at = ? WHERE serial = ? AND used_by IS NULL", {member, at, serial});
    if (!use.run() || use.changes() != 1 || !d->changeBalance(member, amount))
        return CardUse::AlreadyUsed;
    d->addMove(member, amount, QStringLiteral("card"), serial, at);
    if (!t.commit())
        return CardUse::AlreadyUsed;
    // Filled in only after the commit, so a refused card leaves the caller's variable as it was.
    if (value)
        *value = amount;
    return CardUse::ToppedUp;
}

// Moves money between two members in one transaction. The lookups inside run on the writing
// connection because this thread holds the Writer, so they belong to the same state as the
// updates.
Store::Transfer Store::transfer(qint64 from, const QString& toName, qint64 amount, qint64 floor, const QString& at)
{
    Private::Writer lock(*d);
    Private::Transaction t(*d);
    const std::optional<MemberRecord> to = memberByName(toName);
    if (!to)
        return Transfer::NoRecipient;
    if (to->index == from)
        return Transfer::SameMember;
    const std::optional<qint64> balance = d->balance(from);
    // `floor` is what must remain with the payer: with a balance of 100 and a floor of 20, a
    // transfer of 80 passes and one of 81 does not. Amounts of 0 or less are refused, since a
    // negative one would draw money from the recipient.
    if (!balance || amount <= 0 || *balance - amount < floor)
        return Transfer::NoBalance;
    d->changeBalance(from, -amount);
    d->changeBalance(to->index, amount);
    const std::optional<MemberRecord> payer = memberByIndex(from);
    // Each side gets a move that names the other, with opposite signs: a transfer of 80 writes -80
    // for the payer and 80 for the recipient.
    d->addMove(from, -amount, QStringLiteral("transfer"), to->name, at);
    d->addMove(to->index, amount, QStringLiteral("transfer"), payer ? payer->name : QString(), at);
    return t.commit() ? Transfer::Done : Transfer::NoBalance;
}

// Takes the amount as it is, so the caller checks its range first. For an unknown member nothing
// is written, neither balance nor move, and there is no return value to tell so.
void Store::credit(qint64 member, qint64 amount, const QString& kind, const QString& note, const QString& at)
{
    Private::Writer lock(*d);
    Private::Transaction t(*d);
    if (d->changeBalance(member, amount)) {
        d->addMove(member, amount, kind, note, at);
        t.commit();
    }
}

QList<MoveRow> Store::moves(qint64 member) const
{
    const Private::Reader reader(*d);
    QList<MoveRow> out;
    Statement s(reader.db(), "SELECT amount, kind, note, at FROM moves WHERE member = ? ORDER BY id", {member});
    while (s.next())
        out.append({s.integer(0), s.text(1), s.text(2), s.text(3)});
    return out;
}

QList<DoneRow> Store::doneRows(qint64 member) const
{
    const Private::Reader reader(*d);
    QList<DoneRow> out;
    Statement s(reader.db(), "SELECT test, date, paid, used, print_fee, note FROM done WHERE member = ? ORDER BY test", {member});
    while (s.next())
        out.append({int(s.integer(0)), s.text(1), s.integer(2), int(s.integer(3)), s.integer(4), int(s.integer(5))});
    return out;
}

// payForTest, payPrintFee and storeResult call it inside their transactions, where Reader hands it
// the writing connection. The columns go into DoneRow by position, as in doneRows.
std::optional<DoneRow> Store::doneRow(qint64 member, int testId) const
{
    const Private::Reader reader(*d);
    Statement s(reader.db(), "SELECT test, date, paid, used, print_fee, note FROM done WHERE member = ? AND test = ?",
                {member, qint64(testId)});
    if (!s.next())
        return std::nullopt;
    return DoneRow{int(s.integer(0)), s.text(1), s.integer(2), int(s.integer(3)), s.integer(4), int(s.integer(5))};
}

bool Store::deleteDone(qint64 member, int testId)
{
    Private::Writer lock(*d);
    Private::Transaction t(*d);
    // Only a used test has a result to delete; a payment not yet used stays.
    Statement s(d->db, "DELETE FROM done WHERE member = ? AND test = ? AND used = 1", {member, qint64(testId)});
    if (!s.run() || s.changes() == 0)
        return false;
    // A deleted result's record never comes back: a client that kept it and sends it again
    // after the next payment must not use that payment up with it.
    Statement(d->db,
              "INSERT OR IGNORE INTO withdrawn_records (member, test, record_digest) "
              "SELECT member, test, record_digest FROM results WHERE member = ? AND test = ? AND order_oi = 0",
              {member, qint64(testId)})
        .run();
    // Must come after the copy into withdrawn_records, which reads the digests from these rows.
    // Results that belong to an order have order_oi above 0 and stay.
    Statement(d->db, "DELETE FROM results WHERE member = ? AND test = ? AND order_oi = 0", {member, qint64(testId)}).run();
    return t.commit();
}

// Works on an existing done row and returns false without one. A later note overwrites the earlier
// text.
bool Store::markNote(qint64 member, int testId, const QString& text, const QString& at)
{
    Q_UNUSED(at);
    Private::Writer lock(*d);
    Statement s(d->db, "UPDATE done SET note = 1, note_text = ? WHERE member = ? AND test = ?", {text, member, qint64(testId)});
    return s.run() && s.changes() == 1;
}

// Stores a record at most once and settles it: against an agent's order when r.order is above 0,
// otherwise against the member's done row. Checks and writes share one transaction, so two copies
// sent together cannot both be stored. With a charged test that has paid 30 and used 0, the first
// record is stored and used becomes 1; the same record again is a Duplicate with the first id; a
// different record is NotPaid.
Store::StoreOutcome Store::storeResult(const ResultRow& r, bool charged, bool developer, const QString& date)
{
    Private::Writer lock(*d);
    Private::Transaction t(*d);
    // The digest stands for the whole text in comparisons and in the UNIQUE key, so a record that
    // differs in one character is a new one.
    const QString recordDigest =
        QString::fromLatin1(QCryptographicHash::hash(r.record.toUtf8(), QCryptographicHash::Sha256).toHex());
    {
        // Asked before the payment and order checks, which would refuse a repeat because the first
        // copy has used them up. A client that missed the answer can send again and get the same
        // id.
        Statement known(d->db, "SELECT id FROM results WHERE member = ? AND test = ? AND record_digest = ?",
                        {r.member, qint64(r.testId), recordDigest});
        if (known.next())
            return {Acceptance::Duplicate, known.integer(0)};
        Statement withdrawn(d->db, "SELECT 1 FROM withdrawn_records WHERE member = ? AND test = ? AND record_digest = ?",
                            {r.member, qint64(r.testId), recordDigest});
        if (withdrawn.next())
            return {Acceptance::Withdrawn, 0};
    }
    if (r.order > 0) {
        const std::optional<OrderRow> o = order(r.order);
        // The order must belong to this member as its agent, be for the same test and still have
        // status 0. Storing sets the status to 1 below, so an order takes one result.
        if (!o || o->agent != r.member || o->testId != r.testId || o->status != 0)
            return {Acceptance::BadOrder, 0};
    } else {
        // A charged test needs a payment not yet used. An uncharged one needs no row, but a used
        // row stops it unless `developer` is set.
        const std::optional<DoneRow> row = doneRow(r.member, r.testId);
        if (charged && (!row || row->paid <= 0 || row->used == 1))
            return {Acceptance::NotPaid, 0};
        if (!charged && row && row->used == 1 && !developer)
            return {Acceptance::AlreadyUsed, 0};
    }
    Statement insert(d->db,
                     "INSERT INTO results (member, test, order_oi, record, record_digest, answers, times, theta, score, "
                     "received) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                     {r.member, qint64(r.testId), r.order, r.record, recordDigest, r.answers, r.times, r.theta, r.score,
                      r.received});
    if (!insert.run())
        return {Acceptance::NotPaid, 0};
    // Read before the insert into done below, which could replace the connection's last row id.
    const qint64 id = sqlite3_last_insert_rowid(d->db);
    if (r.order > 0) {
        Statement(d->db, "UPDATE orders SET status = 1, result = ? WHERE oi = ?", {id, r.order}).run();
    } else {
        // Without a row, one is made with paid 0 and used 1. An existing row keeps its payment,
        // print fee and note; used and date are the two columns that change.
        Statement(d->db,
                  "INSERT INTO done (member, test, date, paid, used) VALUES (?, ?, ?, 0, 1) "
                  "ON CONFLICT (member, test) DO UPDATE SET used = 1, date = excluded.date",
                  {r.member, qint64(r.testId), date})
            .run();
    }
    if (!t.commit())
        return {Acceptance::NotPaid, 0};
    return {Acceptance::Stored, id};
}

// The highest id is the newest result. Results stored for an order are left out, so an agent's own
// result is not hidden by a later one for a client.
std::optional<ResultRow> Store::latestResult(qint64 member, int testId) const
{
    const Private::Reader reader(*d);
    Statement s(reader.db(),
                (QByteArray("SELECT ") + kResultColumns +
                 " FROM results WHERE member = ? AND test = ? AND order_oi = 0 ORDER BY id DESC LIMIT 1")
                    .constData(),
                {member, qint64(testId)});
    if (!s.next())
        return std::nullopt;
    return resultFrom(s);
}

// Finds results of orders as well as the member's own; whose it is stands in the row's `member`.
std::optional<ResultRow> Store::resultById(qint64 id) const
{
    const Private::Reader reader(*d);
    Statement s(reader.db(), (QByteArray("SELECT ") + kResultColumns + " FROM results WHERE id = ?").constData(), {id});
    if (!s.next())
        return std::nullopt;
    return resultFrom(s);
}

// Unlike latestResult, this also counts the results stored for orders.
int Store::resultCount(qint64 member, int testId) const
{
    const Private::Reader reader(*d);
    Statement s(reader.db(), "SELECT COUNT(*) FROM results WHERE member = ? AND test = ?", {member, qint64(testId)});
    return s.next() ? int(s.integer(0)) : 0;
}

// A piece sent again replaces the one with the same number, so a repeated request does not double
// the text.
void Store::putPiece(const QString& session, const QString& kind, int number, const QString& text)
{
    Private::Writer lock(*d);
    Statement(d->db, "INSERT OR REPLACE INTO pieces (session, kind, number, text) VALUES (?, ?, ?, ?)",
              {session, kind, qint64(number), text})
        .run();
}

// The map sorts by number, so the pieces come out in order whatever order they arrived in. A
// missing number is simply absent; a caller that needs a complete set checks the keys.
QMap<int, QString> Store::pieces(const QString& session, const QString& kind) const
{
    const Private::Reader reader(*d);
    QMap<int, QString> out;
    Statement s(reader.db(), "SELECT number, text FROM pieces WHERE session = ? AND kind = ?", {session, kind});
    while (s.next())
        out.insert(int(s.integer(0)), s.text(1));
    return out;
}

void Store::clearPieces(const QString& session, const QString& kind)
{
    Private::Writer lock(*d);
    Statement(d->db, "DELETE FROM pieces WHERE session = ? AND kind = ?", {session, kind}).run();
}

void Store::addLog(qint64 member, int testId, const QString& kind, const QString& text, const QString& at)
{
    Private::Writer lock(*d);
    Statement(d->db, "INSERT INTO logs (member, test, kind, text, at) VALUES (?, ?, ?, ?, ?)",
              {member, qint64(testId), kind, text, at})
        .run();
}

QList<LogRow> Store::logs(qint64 member) const
{
    const Private::Reader reader(*d);
    QList<LogRow> out;
    Statement s(reader.db(), "SELECT member, test, kind, text FROM logs WHERE member = ? ORDER BY id", {member});
    while (s.next())
        out.append({s.integer(0), int(s.integer(1)), s.text(2), s.text(3)});
    return out;
}

// The insert and the trimming run without a common transaction. Should the second fail, the report
// is still kept and the next call trims what was left.
void Store::addErrorReport(const ErrorReportRow& r)
{
    Private::Writer lock(*d);
    Statement(d->db,
              "INSERT INTO error_reports (page, func, number, description, details, name, version, at) "
              "VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
              {r.page, r.func, r.number, r.description, r.details, r.name, r.version, r.at})
        .run();
    // The newest reports are kept; a client that reports without end cannot fill the disk.
    Statement(d->db, "DELETE FROM error_reports WHERE id <= (SELECT MAX(id) FROM error_reports) - ?", {kErrorReportsKept}).run();
}

QList<ErrorReportRow> Store::errorReports() const
{
    const Private::Reader reader(*d);
    QList<ErrorReportRow> out;
    Statement s(reader.db(), "SELECT page, func, number, description, details, name, version, at FROM error_reports ORDER BY id");
    while (s.next())
        out.append({s.text(0), s.text(1), s.text(2), s.text(3), s.text(4), s.text(5), s.text(6), s.text(7)});
    return out;
}

QList<OrderRow> Store::orders(qint64 agent) const
{
    const Private::Reader reader(*d);
    QList<OrderRow> out;
    Statement s(reader.db(),
                "SELECT oi, agent, client_ref, client_name, test, options, status, result FROM orders WHERE agent = ? "
                "ORDER BY oi",
                {agent});
    while (s.next())
        out.append(orderFrom(s));
    return out;
}

// storeResult calls it inside its transaction and so sees the order's status on the writing
// connection. The oi is the primary key, so there is one row at most.
std::optional<OrderRow> Store::order(qint64 oi) const
{
    const Private::Reader reader(*d);
    Statement s(reader.db(), "SELECT oi, agent, client_ref, client_name, test, options, status, result FROM orders WHERE oi = ?",
                {oi});
    if (!s.next())
        return std::nullopt;
    return orderFrom(s);
}

// The first call for a name gives 1, the next 2. Raising and reading the number happen in one
// transaction, so two callers do not get the same one.
qint64 Store::nextCounter(const QString& name)
{
    Private::Writer lock(*d);
    Private::Transaction t(*d);
    Statement(d->db, "INSERT INTO counters (name, value) VALUES (?, 1) ON CONFLICT (name) DO UPDATE SET value = value + 1",
              {name})
        .run();
    Statement s(d->db, "SELECT value FROM counters WHERE name = ?", {name});
    const qint64 v = s.next() ? s.integer(0) : 1;
    t.commit();
    return v;
}

// A new order starts unused, since months and used_at take their column defaults, 0 and NULL.
// False when the number exists already.
bool Store::addCardOrder(const CardOrderRow& order)
{
    Private::Writer lock(*d);
    Statement s(d->db, "INSERT INTO card_orders (number, member, amount, balance) VALUES (?, ?, ?, ?)",
                {order.number, order.member, order.amount, order.balance});
    return s.run();
}

std::optional<CardOrderRow> Store::cardOrder(const QString& number) const
{
    const Private::Reader reader(*d);
    Statement s(reader.db(), "SELECT number, member, amount, balance, months, used_at FROM card_orders WHERE number = ?",
                {number});
    if (!s.next())
        return std::nullopt;
    CardOrderRow r;
    r.number = s.text(0);
    r.member = s.integer(1);
    r.amount = s.text(2);
    r.balance = s.text(3);
    r.months = int(s.integer(4));
    // Taken from used_at and not from months, because used_at is the column that useCardOrder
    // tests and sets.
    r.used = !s.text(5).isEmpty();
    return r;
}

// False for an unknown number as well as for a used one. `at` must not be empty: an empty text is
// not NULL, so the order would be spent here while cardOrder still reported it as unused.
bool Store::useCardOrder(const QString& number, int months, const QString& at)
{
    Private::Writer lock(*d);
    // One statement decides, so two requests for the same order cannot both credit it.
    Statement s(d->db, "UPDATE card_orders SET months = ?, used_at = ? WHERE number = ? AND used_at IS NULL",
                {qint64(months), at, number});
    return s.run() && s.changes() == 1;
}

// Adds up the used orders: with orders of 3 and 12 months used and a third one still open, the
// result is 15. SUM over no rows is NULL, which COALESCE turns into 0.
int Store::cardMonths(qint64 member) const
{
    const Private::Reader reader(*d);
    Statement s(reader.db(), "SELECT COALESCE(SUM(months), 0) FROM card_orders WHERE member = ? AND used_at IS NOT NULL",
                {member});
    return s.next() ? int(s.integer(0)) : 0;
}

// No value means that the name was never set for this member; an empty string means that it was
// set to empty.
std::optional<QString> Store::memberValue(qint64 member, const QString& name) const
{
    const Private::Reader reader(*d);
    Statement s(reader.db(), "SELECT value FROM member_values WHERE member = ? AND name = ?", {member, name});
    if (!s.next())
        return std::nullopt;
    return s.text(0);
}

// The reverse of memberValue. Several members may hold the same value under a name, and the one
// with the lowest number is returned, so repeated calls agree.
std::optional<qint64> Store::memberWithValue(const QString& name, const QString& value) const
{
    const Private::Reader reader(*d);
    Statement s(reader.db(), "SELECT member FROM member_values WHERE name = ? AND value = ? ORDER BY member LIMIT 1", {name, value});
    if (!s.next())
        return std::nullopt;
    return s.integer(0);
}

// One statement inserts or overwrites, so the caller need not know whether the name is set. It
// does not check that the member exists.
bool Store::setMemberValue(qint64 member, const QString& name, const QString& value)
{
    Private::Writer lock(*d);
    Statement s(d->db, "INSERT INTO member_values (member, name, value) VALUES (?, ?, ?) "
                       "ON CONFLICT (member, name) DO UPDATE SET value = excluded.value",
                {member, name, value});
    return s.run();
}

// The member's row goes first, because its change count tells whether the member existed; for an
// unknown one nothing else is touched.
bool Store::removeMember(qint64 member)
{
    Private::Writer lock(*d);
    Private::Transaction t(*d);
    Statement s(d->db, "DELETE FROM members WHERE id = ?", {member});
    if (!s.run() || s.changes() == 0)
        return false;
    // Deleted in the same transaction as the member, so other connections do not see these rows
    // left behind without their owner.
    for (const char* sql : {"DELETE FROM done WHERE member = ?", "DELETE FROM results WHERE member = ?",
                            "DELETE FROM moves WHERE member = ?", "DELETE FROM member_values WHERE member = ?"})
        Statement(d->db, sql, {member}).run();
    return t.commit();
}

} // namespace service
