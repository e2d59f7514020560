#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace service {

// One member account of the service.
struct MemberRecord {
    qint64 index = 0;          // the member's index, the "UserIndex" of the client
    QString name;              // login name, lower case
    QString email;
    qint64 balance = 0;        // whole yuan
    QString wallet;            // the "WA" value sent back with payments
    QString period;            // membership period text
    QString assistantNumber;   // empty: no assistant account
    QString assistantText;
    int assistantSub = 0;
    int assignedTests = 0;     // non-zero: the account has assigned tests
    QString edition;           // "member", "agent" or "partner"
    bool staff = false;
    bool developer = false;
    QString agentCode;         // the service code of an agent account
};

// A member's row of the done list: a test paid for or used.
struct DoneRow {
    int testId = 0;
    QString date;   // "yy-mm-dd"
    qint64 paid = 0;
    int used = 0;
    qint64 printFee = 0;
    int noteWritten = 0;
};

// One accepted result record.
struct ResultRow {
    qint64 id = 0;
    qint64 member = 0;
    int testId = 0;
    qint64 order = 0;    // the agent's client record number; 0 for a member's own test
    QString record;      // the unscrambled record as it arrived
    QString answers;     // one answer per item, "," separated
    QString times;       // milliseconds per item, "," separated
    QString theta;
    QString score;       // "scale=value" pairs, ";" separated
    QString received;    // "yyyy-MM-dd hh:mm:ss"
};

// A test an agent has ordered for one of its clients.
struct OrderRow {
    qint64 oi = 0;
    qint64 agent = 0;
    qint64 clientRef = 0;
    QString clientName;
    int testId = 0;
    QString options;  // option letters of the test start
    int status = 0;   // 0 waiting, 1 done
    qint64 result = 0;
};

// A prepaid-card payment as the card provider confirmed it.
struct CardOrderRow {
    QString number;   // 16 characters, the first 9 the member's index
    qint64 member = 0;
    QString amount;   // "30.00"
    QString balance;  // what was left on the card
    int months = 0;   // credited when used; 0 while unused
    bool used = false;
};

struct MoveRow {
    qint64 amount = 0;  // positive: into the account
    QString kind;       // "pay", "print", "card", "transfer", "topup"
    QString note;
    QString at;
};

struct ErrorReportRow {
    QString page;   // the page that received it
    QString func;
    QString number;
    QString description;
    QString details;
    QString name;
    QString version;
    QString at;
};

struct LogRow {
    qint64 member = 0;
    int testId = 0;
    QString kind;   // "answer", "progress", "agent"
    QString text;
};

// The service's storage (members, cards, done lists, results, pending upload pieces, balance
// moves, logs) in one SQLite database. Every statement is prepared with bound values; every
// method is safe to call from the server's worker threads.
class Store {
public:
    Store();
    ~Store();
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    // Opens (and creates) the database file; false with a reason when it cannot be used.
    bool open(const QString& file, QString* error = nullptr);
    // True when the database holds no member yet (so it wants its sample content).
    bool isNew() const;

    // Runs the calls of `work` as one transaction, kept when it gives true.
    bool inTransaction(const std::function<bool()>& work);

    // Seeding and account creation. A member's name is kept in lower case; passwords only as
    // salted digests.
    bool addMember(const MemberRecord& member, const QString& password);
    bool addCard(const QString& serial, const QString& password, qint64 value, bool used);
    bool addDone(qint64 member, const DoneRow& row);
    bool addOrder(const OrderRow& order);
    // A new member with the next free index; 0 when the name is taken.
    qint64 createMember(const QString& name, const QString& password, const QString& email);

    std::optional<MemberRecord> memberByName(const QString& name) const;
    std::optional<MemberRecord> memberByIndex(qint64 index) const;
    // The member whose e-mail address this is, compared without regard to case.
    std::optional<MemberRecord> memberByEmail(const QString& email) const;
    bool checkPassword(qint64 member, const QString& password) const;
    bool setPassword(qint64 member, const QString& password);
    bool setEmail(qint64 member, const QString& email);

