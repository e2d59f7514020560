/*
 * Supplies a test service with its sample content: it reads tests, members and cards from JSON
 * into memory, copies members and cards into a store, and hands out catalogue text, item files,
 * picture packs and pages. load fills the lists that seeding, test lookup, catalogue text and
 * generation work from, so it has to run before them; item files, packs and pages are read from
 * disk at each request instead. Every read picks its subfolder through folder(), which prefers the
 * data folder over the built-in one. Generation goes the other way, drawing packs and composing
 * item files from the loaded tests, with picture ends taken from the pack and put into the item
 * texts.
 */
#include "service/SampleData.h"

#include "common/Scrambler.h"
#include "common/FigurePuzzlePack.h"
#include "tools/PicturePackBuilder.h"

#include <QDir>
#include <cmath>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#ifndef QEM_SAMPLE_DATA_DIR
// The build may define this path; folder() falls back to it for any subfolder the data folder
// lacks.
#define QEM_SAMPLE_DATA_DIR ""
#endif

namespace service {

namespace {

constexpr int kItemFileLineLength = 76;
constexpr int kRecordsPerPiece = 3;

// Writes to error only on failure and never clears it, so a caller must start with an empty string
// to use it as a success test. A file that fails to open or parse gives an empty document.
QJsonDocument readJson(const QString& path, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("cannot read %1").arg(path);
        return {};
    }
    QJsonParseError parseError;
    QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &parseError);
    if (parseError.error != QJsonParseError::NoError && error)
        *error = QStringLiteral("%1: %2").arg(path, parseError.errorString());
    return doc;
}

// Item numbers count from 1, as scoreResult reads them. "all" with itemCount 3 gives 1, 2, 3; a
// value that is neither "all" nor an array gives an empty list.
QList<int> itemList(const QJsonValue& value, int itemCount)
{
    QList<int> items;
    if (value.isString() && value.toString() == QLatin1String("all")) {
        for (int i = 1; i <= itemCount; ++i)
            items << i;
        return items;
    }
    for (const QJsonValue& v : value.toArray())
        items << v.toInt();
    return items;
}

// A missing file and an empty one look the same to the caller: both give no bytes.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// ---------------------------------------------------------------------------------------------
// ItemFile

std::optional<ItemFile> ItemFile::parse(const QString& text)
{
    QString joined = text;
    // Line breaks go first because compose() cuts lines by length alone, so a break can fall
    // inside a "###" or an enciphered piece.
    joined.remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
    const QStringList parts = joined.split(QStringLiteral("###"));
    if (parts.size() < 2)
        return std::nullopt;
    const QString header = common::DeCyptSimple(parts.first());
    const QStringList fields = header.split(QLatin1Char('@'));
    if (fields.size() < 9)
        return std::nullopt;
    ItemFile file;
    file.header = fields.mid(0, 8);
    // Only the ninth field may contain "@": a header that splits into 11 parts keeps 8 as they are
    // and joins the last 3 again.
    file.header << fields.mid(8).join(QLatin1Char('@'));
    // The text after the last "###" is not a closed item.
    for (qsizetype i = 1; i + 1 < parts.size(); ++i) {
        const QString item = common::DeCyptSimple(parts[i]);
        // The first dot ends the key, so "35.Pick 2.5" gives key 35 and text "Pick 2.5". Without a
        // dot the whole piece is read as the key, and a key that is not a number becomes 0.
        const qsizetype dot = item.indexOf(QLatin1Char('.'));
        Item it;
        it.key = item.left(dot < 0 ? item.size() : dot).toInt();
        it.text = dot < 0 ? QString() : item.mid(dot + 1);
        file.items.append(it);
    }
    return file;
}

