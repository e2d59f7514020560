#include "ClientRoad.h"

#include "client/core/ClientState.h"
#include "client/core/LoginCalls.h"
#include "client/core/TestObject.h"
#include "client/core/TestTable.h"
#include "common/ErrorReport.h"
#include "common/Scrambler.h"
#include "platform/Inet.h"
#include "service/SampleData.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>
#include <memory>

namespace road {

namespace {

// A null data pointer means that the folder is chosen but not read yet.
struct LoadedData {
    QString dir;
    std::unique_ptr<service::SampleData> data;
};

LoadedData& loadedData()
{
    // One instance serves the whole process, so a folder chosen by one test stays in force for the
    // next until it is changed.
    static LoadedData loaded;
    return loaded;
}

// Loads on first use. The reference is good until useSampleData drops the data.
const service::SampleData& sampleData()
{
    LoadedData& loaded = loadedData();
    if (!loaded.data) {
        loaded.data = std::make_unique<service::SampleData>(loaded.dir);
        loaded.data->load();
    }
    return *loaded.data;
}

// Reads the built-in folder whatever useSampleData chose. A missing or unreadable file gives an
// empty object, which writeCatalogue takes as failure.
QJsonObject repositoryCatalogue()
{
    QFile file(service::SampleData::builtInFolder() + QStringLiteral("/catalogue/catalogue.json"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

} // namespace

bool login(const QString& baseUrl, const QString& name, const QString& password)
{
    const QString rev = qemm::revision();
    const QString record = qemm::loginRecord(name.toLower(), password);
    const QString page =
        qemm::state().AgentEdition ? QStringLiteral("/qem/adv/user_login.asp") : QStringLiteral("/qem/pri/qem_login2005.asp");
    platform::Inet inet;
    const QString a =
        inet.OpenURL(baseUrl + page + QStringLiteral("?code=") + common::CyptSimple(record) + QStringLiteral("&a=0&v=") + rev);
    const qsizetype hash = a.indexOf(QLatin1Char('#'));
    // A reply without # or with a blank in it counts as a refusal. The member's values stay
    // untouched until the last check has passed.
    if (hash < 0 || a.contains(QLatin1Char(' ')))
        return false;
    const QString tail = a.mid(hash + 1);
    // The stamp stands at both ends of the reply: AB12xxxx#AB1200000042 has a tail of 12
    // characters, so the stamp is AB12, the scrambled part is xxxx and the list number is 42.
    const QString stamp = tail.left(tail.size() - 8);
    const QString m = common::DeCyptSimple(a.mid(stamp.size(), hash - stamp.size()));
    const QStringList parts = m.split(QLatin1Char('#'));
    // Text that is no number converts to 0, so it is refused along with a zero or negative index.
    if (parts.size() < 4 || parts.at(0).toLongLong() <= 0)
        return false;
    qemm::MemberInfo& info = qemm::member();
    info.UserName = name.toLower();
    info.Password = password;
    info.UserIndex = parts.at(0);
    info.Balance = parts.at(1).toInt();
    info.WalletCode = parts.at(2);
    info.PeriodText = parts.at(3);
    // Taken from behind the last $ of the whole record, not from one of the # fields. Without a $
    // the text still holds # and converts to 0.
    info.AssignedTests = m.section(QLatin1Char('$'), -1).toInt();
    info.ListStamp = stamp;
    info.ListNumber = tail.right(8).toInt();
    return true;
}

void useSampleData(const QString& dataDir)
{
    LoadedData& loaded = loadedData();
    // Naming the same folder again keeps the loaded data, so a catalogue has to be written before
    // its folder is first read.
    if (loaded.dir != dataDir || !loaded.data) {
        loaded.dir = dataDir;
        loaded.data.reset();
    }
}

QJsonObject catalogueEntry(int testId)
{
    for (const QJsonValue& v : repositoryCatalogue().value(QStringLiteral("tests")).toArray())
        if (v.toObject().value(QStringLiteral("id")).toInt() == testId)
            return v.toObject();
    return {};
}

bool writeCatalogue(const QString& dataDir, const QList<QJsonObject>& extraTests)
{
    QJsonObject catalogue = repositoryCatalogue();
    QJsonArray tests = catalogue.value(QStringLiteral("tests")).toArray();
    if (tests.isEmpty())
        return false;
    for (const QJsonObject& t : extraTests)
        tests.append(t);
    catalogue.insert(QStringLiteral("tests"), tests);
    if (!QDir().mkpath(dataDir + QStringLiteral("/catalogue")))
        return false;
    // The catalogue appears under its name only on commit, so a failed write leaves an earlier one
    // intact.
    QSaveFile file(dataDir + QStringLiteral("/catalogue/catalogue.json"));
    if (!file.open(QIODevice::WriteOnly) || file.write(QJsonDocument(catalogue).toJson()) < 0 || !file.commit())
        return false;
    // This reads the catalogue just committed and makes the item files from it, so it has to come
    // last.
    service::SampleData data(dataDir);
    return data.load() && data.writeGenerated(dataDir);
}

int addTestRow(int testId, qint32 paidAmount)
{
    const service::SampleTest* t = sampleData().test(testId);
    // An unknown test changes neither table nor selection; 0 is no row number, as rows count from
    // 1.
    if (!t)
        return 0;
    qemm::TestRec rec;
    rec.TestId = t->id;
    rec.TestName = t->name;
    rec.ItemCount = t->itemCount;
    rec.Price = qint32(t->priceYuan());
    rec.Category = qint16(t->category);
    rec.Charged = t->charged;
    rec.PaidAmount = paidAmount;
    rec.TestVersion = t->testVersion;
    qemm::testTable().append(rec);
    const int row = qemm::testRowCount();
    qemm::selection().SelectedTest = row;
    qemm::selection().SelectedTestId = testId;
    return row;
}

void prepareRun(int row)
{
    const qemm::TestRec& rec = qemm::testTable()[row];
    const service::SampleTest* t = sampleData().test(rec.TestId);
    qemm::TestRunData& run = qemm::testRun();
    // Clears what an earlier run left before the new values go in.
    run = qemm::TestRunData();
    // Items count from 1 and element 0 stays unused: three items need four elements, and the first
    // key goes to index 1. Items without a key keep 0.
    run.Answers.fill(0, rec.ItemCount + 1);
    run.Times.fill(0, rec.ItemCount + 1);
    run.ItemKeys.fill(0, rec.ItemCount + 1);
    const QList<int> keys = sampleData().itemKeys(rec.TestId);
    for (int i = 1; i <= rec.ItemCount && i <= keys.size(); ++i)
        run.ItemKeys[i] = keys.at(i - 1);
    run.ScoringCode = t ? t->scoringCode : 2;
    run.TestInProgress = rec.TestId;
}

StandInTestLibrary::StandInTestLibrary(std::shared_ptr<StandInRun> run) : m_run(std::move(run))
{
    for (const char* name : {"AL", "BL", "CL", "DL", "EL", "FL", "GL", "HL", "IL", "JL", "KL", "LL", "ML", "NL", "OL", "PL",
                             "QL", "RL"}) {
        const QString member = QString::fromLatin1(name);
        addSetter(member, [this, member](const QVariant& v) {
            m_run->written << member;
            m_run->values.insert(member, v);
        });
    }
    // The flag is looked at on each read, not when the getter is made, so a test can let the
    // library fail in the middle of a run.
    const auto read = [this](const std::function<QVariant()>& value) {
        return [this, value]() -> QVariant {
            if (m_run->readsFail)
                common::raise(440, QStringLiteral("Automation error"));
            return value();
        };
    };
    addGetter(QStringLiteral("AG"), read([this] { return QVariant(m_run->state); }));
    addGetter(QStringLiteral("BG"), read([this] { return QVariant(m_run->shown); }));
    addGetter(QStringLiteral("CG"), read([this] { return QVariant(m_run->answers); }));
    addGetter(QStringLiteral("DG"), read([this] { return QVariant(m_run->times); }));
}

// The caller and the installed object share the record: changes to it show in the client's next
// read, and it outlives the object.
std::shared_ptr<StandInRun> installStandIn()
{
    auto run = std::make_shared<StandInRun>();
    qemm::testObject() = platform::ObjectRef::fromObject(std::make_unique<StandInTestLibrary>(run),
                                                         QStringLiteral("DLL_QEM.QEMTESTCLS"));
    return run;
}

QString answerString(const QList<int>& answers)
{
    QString s;
    // Option 3 becomes 03 and 12 stays 12; only the last two digits are kept, so 105 becomes 05.
    for (int a : answers)
        s += QStringLiteral("%1").arg(a % 100, 2, 10, QLatin1Char('0'));
    return s;
}

QString timeString(const QList<int>& times)
{
    QString s;
    // Times 12 and 5 give 12.5. with a dot after the last one too.
    for (int t : times)
        s += QString::number(t) + QLatin1Char('.');
    return s;
}

} // namespace road