    // Failed logins per name: the count of failures since `sinceSecs` (seconds since the epoch).
    int loginFailures(const QString& name, qint64 sinceSecs) const;
    void recordLoginFailure(const QString& name, qint64 atSecs);
    void clearLoginFailures(const QString& name);

    enum class Payment { Paid, AlreadyPaid, NoBalance, NoMember };
    // Debits a test's price and marks it paid (and not used) on the done list.
    Payment payForTest(qint64 member, int testId, qint64 price, const QString& date, const QString& at);
    // Debits the print fee of a test the member has on the done list.
    Payment payPrintFee(qint64 member, int testId, qint64 fee, const QString& at);

    enum class CardUse { ToppedUp, NoCard, WrongPassword, AlreadyUsed };
    CardUse useCard(qint64 member, const QString& serial, const QString& password, const QString& at,
                    qint64* value = nullptr);

    enum class Transfer { Done, NoRecipient, SameMember, NoBalance };
    // Moves an amount to another member, leaving at least `floor` in the payer's account.
    Transfer transfer(qint64 from, const QString& toName, qint64 amount, qint64 floor, const QString& at);
    void credit(qint64 member, qint64 amount, const QString& kind, const QString& note, const QString& at);
    QList<MoveRow> moves(qint64 member) const;

    QList<DoneRow> doneRows(qint64 member) const;
    std::optional<DoneRow> doneRow(qint64 member, int testId) const;
    // Removes the member's done-list row of a used test and its results, whose records are
    // withdrawn for good; false when there was none (a test paid for and not yet used keeps its
    // payment).
    bool deleteDone(qint64 member, int testId);
    bool markNote(qint64 member, int testId, const QString& text, const QString& at);

    enum class Acceptance { Stored, Duplicate, NotPaid, AlreadyUsed, BadOrder, Withdrawn };
    struct StoreOutcome {
        Acceptance acceptance = Acceptance::NotPaid;
        qint64 id = 0;
    };
    // Accepts a result: a record that arrived before gives its first id again; the record of a
    // result the member deleted is refused for good (Withdrawn). A member's
    // charged test needs a payment not yet used; a free test may be used once, but by the
    // developer account; an agent's result needs a waiting order of that agent and test.
    StoreOutcome storeResult(const ResultRow& result, bool charged, bool developer, const QString& date);
    std::optional<ResultRow> latestResult(qint64 member, int testId) const;
    std::optional<ResultRow> resultById(qint64 id) const;
    int resultCount(qint64 member, int testId) const;

    // Upload pieces kept per session and kind until their commit.
    void putPiece(const QString& session, const QString& kind, int number, const QString& text);
    QMap<int, QString> pieces(const QString& session, const QString& kind) const;
    void clearPieces(const QString& session, const QString& kind);

    void addLog(qint64 member, int testId, const QString& kind, const QString& text, const QString& at);
    QList<LogRow> logs(qint64 member) const;
    void addErrorReport(const ErrorReportRow& report);
    QList<ErrorReportRow> errorReports() const;

    QList<OrderRow> orders(qint64 agent) const;
    std::optional<OrderRow> order(qint64 oi) const;

    // Values of a member that only some pages keep (a profile field, say), by name.
    std::optional<QString> memberValue(qint64 member, const QString& name) const;
    bool setMemberValue(qint64 member, const QString& name, const QString& value);
    // The first member holding that value under the name.
    std::optional<qint64> memberWithValue(const QString& name, const QString& value) const;
    // Ends an account for good: the member, its done list, results, balance moves and values.
    bool removeMember(qint64 member);

    // The next value of a named counter (1 for a new one).
    qint64 nextCounter(const QString& name);

    // Prepaid-card payments the card provider confirmed, by order number. Using an order credits
    // its months once: false when it is unknown or was used before.
    bool addCardOrder(const CardOrderRow& order);
    std::optional<CardOrderRow> cardOrder(const QString& number) const;
    bool useCardOrder(const QString& number, int months, const QString& at);
    // The VIP months the member's used card orders added.
    int cardMonths(qint64 member) const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace service