QString ItemFile::compose() const
{
    // Each piece is enciphered by itself and closed with "###", the last one too, since parse()
    // drops whatever follows the final marker.
    QString text = common::CyptSimple(header.join(QLatin1Char('@'))) + QStringLiteral("###");
    for (const Item& item : items)
        text += common::CyptSimple(QString::number(item.key) + QLatin1Char('.') + item.text) + QStringLiteral("###");
    QString lines;
    // The last line may be shorter but ends in a line break as well: 160 characters give lines of
    // 76, 76 and 8.
    for (qsizetype i = 0; i < text.size(); i += kItemFileLineLength)
        lines += text.mid(i, kItemFileLineLength) + QStringLiteral("\r\n");
    return lines;
}

// ---------------------------------------------------------------------------------------------
// SampleTest

qint64 SampleTest::priceYuan() const
{
    const qsizetype dot = price.indexOf(QLatin1Char('.'));
    // The fraction is cut off, not rounded: "12.50" gives 12. Text that is not a number gives 0.
    return (dot < 0 ? price : price.left(dot)).toLongLong();
}

// ---------------------------------------------------------------------------------------------
// SampleData

SampleData::SampleData(const QString& dataDir) : m_dataDir(dataDir) {}

QString SampleData::builtInFolder() { return QString::fromUtf8(QEM_SAMPLE_DATA_DIR); }

QString SampleData::folder(const QString& sub) const
{
    // The choice is made for each subfolder, so a data folder that holds only "items" replaces the
    // item files and leaves the rest built in.
    if (!m_dataDir.isEmpty() && QDir(m_dataDir).exists(sub))
        return QDir(m_dataDir).filePath(sub);
    return QDir(builtInFolder()).filePath(sub);
}

