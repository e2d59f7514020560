// The second line's text routines and the rules of its public class's simple members.
#include "secondline/core/Routines.h"
#include "secondline/core/ZUB_DLL.h"
#include "secondline/core/Downloads.h"

#include <gtest/gtest.h>

using namespace zub;

// GetXML looks for the tag in upper case whatever case the caller gives, and turns to lower case
// when the first try yields nothing. An empty element counts as nothing: in the third case the
// empty URL pair is passed over for "second". An unclosed or reversed pair gives the fallback.
TEST(SecondLineRoutines, GetXmlReadsUpperCaseFirstThenLowerCase)
{
    struct Case {
        QString text, tag, fallback, expected;
    };
    const Case cases[] = {
        {"<URL>http://a</URL>", "url", {}, "http://a"},
        {"<url>low</url>", "URL", {}, "low"},
        {"<URL></URL><url>second</url>", "URL", {}, "second"},
        {"<A>x", "A", "none", "none"},
        {"</A>x<A>", "A", {}, {}},
        {"<URL></URL><url>second</url>", "URL", "given", "given"}, // a default stops the second try
    };
    for (const Case& c : cases) {
        // GetXML can change the text it is given, so each constant case is copied first.
        QString text = c.text;
        EXPECT_EQ(GetXML(text, c.tag, false, c.fallback), c.expected) << c.text.toStdString();
    }
    QString text = QStringLiteral("ab<T>v</T>cd");
    // With true as third argument the element is cut out together with its tags, so "ab<T>v</T>cd"
    // becomes "abcd".
    EXPECT_EQ(GetXML(text, QStringLiteral("t"), true), QStringLiteral("v"));
    EXPECT_EQ(text, QStringLiteral("abcd"));
}

TEST(SecondLineRoutines, UrlEnCodeForms)
{
    // Text is encoded by its code page 936 bytes, so one Chinese character gives two percent
    // groups. A space becomes "+", which is why a real plus sign has to become %2B. The characters
    // "/?#<>" pass unchanged.
    const QPair<QString, QString> cases[] = {
        {QStringLiteral("a b"), QStringLiteral("a+b")},     {QStringLiteral("="), QStringLiteral("%3D")},
        {QStringLiteral("\t"), QStringLiteral("%09")},      {QStringLiteral("/?#<>"), QStringLiteral("/?#<>")},
        {QStringLiteral("中"), QStringLiteral("%D6%D0")},   {QStringLiteral("&%+;:\"[]{}"), QStringLiteral("%26%25%2B%3B%3A%22%5B%5D%7B%7D")},
        {QString(QChar(127)), QStringLiteral("%7F")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(URLEnCode(c.first), c.second) << c.first.toStdString();
}

TEST(SecondLineRoutines, GetSplitMergesOnePairOfSeparatorsPerPass)
{
    // One separator at either end is dropped and the double one in the middle is merged.
    EXPECT_EQ(GetSplit(QStringLiteral(",a,,b,"), QLatin1Char(',')), QStringList({"a", "b"}));
    // Three separators shrink to two in the single pass, so "a,,b" is split and an empty middle
    // part remains.
    EXPECT_EQ(GetSplit(QStringLiteral("a,,,b"), QLatin1Char(',')), QStringList({"a", "", "b"}));
    // Empty text gives a list with one empty string, not an empty list; callers cannot use
    // isEmpty() to detect it.
    EXPECT_EQ(GetSplit(QString(), QLatin1Char(',')), QStringList({""}));
}

TEST(SecondLineRoutines, EmailRuleAndRanks)
{
    const QPair<const char*, bool> cases[] = {
        {"abc@de.com", true},   {"ab@de.com", false},  // nine characters
        {"abcd@ef.info", false}, {"a@bcdef.com", false}, // a last part of four; one character before "@"
        {"abc@d e.com", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isEmailValid(QString::fromLatin1(c.first)), c.second) << c.first;
    QList<int> ranks;
    QList<double> sorted;
    // The sorted values come out ascending, while the ranks stay in input order. Equal values
    // share a rank: 1 gets rank 1 and both 3s get rank 2.
    QuickSort({3, 1, 3}, ranks, sorted);
    EXPECT_EQ(sorted, QList<double>({1, 3, 3}));
    EXPECT_EQ(ranks, QList<int>({2, 1, 2}));
}

TEST(SecondLineRoutines, TheBlankPageBytes)
{
    // Compared byte for byte, including the CR LF after the last line.
    EXPECT_EQ(blankPageBytes(), QByteArray("<html>\r\n<head>\r\n<meta http-equiv=\"Content-Type\" content=\"text/html; "
                                           "charset=gb2312\">\r\n<title></title>\r\n</head>\r\n<body>\r\n</body>\r\n</html>\r\n"));
}

TEST(SecondLineRules, ClassIndexAndTitleRules)
{
    // Fractions are cut, not rounded, so "2.9" gives 2. Numbers outside 0 to 7 fall back to 1, but
    // empty or non-numeric text gives 0.
    const QPair<QString, int> cases[] = {{"3", 3}, {"8", 1}, {"-1", 1}, {"", 0}, {"abc", 0}, {"2.9", 2}, {"7", 7}, {"0", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(classIndexOf(c.first), c.second) << c.first.toStdString();
    // The first two titles differ in a single character, 评 against 试, and that alone decides the
    // result.
    EXPECT_TRUE(isStandAloneTitle(QStringLiteral("Velto专业心理测评 2011")));
    EXPECT_FALSE(isStandAloneTitle(QStringLiteral("Velto专业心理测试 2011")));
    EXPECT_FALSE(isStandAloneTitle(QStringLiteral("其他")));
}

TEST(SecondLineRules, ProgressOfADownload)
{
    // A download fills only the stretch from 5 to 20 of the main progress. The three points fit 5
    // + 0.15 * percent: 48 gives 12.2, shown as 12.
    EXPECT_EQ(mainProgressFor(48), 12);
    EXPECT_EQ(mainProgressFor(0), 5);
    EXPECT_EQ(mainProgressFor(100), 20);
}
