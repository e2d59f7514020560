/*
 * Checks the cleaning of chat text, which swaps separator characters, shrinks runs and cuts the
 * length, and the round trip of a private line through its coded form.
 */
#include "assistant/core/ChatText.h"

#include <QList>

#include <gtest/gtest.h>

using namespace pilo;

TEST(ChatTextTest, CleaningReplacesSeparatorsAndShrinksRuns)
{
    const QList<QPair<QString, QString>> cases = {
        {"a#b$c~d", QString::fromUtf8("a@b￥c^d")},
        {"two  blanks", "two blanks"},
        {"  edges  ", "edges"},
        {"line\r\n\r\n\r\nbreaks", "line\r\nbreaks"},
        {"\r\nlead and trail\r\n", "lead and trail"},
        {"mixed \r\n text", "mixed \r\n text"},
        {QString(400, 'x'), QString(333, 'x')},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ChatTextClean(c.first), c.second) << qPrintable(c.first.left(20));
}

TEST(ChatTextTest, PrivateLinesComeBackAsSent)
{
    // The line has 312 characters: 12 of mixed text with a CR LF in the middle, then 300 Chinese
    // ones. Its coded form must contain neither LF nor "#".
    const QString line = QString::fromUtf8("你好 bob\r\n第二行 ") + QString(300, QChar(0x6C49));
    const auto coded = codePrivateText(line);
    ASSERT_TRUE(coded.has_value());
    EXPECT_FALSE(coded->contains(QLatin1Char('\n')));
    EXPECT_FALSE(coded->contains(QLatin1Char('#')));
    EXPECT_EQ(decodePrivateText(*coded), line.left(kChatLineLength));
    EXPECT_EQ(decodePrivateText(QString()), QString::fromUtf8("… …"));
}