// A catalogue problem ends the load at once, whereas a problem with members or cards leaves that
// list empty and lets the load go on to its end before it returns false. Problems are collected in
// a local string so that they are noticed even when error is null.
bool SampleData::load(QString* error)
{
    QString problem;
    const QJsonObject catalogue = readJson(folder(QStringLiteral("catalogue")) + QStringLiteral("/catalogue.json"), &problem).object();
    if (!problem.isEmpty()) {
        if (error)
            *error = problem;
        return false;
    }
    m_stamp = catalogue.value("stamp").toString();
    m_fileStamp = catalogue.contains(QLatin1String("fileStamp")) ? catalogue.value("fileStamp").toString() : m_stamp;
    // catalogue.json holds the stamps and the first rows; further files of the folder add rows,
    // in the order of their names.
    QJsonArray rows = catalogue.value("tests").toArray();
    const QDir catalogueDir(folder(QStringLiteral("catalogue")));
    for (const QString& more : catalogueDir.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name)) {
        if (more == QLatin1String("catalogue.json"))
            continue;
        const QJsonObject extra = readJson(catalogueDir.filePath(more), &problem).object();
        if (!problem.isEmpty()) {
            if (error)
                *error = problem;
            return false;
        }
        for (const QJsonValue& v : extra.value("tests").toArray())
            rows.append(v);
    }
    // Cleared only after every catalogue file was read, so a catalogue that fails to load leaves
    // the earlier tests in place.
    m_tests.clear();
    for (const QJsonValue& v : rows) {
        const QJsonObject o = v.toObject();
        SampleTest t;
        t.id = o.value("id").toInt();
        t.name = o.value("name").toString();
        t.price = o.value("price").toString();
        t.category = o.value("category").toInt(1);
        t.charged = o.value("charged").toInt();
        t.rating = o.value("rating").toInt();
        t.popularity = o.value("popularity").toInt();
        // These two defaults make a row without scoring details a questionnaire: allowedAnswers
        // sends codes below 2 down another path.
        t.scoringCode = o.value("scoringCode").toInt(2);
        t.scoring = o.value("scoring").toString(QStringLiteral("sum"));
        t.testVersion = o.value("testVersion").toString();
        t.title = o.value("title").toString();
        t.licensee = o.value("licensee").toString();
        t.instructions = o.value("instructions").toString();
        t.description = o.value("description").toString();
        t.pack = o.value("pack").toInt();
        for (const QJsonValue& a : o.value("answerValues").toArray())
            t.answerValues << a.toInt();
        for (const QJsonValue& item : o.value("items").toArray()) {
            const QJsonObject io = item.toObject();
            t.items.append({io.value("key").toInt(), io.value("text").toString()});
        }
        // Must be set before the scales are read, because itemList needs the count to expand
        // "all".
        t.itemCount = int(t.items.size());
        for (const QJsonValue& s : o.value("scales").toArray())
            t.scales.append({s.toObject().value("name").toString(), itemList(s.toObject().value("items"), t.itemCount),
                             s.toObject().value("about").toString()});
        m_tests.append(t);
    }

    const QJsonArray members = readJson(folder(QStringLiteral("members")) + QStringLiteral("/members.json"), &problem).array();
    m_members.clear();
    for (const QJsonValue& v : members) {
        const QJsonObject o = v.toObject();
        SampleMember m;
        m.record.index = o.value("index").toInteger();
        m.record.name = o.value("name").toString().toLower();
        m.password = o.value("password").toString();
        m.record.email = o.value("email").toString();
        m.record.balance = o.value("balance").toInteger();
        m.record.wallet = o.value("wallet").toString();
        m.record.period = o.value("period").toString();
        m.record.assistantNumber = o.value("assistantNumber").toString();
        m.record.assistantText = o.value("assistantText").toString();
        m.record.assistantSub = o.value("assistantSub").toInt();
        m.record.assignedTests = o.value("assignedTests").toInt();
        m.record.edition = o.value("edition").toString(QStringLiteral("member"));
        m.record.staff = o.value("staff").toBool();
        m.record.developer = o.value("developer").toBool();
        m.record.agentCode = o.value("agentCode").toString();
        for (const QJsonValue& dv : o.value("done").toArray()) {
            const QJsonObject d = dv.toObject();
            DoneRow row;
            row.testId = d.value("test").toInt();
            row.date = d.value("date").toString();
            row.paid = d.value("paid").toInteger();
            row.used = d.value("used").toInt();
            row.printFee = d.value("printFee").toInteger();
            row.noteWritten = d.value("note").toInt();
            m.done.append(row);
        }
        for (const QJsonValue& ov : o.value("orders").toArray()) {
            const QJsonObject oo = ov.toObject();
            OrderRow order;
            order.oi = oo.value("oi").toInteger();
            // The owner comes from the enclosing member, not from the order's own JSON.
            order.agent = m.record.index;
            order.clientRef = oo.value("clientRef").toInteger();
            order.clientName = oo.value("clientName").toString();
            order.testId = oo.value("test").toInt();
            order.options = oo.value("options").toString();
            m.orders.append(order);
        }
        m_members.append(m);
    }

    const QJsonArray cards = readJson(folder(QStringLiteral("members")) + QStringLiteral("/cards.json"), &problem).array();
    m_cards.clear();
    for (const QJsonValue& v : cards) {
        const QJsonObject o = v.toObject();
        m_cards.append({o.value("serial").toString(), o.value("password").toString(), o.value("value").toInteger(),
                        o.value("used").toBool()});
    }
    // Also empties the caller's string after a load without problems.
    if (error)
        *error = problem;
    return problem.isEmpty();
}

bool SampleData::seed(Store& store) const
{
    return store.inTransaction([&] {
        bool ok = true;
        for (const SampleMember& m : m_members) {
            // The store call stands left of && so that it runs even after an earlier failure; with
            // ok first, the remaining rows would be skipped. Each member is added before the rows
            // that carry its index.
            ok = store.addMember(m.record, m.password) && ok;
            for (const DoneRow& row : m.done)
                ok = store.addDone(m.record.index, row) && ok;
            for (const OrderRow& order : m.orders)
                ok = store.addOrder(order) && ok;
        }
        for (const SampleCard& c : m_cards)
            ok = store.addCard(c.serial, c.password, c.value, c.used) && ok;
        return ok;
    });
}

// The pointer leads into m_tests, so it is valid only until the next load() or the end of this
// object.
const SampleTest* SampleData::test(int id) const
{
    for (const SampleTest& t : m_tests)
        if (t.id == id)
            return &t;
    return nullptr;
}

