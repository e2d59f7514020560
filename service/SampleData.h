#pragma once

#include "service/Store.h"
#include "tools/PicturePackBuilder.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace service {

// A test's item file as the client reads it: the header's nine fields and the items, each
// with its key (a whole number) and its text.
struct ItemFile {
    struct Item {
        int key = 0;
        QString text;
    };
    QStringList header; // library file, ProgID, version, length, title, licensee, scoring code, test version, instructions
    QList<Item> items;

    // Reads the text of an item file: the lines joined, the header and every item closed by
    // "###" and scrambled; nullopt when there is no header or it has fewer than nine fields.
    static std::optional<ItemFile> parse(const QString& text);
    // The text of an item file (lines of 76 characters).
    QString compose() const;
};

// One scale of a test: its name and the item numbers (1-based) it sums.
struct Scale {
    QString name;
    QList<int> items;
    QString about; // what the scale measures and how to read its score (the report shows it)
};

// One test of the catalogue source.
struct SampleTest {
    int id = 0;
    QString name;
    QString price;        // as the catalogue writes it, e.g. "30.00"
    int category = 1;
    int charged = 0;
    int rating = 0;
    int popularity = 0;
    int itemCount = 0;
    int scoringCode = 2;  // below 2: the client marks answers right or wrong
    QString scoring;      // "sum", "keyed" or "theta"
    QString testVersion;
    QString title;
    QString licensee;
    QString instructions;
    QString description;
    int pack = 0;         // picture pack index, 0 for none
    QList<int> answerValues; // the answer codes the test's window gives, when the catalogue names them
    QList<Scale> scales;
    QList<ItemFile::Item> items; // the item source (picture items without their offsets)

    qint64 priceYuan() const;
};

struct SampleMember {
    MemberRecord record;
    QString password;
    QList<DoneRow> done;
    QList<OrderRow> orders;
};

struct SampleCard {
    QString serial;
    QString password;
    qint64 value = 0;
    bool used = false;
};

// The sample content the service serves, from its data folder: members and cards
// (members/*.json), the catalogue source with every test's items and scales
// (catalogue/catalogue.json), item files (items/<id>.itf), picture packs (packs/qem<n>.pack:
// the pictures joined end to end) and page templates with their pictures (pages/, UTF-8,
// served as code page 936). A subfolder missing from the given folder is taken from the
// repository's own data folder, so a service with an empty data folder still has its content.
// The item files and packs are made from the catalogue source by
// "qem-service --write-sample-data --data <folder>"; a test checks that they agree.
class SampleData {
public:
    explicit SampleData(const QString& dataDir = {});

    // The folder a part of the content is read from.
    QString folder(const QString& sub) const;
    static QString builtInFolder();

    bool load(QString* error = nullptr);
    // Seeds an empty store with the members, cards, done lists and orders.
    bool seed(Store& store) const;

    // The catalogue's stamp as the login answers it ("stamp" of the catalogue source), and the
    // stamp the served catalogue file begins with: "fileStamp" when the source gives one (a file
    // that lags behind the login's stamp, or carries none), else the same.
    QString stamp() const { return m_stamp; }
    QString fileStamp() const { return m_fileStamp; }
    const QList<SampleTest>& tests() const { return m_tests; }
    const SampleTest* test(int id) const;
    const QList<SampleMember>& members() const { return m_members; }
    const QList<SampleCard>& cards() const { return m_cards; }

    // The catalogue text: the records scrambled in pieces, each followed by "###".
    QString catalogueText(bool agent) const;
    // The stored item file of a test (its text), empty when there is none.
    QString itemFileText(int testId) const;
    std::optional<ItemFile> itemFile(int testId) const;
    // The keys of a test's items, from its item file.
    QList<int> itemKeys(int testId) const;
    // A picture pack: the pictures joined end to end.
    QByteArray pack(int index) const;
    // A page template of pages/ (UTF-8); empty when missing.
    QString pageTemplate(const QString& name) const;
    QByteArray staticFile(const QString& relativePath) const;

    // Writes the item files and picture packs of the catalogue source into `dataDir`
    // (items/, packs/); false with a reason on failure.
    bool writeGenerated(const QString& dataDir, QString* error = nullptr) const;
    // The item file a test's source gives; picture items carry the end offsets of the
    // generated pictures.
    ItemFile generatedItemFile(const SampleTest& test) const;
    // The picture pack of a pack index, built from its pictures in item order (one picture
    // for a window that keeps one picture for the whole run).
    static std::optional<tools::BuiltPicturePack> buildPack(int index, int itemCount, QString* error = nullptr);
    // The items of the pack's test name where each picture ends.
    static bool packNamesEnds(int index);
    // The first item whose picture is in the pack (the items before it are no picture items).
    static int packFirstItem(int index);

private:
    QString m_dataDir;
    QString m_stamp;
    QString m_fileStamp;
    QList<SampleTest> m_tests;
    QList<SampleMember> m_members;
    QList<SampleCard> m_cards;
};

} // namespace service
