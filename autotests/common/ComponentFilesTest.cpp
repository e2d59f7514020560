// Component files, version texts and download states, in every form the libraries use.
#include "common/ComponentFiles.h"
#include "common/DownloadState.h"
#include "common/ErrorReport.h"
#include "common/TagText.h"

#include <gtest/gtest.h>

using namespace common;

TEST(CompareVersion, EveryFormOnItsVectors)
{
    const VersionRules launcher{};
    const VersionRules client{VersionForm::InstalledFourParts, true, false};
    const VersionRules threeParts{VersionForm::ThreeParts, false, false};
    // Differs from threeParts in the last flag alone, which swaps the two versions in the report:
    // "1.0.5 / 15" instead of "15 / 1.0.5".
    const VersionRules assistant{VersionForm::ThreeParts, false, true};
    struct Case {
        const char* form;
        VersionRules rules;
        const char* installed;
        const char* expected;
        qint32 result;
        const char* reportDetails; // nullptr: no report
    };
    const Case cases[] = {
        // The installed fourth part against the expected third.
        {"launcher", launcher, "1.0.0.25", "1.0.25", 0, nullptr},
        {"launcher", launcher, "1.0.0.30", "1.0.25", 5, nullptr},
        {"launcher", launcher, "1.0.0.20", "1.0.25", -1, nullptr},
        {"launcher", launcher, "2.0.0.1", "1.0.5", -1, nullptr}, // a higher major part alone is not current
        {"launcher", launcher, "1.2.0.7", "1.3.7", -1, nullptr},
        {"launcher", launcher, "1.10.0.3", "1.2.1", 2, nullptr},
        {"launcher", launcher, "10.0.0.5", "9.0.5", 0, nullptr}, // parts compare as numbers, not texts
        {"launcher", launcher, "9.0.0.5", "10.0.5", -1, nullptr},
        {"launcher", launcher, "1.0.25", "1.0.20", 5, nullptr}, // no fourth part: the third serves
        {"launcher", launcher, "1.0.0.5", "1.0.0.5", 0, nullptr},
        {"launcher", launcher, "", "1.0.5", -1, " / 1.0.5"},
        {"launcher", launcher, "1.0.0.x", "1.0.6", -1, "1.0.0.x / 1.0.6"},
        {"launcher", launcher, "1.0", "1.0.6", -1, "1.0 / 1.0.6"},
        // The client's form: a text without "." gives -1 without a report.
        {"client", client, "1.0.0.25", "1.0.25", 0, nullptr},
        {"client", client, "2.0.0.1", "1.0.5", -1, nullptr},
        {"client", client, "", "1.0.5", -1, nullptr},
        {"client", client, "1005", "1.0.5", -1, nullptr},
        {"client", client, "1.0.0.5", "", -1, nullptr},
        // Three parts on both sides.
        {"three parts", threeParts, "1.0.25", "1.0.25", 0, nullptr},
        {"three parts", threeParts, "1.0.30", "1.0.25", 5, nullptr},
        {"three parts", threeParts, "1.0.20", "1.0.25", -1, nullptr},
        {"three parts", threeParts, "2.0.1", "1.0.5", -1, nullptr},
        {"three parts", threeParts, "10.0.5", "9.0.5", 0, nullptr},
        {"three parts", threeParts, "1.1.7", "1.2.3", -1, nullptr},
        {"three parts", threeParts, "15", "1.0.5", -1, "15 / 1.0.5"},
        {"assistant", assistant, "15", "1.0.5", -1, "1.0.5 / 15"},
    };
    for (const Case& c : cases) {
        // Reports pile up across calls, so each row starts from an empty list and can demand
        // exactly one report or none.
        clearRecordedReports();
        EXPECT_EQ(CompareVersion(QLatin1String(c.installed), QLatin1String(c.expected), c.rules), c.result)
            << c.form << ": " << c.installed << " against " << c.expected;
        // An older version and an unreadable one both give -1, and the report tells them apart.
        // Under the client's rules a text without a dot stays silent, so there the two look the
        // same.
        if (c.reportDetails) {
            ASSERT_EQ(recordedReports().size(), 1) << c.form << ": " << c.installed;
            EXPECT_EQ(recordedReports().first().procedure, QStringLiteral("CompareVersion"));
            EXPECT_EQ(recordedReports().first().details, QLatin1String(c.reportDetails));
        } else {
            EXPECT_TRUE(recordedReports().isEmpty()) << c.form << ": " << c.installed;
        }
    }
    clearRecordedReports();
}

TEST(VersionTexts, SplitAndTagReading)
{
    CompFileInfo record;
    // Both start at 7 so that the first split shows them being overwritten.
    record.Major = record.Minor = 7;
    struct Split {
        const char* text;
        qint32 major, minor, revision;
    };
    for (const Split& s : {Split{"1.0.25", 1, 0, 25}, Split{"1.2.3.4", 1, 2, 4}, Split{"3.9", 3, 9, 0}, Split{"12", 3, 9, 12}}) {
        VerSplit(QLatin1String(s.text), record);
        EXPECT_EQ(QList<qint32>({record.Major, record.Minor, record.Revision}), QList<qint32>({s.major, s.minor, s.revision}))
            << s.text;
    }

    QString answer = QStringLiteral("<INFO>1</INFO><HOST>h.example</HOST><E></E>tail");
    EXPECT_EQ(GetTagText(answer, QStringLiteral("E"), true), QString()) << "an empty block counts as missing";
    EXPECT_EQ(GetTagText(answer, QStringLiteral("NONE"), true), QString());
    EXPECT_EQ(GetTagText(answer, QStringLiteral("HOST"), false), QStringLiteral("h.example"));
    // With true, a block that is found is also cut out of the answer. HOST was read with false and
    // stays, and so does the empty E block.
    EXPECT_EQ(GetTagText(answer, QStringLiteral("INFO"), true), QStringLiteral("1"));
    EXPECT_EQ(answer, QStringLiteral("<HOST>h.example</HOST><E></E>tail"));
}

TEST(DownloadStates, EveryWordOfTheJobIsRecognised)
{
    using Kind = DownloadState::Kind;
    struct Case {
        const char* text;
        Kind kind;
        double percent;
    };
    // The words match in exact case with their full stop, so "end." is Other. A bare number is a
    // percentage; the other states give 0.
    for (const Case& c : {Case{"", Kind::Empty, 0}, Case{"DOING.", Kind::Doing, 0}, Case{"37", Kind::Percent, 37},
                          Case{"END.", Kind::End, 0}, Case{"ERROR.", Kind::Error, 0}, Case{"ABORT.", Kind::Abort, 0},
                          Case{"UNLOAD.", Kind::Unload, 0}, Case{"end.", Kind::Other, 0}}) {
        const DownloadState s = downloadState(QLatin1String(c.text));
        EXPECT_EQ(s.kind, c.kind) << c.text;
        EXPECT_EQ(s.percent, c.percent) << c.text;
    }
}