QString SampleData::catalogueText(bool agent) const
{
    Q_UNUSED(agent); // the agent edition is offered the whole catalogue as well
    QString text;
    QString piece;
    int inPiece = 0;
    for (const SampleTest& t : m_tests) {
        piece += QStringLiteral("<T>%1@%2@%3@%4@%5@%6@%7@%8@</T>")
                     .arg(t.id)
                     .arg(t.name, t.price)
                     .arg(t.itemCount)
                     .arg(t.category)
                     .arg(t.charged)
                     .arg(t.rating)
                     .arg(t.popularity);
        // Records are enciphered in groups, each closed by "###". Seven tests make pieces of 3, 3
        // and 1, the last one added after the loop.
        if (++inPiece == kRecordsPerPiece) {
            text += common::CyptSimple(piece) + QStringLiteral("###");
            piece.clear();
            inPiece = 0;
        }
    }
    if (!piece.isEmpty())
        text += common::CyptSimple(piece) + QStringLiteral("###");
    return text;
}

QString SampleData::itemFileText(int testId) const
{
    // Latin-1 matches how writeGenerated stores these files, one byte for each character.
    return QString::fromLatin1(readFile(folder(QStringLiteral("items")) + QStringLiteral("/%1.itf").arg(testId)));
}

std::optional<ItemFile> SampleData::itemFile(int testId) const
{
    const QString text = itemFileText(testId);
    if (text.isEmpty())
        return std::nullopt;
    return ItemFile::parse(text);
}

QList<int> SampleData::itemKeys(int testId) const
{
    QList<int> keys;
    if (const std::optional<ItemFile> file = itemFile(testId))
        for (const ItemFile::Item& item : file->items)
            keys << item.key;
    return keys;
}

QByteArray SampleData::pack(int index) const
{
    return readFile(folder(QStringLiteral("packs")) + QStringLiteral("/qem%1.pack").arg(index));
}

QString SampleData::pageTemplate(const QString& name) const
{
    return QString::fromUtf8(readFile(folder(QStringLiteral("pages")) + QLatin1Char('/') + name));
}

QByteArray SampleData::staticFile(const QString& relativePath) const
{
    // Only plain names below the pages folder: no way up or out.
    const QStringList parts = relativePath.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return {};
    for (const QString& p : parts)
        if (p == QLatin1String("..") || p == QLatin1String(".") || p.contains(QLatin1Char('\\')))
            return {};
    return readFile(folder(QStringLiteral("pages")) + QLatin1Char('/') + parts.join(QLatin1Char('/')));
}

