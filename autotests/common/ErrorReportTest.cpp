#include "common/ErrorReport.h"

#include <gtest/gtest.h>

TEST(ErrorReport, RecordedUntilAReporterIsInstalled)
{
    common::clearRecordedReports();
    common::errReport("Proc_A", 13, "Type mismatch", "x");
    ASSERT_EQ(common::recordedReports().size(), 1);
    EXPECT_EQ(common::recordedReports()[0].procedure, "Proc_A");
    EXPECT_EQ(common::recordedReports()[0].number, 13);

    QList<common::ErrorRecord> sent;
    common::installReporter([&](const common::ErrorRecord& r) { sent.append(r); });
    common::errReport("Proc_B", common::Error{999, "custom"}, "d");
    common::installReporter([](const common::ErrorRecord&) { throw std::runtime_error("report failed"); });
    common::errReport("Proc_C", 5, "x"); // a failing reporter is not reported again, nor thrown
    common::installReporter(nullptr);
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].procedure, "Proc_B");
    EXPECT_EQ(sent[0].details, "d");
    EXPECT_EQ(common::recordedReports().size(), 1);
}
