/*
 * Pins where an error report goes and what its text may carry. While no reporter is installed,
 * errReport adds to a recorded list; once there is one, the report goes to it instead. Reporter
 * and settings outlast a single test, so the tests undo what they install. withoutLocalPaths
 * shortens paths in the program folder and the home directory to their last name.
 */
#include "common/ErrorReport.h"
#include "platform/Settings.h"

#include <QDir>
#include <QTemporaryDir>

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
    // Removes the throwing reporter, which would otherwise outlast this test. The recorded list
    // still holds one entry, as neither Proc_B nor Proc_C was added to it.
    common::installReporter(nullptr);
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].procedure, "Proc_B");
    EXPECT_EQ(sent[0].details, "d");
    EXPECT_EQ(common::recordedReports().size(), 1);
}

TEST(ErrorReport, TextsLeaveTheMachineWithFileNamesOnly)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    platform::setSetting(QStringLiteral("ProgramFolder"), folder.path() + QStringLiteral("/qem"));
    const QString program = folder.path() + QStringLiteral("/qem");
    const QString home = QDir::homePath();
    // The test does not create the qem folder, so the shortening has to work on the text alone. A
    // folder must match as a whole name: home with "2" appended is left as it is.
    const struct {
        QString in;
        QString out;
    } cases[] = {
        {program + QStringLiteral("/QEMM2010.dll"), QStringLiteral("QEMM2010.dll")},
        {QStringLiteral("cannot open ") + program + QStringLiteral("/sub/qemldt.bak: denied"), QStringLiteral("cannot open qemldt.bak: denied")},
        {program + QStringLiteral("/a.dll / Not A Valid ActiveX Component"), QStringLiteral("a.dll / Not A Valid ActiveX Component")},
        {QStringLiteral("[") + home + QStringLiteral("/Documents/mine.qem]"), QStringLiteral("[mine.qem]")},
        {QStringLiteral("folder ") + program, QStringLiteral("folder qem")},
        {QStringLiteral("http://127.0.0.1:81/qem/pri/x.asp?a=1"), QStringLiteral("http://127.0.0.1:81/qem/pri/x.asp?a=1")},
        {QStringLiteral("/usr/lib/libz.so.1"), QStringLiteral("/usr/lib/libz.so.1")},
        {home + QStringLiteral("2/other.dll"), home + QStringLiteral("2/other.dll")}, // another folder
    };
    for (const auto& c : cases)
        EXPECT_EQ(common::withoutLocalPaths(c.in), c.out) << c.in.toStdString();
    // The temporary folder is deleted when this test ends, so the setting must not keep pointing
    // to it.
    platform::setSetting(QStringLiteral("ProgramFolder"), QVariant());
}