namespace {

// How the window of a pack reads it: the size of its pictures in pixels, whether it shows them
// turned over, and whether the item texts name the picture ends.
struct PackLayout {
    // The defaults serve each pack that packLayout gives no layout of its own.
    int width = 240;
    int height = 180;
    bool mirrored = false;
    bool whole = false; // one picture for the whole run; the items name no ends
    int firstItem = 1;  // the first item that is a picture (the ones before it name no end)
    // Figure-puzzle sheets: cells of 1657 twips, columns per row, and the rows of each sheet
    // (empty for the other packs).
    int columns = 0;
    QList<int> sheetRows;
    bool tableEnds = false; // the window cuts by its own table; the items name no ends
};

// The values are set by position, so the order of the fields in PackLayout must not change without
// changing these lists. Sheet packs give 0 for width and height because their size follows from
// the columns and rows.
PackLayout packLayout(int index)
{
    switch (index) {
    case 21: return {477, 482, true, false};  // the target above, the eight pieces at their places below
    case 54: return {563, 416, false, true};  // one picture under the bricks of every item
    case 139:
    case 173:
    case 176: return {514, 343, true, false}; // the season pictures
    case 175:
    case 182: return {516, 345, true, false}; // the landscape photos, sixty a run
    case 214: return {577, 596, false, false, 27}; // the figure items after the 26 text problems
    case 233:
    case 234: return {0, 0, false, false, 1, 16, {4, 6, 6, 6, 6, 6, 6}, false};
    default:
        if (common::figurePuzzleFormalEnd(index) > 0)
            return {0, 0, false, false, 1, 14, {4, 24}, true};
        return {};
    }
}

// Picture i of a pack: a target shape in the upper part and eight pieces below it, each a
// colour of its own, so that every region tells where it came from.
tools::Raster samplePicture(int index, int i, const PackLayout& layout)
{
    constexpr quint32 kBlack = 0x000000;
    // Colours and places come from index and i alone, so a second build draws the same pictures.
    tools::Raster image(layout.width, layout.height, tools::Raster::fromHsv((index * 37 + i * 53) % 360, 90, 235));
    const int w = layout.width;
    const int h = layout.height;
    image.drawEllipse(QRect(w / 6 + (i % 3) * (w / 24), h / 20, w / 2, h * 2 / 5), tools::Raster::fromHsv((i * 71) % 360, 200, 180),
                      kBlack);
    // A mark at the left edge shows which way round the picture stands.
    image.drawRect(QRect(2, 2, w / 12, h / 12), 0xffffff, kBlack);
    // b % 4 is the column and b / 4 the row. In a 240 by 180 picture piece 5 stands in column 1,
    // row 1, at x = 4 + 60 = 64 and y = 117 + 30 = 147, and is 48 by 25. Hues 45 degrees apart
    // keep the eight pieces distinct.
    for (int b = 0; b < 8; ++b)
        image.drawRect(QRect(w / 60 + (b % 4) * (w / 4), h * 13 / 20 + (b / 4) * (h / 6), w / 5, h / 7),
                       tools::Raster::fromHsv((i * 71 + b * 45) % 360, 160, 200), kBlack);
    return image;
}

// A figure-puzzle sheet: one puzzle a row, a figure in each cell (the eight given figures, then
// the candidates), each figure's shape and colour from its row and column.
tools::Raster puzzleSheet(int sheet, int rows, int columns)
{
    // Cells of 1657 twips: 110.47 pixels, so each edge is rounded where the window rounds it.
    auto edge = [](int k) { return int(std::lround(k * 1657 / 15.0)); };
    // Edges are rounded from the running total, not by adding rounded cells. Edges 1, 2 and 3 fall
    // at 110, 221 and 331, and 14 columns are 1547 pixels wide, where 14 cells of 110 would give
    // only 1540.
    tools::Raster image(edge(columns), edge(rows), 0xffffff);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            // A QRect made from two points includes the second one, hence the - 1 that keeps
            // neighbouring cells from overlapping.
            const QRect cell(QPoint(edge(c), edge(r)), QPoint(edge(c + 1) - 1, edge(r + 1) - 1));
            image.drawRect(cell, 0xffffff, 0xc0c0c0);
            // Sizes run from 30 to 78 in steps of 12, so a figure stays inside its cell of about
            // 110 pixels.
            const int size = 30 + ((r * 7 + c * 3 + sheet) % 5) * 12;
            const QRect figure(cell.center().x() - size / 2, cell.center().y() - size / 2, size, size);
            const quint32 colour = tools::Raster::fromHsv((sheet * 50 + r * 23 + c * 41) % 360, 180, 160);
            if ((r + c) % 2 == 0)
                image.drawEllipse(figure, colour, 0x000000);
            else
                image.drawRect(figure, colour, 0x000000);
        }
    return image;
}

} // namespace

