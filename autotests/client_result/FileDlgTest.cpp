// The file dialogs: the filter list, the names a dialog gives back, and a cancel that stays.
#include "client/core/FileDlg.h"

#include <gtest/gtest.h>

using namespace qemm;

// Checks FileDlg without a real dialog: a FileDlgScript holds answers queued beforehand, and
// ShowSave or ShowOpen takes the next one. What a dialog was asked to show is then read back from
// the script, and its outcome from FileName, FileTitle and Cancelled().
TEST(FileDialogs, FiltersAndTheChosenName)
{
    FileDlg dlg;
    EXPECT_EQ(dlg.filters().Count(), 1);
    // A filter is its label and its pattern, each closed by a null character; one more null ends
    // the list.
    EXPECT_EQ(dlg.filterText(), QStringLiteral("All Files (*.*)") + QChar(0) + QStringLiteral("*.*") + QChar(0) + QChar(0));
    EXPECT_EQ(dlg.Flags, 0x285000);
    dlg.filters().Clear();
    EXPECT_EQ(dlg.filters().Count(), 0);
    dlg.filters().AddFilter(QStringLiteral("*.qem"), QStringLiteral("*.qem"));
    dlg.Title = QStringLiteral("测验结果保存");

    FileDlgScript script;
    script.choose(QStringLiteral("/tmp/reports/mine.qem"));
    EXPECT_TRUE(dlg.ShowSave(nullptr));
    EXPECT_EQ(dlg.FileName, QStringLiteral("/tmp/reports/mine.qem"));
    EXPECT_EQ(dlg.FileTitle, QStringLiteral("mine.qem"));
    ASSERT_EQ(script.dialogs().size(), 1);
    EXPECT_EQ(script.dialogs().first().patterns, QStringList{QStringLiteral("*.qem")});
    EXPECT_EQ(script.dialogs().first().title, QStringLiteral("测验结果保存"));
    EXPECT_FALSE(dlg.Cancelled());
}

TEST(FileDialogs, ACancelKeepsTheProposedNameAndStaysCancelled)
{
    FileDlg dlg;
    dlg.FileName = QStringLiteral("proposed.qem");
    FileDlgScript script;
    // The two answers serve the two ShowOpen calls below in this order.
    script.cancel().choose(QStringLiteral("/tmp/later.qem"));
    EXPECT_FALSE(dlg.ShowOpen(nullptr));
    EXPECT_EQ(dlg.FileName, QStringLiteral("proposed.qem"));
    EXPECT_TRUE(dlg.Cancelled());
    EXPECT_TRUE(dlg.ShowOpen(nullptr));
    EXPECT_TRUE(dlg.Cancelled()); // never set back
    EXPECT_FALSE(script.dialogs().first().save);

    // A name longer than the dialog's buffer is cut to it.
    FileDlg longName;
    // The cut happens on a cancel too: 300 characters come back as 255, while the short name above
    // came back unchanged.
    longName.FileName = QString(300, QLatin1Char('n'));
    FileDlgScript cancelOnly;
    cancelOnly.cancel();
    EXPECT_FALSE(longName.ShowSave(nullptr));
    EXPECT_EQ(longName.FileName.size(), 255);
}
