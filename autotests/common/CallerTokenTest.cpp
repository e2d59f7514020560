/*
 * Pins the caller tokens and their time rule under a clock that the tests set by hand. The token
 * tests build a scrambled text and hand it to the matching check, which must refuse wrong contents
 * and times too far ahead. builtAt makes a token as if by a caller whose clock differs, while the
 * check runs at the unmoved time. The last test uses the same manual clock for a stopwatch across
 * a counter wrap.
 */
#include "common/CallerToken.h"
#include "common/CStopWatch.h"
#include "common/Scrambler.h"
#include "common/SharedConstants.h"
#include "support/ScopedClock.h"

#include <gtest/gtest.h>

using namespace common;

namespace {
// Builds a token with the clock moved by `offsetSeconds`, then moves it back.
template <typename F>
QString builtAt(ScopedManualClock& clock, int offsetSeconds, F build)
{
    // The clock must be moved before build runs and put back before the caller starts its check;
    // otherwise both would agree on the time and no offset would show.
    const QDateTime now = clock->now();
    clock->setNow(now.addSecs(offsetSeconds));
    const QString token = build();
    clock->setNow(now);
    return token;
}
} // namespace

TEST(CallerToken, ClientTokenOneMinuteAheadPassesTwoMinutesIsRefused)
{
    ScopedManualClock clock(QDateTime(QDate(2026, 3, 2), QTime(10, 0, 30)));
    auto build = [] { return token::buildClientToken(); };
    EXPECT_TRUE(token::checkClientToken(builtAt(clock, 0, build)));
    // From 10:00:30 this token says 10:01:30, one minute boundary ahead; the next says 10:02:30,
    // two ahead, and is refused. The past is treated more mildly: a token a day old still passes.
    EXPECT_TRUE(token::checkClientToken(builtAt(clock, 60, build)));
    EXPECT_FALSE(token::checkClientToken(builtAt(clock, 120, build)));
    EXPECT_TRUE(token::checkClientToken(builtAt(clock, -86400, build))); // yesterday
    EXPECT_FALSE(token::checkClientToken(""));
    EXPECT_FALSE(token::checkClientToken("garbage"));
}

TEST(CallerToken, ClientTokenPlainTextHasPrefixAndMarker)
{
    ScopedManualClock clock(QDateTime(QDate(2026, 3, 2), QTime(9, 5, 7)));
    const QString plain = DeCyptSimple(token::buildClientToken());
    EXPECT_EQ(plain, "QEMM.DLL" + shared::clientCallerConstant() + "2026-03-02" + shared::clientTimeMarker() + "09:05:07");
    // The prefix takes 8 of these 84 characters, which leaves 76 for the constant.
    EXPECT_EQ(QString("QEMM.DLL").size() + shared::clientCallerConstant().size(), 84);
    EXPECT_EQ(shared::clientTimeMarker().size(), 5);
    // A token with another constant is refused.
    EXPECT_FALSE(token::checkClientToken(CyptSimple("QEMM.DLLwrong2026-03-02" + shared::clientTimeMarker() + "09:05:07")));
}

TEST(CallerToken, DownloadTokenNeedsCaptionConstantAndTargetPath)
{
    // Ten seconds into the last minute of the day, so 60 seconds more give 00:00:10 on 3 March:
    // another date, yet one minute boundary ahead. 180 seconds give 00:02:10, three ahead.
    ScopedManualClock clock(QDateTime(QDate(2026, 3, 2), QTime(23, 59, 10)));
    const QString path = "/tmp/prog/qemd2010.dll";
    const QString caption = QString::fromUtf8("Korvane测评");
    EXPECT_EQ(shared::downloadCallerConstant().size(), 56);
    const QString tok = token::buildDownloadToken(caption, path);
    EXPECT_TRUE(token::checkDownloadToken(tok, caption, path));
    EXPECT_FALSE(token::checkDownloadToken(tok, "other", path));
    EXPECT_FALSE(token::checkDownloadToken(tok, caption, "/tmp/other"));
    // Across midnight, one minute ahead still passes.
    EXPECT_TRUE(token::checkDownloadToken(builtAt(clock, 60, [&] { return token::buildDownloadToken(caption, path); }),
                                          caption, path));
    EXPECT_FALSE(token::checkDownloadToken(builtAt(clock, 180, [&] { return token::buildDownloadToken(caption, path); }),
                                           caption, path));
    EXPECT_TRUE(token::checkDownloadToken(builtAt(clock, -3600, [&] { return token::buildDownloadToken(caption, path); }),
                                          caption, path));
}