std::optional<tools::BuiltPicturePack> SampleData::buildPack(int index, int itemCount, QString* error)
{
    const PackLayout layout = packLayout(index);
    QList<tools::PackPicture> pictures;
    if (!layout.sheetRows.isEmpty()) {
        for (int sheet = 0; sheet < layout.sheetRows.size(); ++sheet) {
            qint64 end = 0;
            // Only packs cut by the window's table pass an end of their own: the practice end for
            // the first sheet, the formal end for the one after it. Other sheets pass 0.
            if (layout.tableEnds)
                end = sheet == 0 ? common::kFigurePuzzlePracticeEnd : common::figurePuzzleFormalEnd(index);
            pictures.append({puzzleSheet(sheet + index, layout.sheetRows.at(sheet), layout.columns), false, end});
        }
        return tools::buildPicturePack(pictures, error);
    }
    // i counts from 0 and firstItem from 1: pack 214 with 30 items draws i = 26 to 29, four
    // pictures. A whole pack draws one, whatever the item count.
    for (int i = layout.firstItem - 1; i < (layout.whole ? 1 : itemCount); ++i)
        pictures.append({samplePicture(index, i, layout), layout.mirrored, 0});
    return tools::buildPicturePack(pictures, error);
}

// Tells generatedItemFile whether the pack's ends belong in the item texts.
bool SampleData::packNamesEnds(int index)
{
    const PackLayout layout = packLayout(index);
    return !layout.whole && !layout.tableEnds;
}

int SampleData::packFirstItem(int index) { return packLayout(index).firstItem; }

// Builds the pack anew just to learn its picture ends. They fit the pack file only if both builds
// use the same index and item count, as writeGenerated does. The instructions stand last in the
// header because only the ninth field may contain "@".
ItemFile SampleData::generatedItemFile(const SampleTest& t) const
{
    ItemFile file;
    // Version and length of the test library are filled in by the service from what it serves.
    file.header = {QStringLiteral("qem.dll"), QStringLiteral("DLL_QEM.QEMTESTCLS"), QStringLiteral("1.0.0"), QStringLiteral("0"),
                   t.title,  t.licensee, QString::number(t.scoringCode), t.testVersion, t.instructions};
    // Stays empty when the test has no pack, the pack's items name no ends, or the build fails.
    QList<qint64> ends;
    if (t.pack > 0 && packNamesEnds(t.pack))
        if (const std::optional<tools::BuiltPicturePack> pack = buildPack(t.pack, int(t.items.size())))
            ends = pack->ends;
    QStringList texts;
    for (const ItemFile::Item& item : t.items)
        texts << item.text;
    const int first = t.pack > 0 ? packFirstItem(t.pack) - 1 : 0;
    // Items before the first picture keep their texts unchanged; for pack 214 these are the first
    // 26. The joined list must still have one text for each item, as the loop below reads it by
    // item position.
    texts = texts.mid(0, first) + tools::itemTextsWithEnds(ends, texts.mid(first));
    for (qsizetype i = 0; i < t.items.size(); ++i)
        file.items.append({t.items[i].key, texts.at(i)});
    return file;
}

// Writes into the subfolders that pack() and itemFileText() read, so a SampleData set to this
// folder serves the result. It stops at the first failure and leaves the files already written.
bool SampleData::writeGenerated(const QString& dataDir, QString* error) const
{
    QDir dir(dataDir);
    if (!dir.mkpath(QStringLiteral("items")) || !dir.mkpath(QStringLiteral("packs"))) {
        if (error)
            *error = QStringLiteral("cannot create the folders in %1").arg(dataDir);
        return false;
    }
    auto write = [&](const QString& path, const QByteArray& bytes) {
        // QSaveFile puts the new content in place only at commit(), so a failed write leaves an
        // existing file as it was.
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
            if (error)
                *error = QStringLiteral("cannot write %1").arg(path);
            return false;
        }
        return true;
    };
    for (const SampleTest& t : m_tests) {
        if (t.pack > 0) {
            const std::optional<tools::BuiltPicturePack> pack = buildPack(t.pack, int(t.items.size()), error);
            // The reason for a failure is already in error here, set by buildPack or by write.
            if (!pack || !write(dir.filePath(QStringLiteral("packs/qem%1.pack").arg(t.pack)), pack->bytes))
                return false;
        }
        if (!write(dir.filePath(QStringLiteral("items/%1.itf").arg(t.id)), generatedItemFile(t).compose().toLatin1()))
            return false;
    }
    return true;
}

} // namespace service