TEST(CallerToken, TestTokenUsesLoginNameForTheBlank)
{
    ScopedManualClock clock;
    const QString tok = token::buildTestToken(QString::fromUtf8("瑞文推理"), "member01");
    EXPECT_TRUE(token::checkTestToken(tok, QString::fromUtf8("瑞文推理"), "member01"));
    EXPECT_FALSE(token::checkTestToken(tok, QString::fromUtf8("瑞文推理"), "member02"));
    EXPECT_FALSE(token::checkTestToken(tok, "other test", "member01"));
    // The clock keeps its default start here, and the offset does not depend on it: 125 seconds
    // cross at least two minute boundaries from any second.
    EXPECT_FALSE(token::checkTestToken(builtAt(clock, 125, [] { return token::buildTestToken("t", "u"); }), "t", "u"));
}

TEST(CallerToken, SecondLineTokenCarriesTheCallerValueAsItStands)
{
    ScopedManualClock clock(QDateTime(QDate(2026, 3, 2), QTime(9, 5, 7)));
    EXPECT_EQ(shared::secondLineCallerConstant().size(), 50);
    // After a login the caller value is the member's chat name, Chinese included.
    const QString member = QString::fromUtf8("张伟");
    const QString tok = token::buildSecondLineToken(member);
    EXPECT_EQ(DeCyptSimple(tok), "ZUB_DLL.DLL" + member + shared::secondLineCallerConstant() + "2026-03-02 09:05:07");
    EXPECT_TRUE(token::checkSecondLineToken(tok, member));
    EXPECT_FALSE(token::checkSecondLineToken(tok, "other"));
    // One character in front of the prefix is enough for a refusal.
    EXPECT_FALSE(token::checkSecondLineToken(CyptSimple("x" + DeCyptSimple(tok)), member));
    EXPECT_FALSE(token::checkSecondLineToken(builtAt(clock, 120, [&] { return token::buildSecondLineToken(member); }), member));
    EXPECT_TRUE(token::checkSecondLineToken(builtAt(clock, -3600, [&] { return token::buildSecondLineToken(member); }), member));
}

TEST(CallerToken, MinuteBoundariesNotSeconds)
{
    // At 10:00:59 a time of 10:01:59 is one boundary ahead; 10:02:00 is two.
    ScopedManualClock clock(QDateTime(QDate(2026, 3, 2), QTime(10, 0, 59)));
    EXPECT_TRUE(token::timeAcceptable(QDateTime(QDate(2026, 3, 2), QTime(10, 1, 59))));
    // Just 61 seconds ahead, but the second boundary is reached.
    EXPECT_FALSE(token::timeAcceptable(QDateTime(QDate(2026, 3, 2), QTime(10, 2, 0))));
    EXPECT_FALSE(token::parseTime("2026-13-02 10:00:00").has_value());
    EXPECT_TRUE(token::parseTime(" 2026-03-02 10:00:00 ").has_value());
}

TEST(CStopWatch, ElapsedAcrossTheMultimediaWrap)
{
    ScopedManualClock clock;
    // This is 500 ms before a 32-bit millisecond counter returns to zero. After 1500 ms it stands
    // at 1000, below its start, and the elapsed time must still be 1500. The watch is made
    // afterwards because it counts from its construction.
    clock->setMultimediaMs(0xFFFFFFFFu - 499);
    CStopWatch watch;
    clock->advance(1500);
    EXPECT_EQ(watch.Elapsed(), 1500);
    watch.Reset();
    EXPECT_EQ(watch.Elapsed(), 0);
    clock->advance(20);
    EXPECT_EQ(watch.Elapsed(), 20);
    EXPECT_LE(watch.MinimumResolution(), watch.MaximumResolution());
}
