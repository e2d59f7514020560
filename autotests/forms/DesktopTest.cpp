// Message boxes, shell open, system information, screen size, single instance, special folders.
#include "platform/MessageBox.h"
#include "platform/Screen.h"
#include "platform/Settings.h"
#include "platform/Shell.h"
#include "platform/SingleInstance.h"
#include "platform/SpecialFolders.h"
#include "platform/SysInfo.h"
#include "support/ScriptedBoxes.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QMessageBox>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QTimer>
#include <gtest/gtest.h>

using namespace platform;

// Queued answers are used in order, one per box. The optional second argument is a text the box
// has to contain: "new version" occurs inside the first message, so that box gets mb::Yes, while
// the second answer names no text and goes to the next box whatever it says.
TEST(MessageBoxScript, AnswersInOrderAndRecordsEachBox)
{
    ScriptedBoxes script;
    script.answer(mb::Yes, "new version").answer(mb::Ok);
    EXPECT_EQ(msgBox("An new version of this program was released.", mb::YesNo + mb::Question + mb::SystemModal, "Message"), mb::Yes);
    EXPECT_EQ(msgBox("Sorry, this software fail to continue ...", mb::Information), mb::Ok);
    ASSERT_EQ(script.boxes().size(), 2);
    EXPECT_EQ(script.boxes().at(0).title, "Message");
    EXPECT_EQ(script.boxes().at(0).flags, mb::YesNo + mb::Question + mb::SystemModal);
    EXPECT_EQ(script.boxes().at(1).title, QCoreApplication::applicationName());
    EXPECT_TRUE(script.boxes().at(1).scripted);
    EXPECT_TRUE(script.failures().isEmpty());
    EXPECT_EQ(script.pendingAnswers(), 0);
}

TEST(MessageBoxScript, UnexpectedBoxesFailClearlyAndAnswerNeutrally)
{
    MsgBoxScript script;
    QStringList reported;
    script.setFailureHandler([&](const QString& why) { reported.append(why); });
    // No answers queued: each box fails and takes Cancel, else No, else Abort, else OK.
    const struct {
        int flags, answer;
    } cases[] = {{mb::OkOnly, mb::Ok},      {mb::OkCancel, mb::Cancel},    {mb::AbortRetryIgnore, mb::Abort},
                 {mb::YesNoCancel, mb::Cancel}, {mb::YesNo + mb::DefaultButton2, mb::No}, {mb::RetryCancel, mb::Cancel}};
    for (const auto& c : cases)
        EXPECT_EQ(msgBox("unexpected", c.flags, "t"), c.answer) << c.flags;
    EXPECT_EQ(reported.size(), 6);
    EXPECT_TRUE(reported.first().contains("unexpected"));

    // A box whose text differs from the expected one, and an answer the box cannot give.
    script.answer(mb::No, "是否要中断").answer(mb::Yes);
    // The expected text does not occur in "Something else", so the box falls back to No. That is
    // also the queued answer, so the return value alone proves little; the failure count below
    // shows that the mismatch was noticed.
    EXPECT_EQ(msgBox("Something else", mb::YesNo, "提示"), mb::No);
    EXPECT_EQ(msgBox("Only OK here", mb::OkOnly), mb::Ok);
    // Six failures from the table, one for the wrong text and one for Yes on a box with only an OK
    // button make 8.
    EXPECT_EQ(script.failures().size(), 8);
    EXPECT_FALSE(script.boxes().last().scripted);
}

TEST(MessageBoxScript, BoxesNestAndTheInnerScriptWins)
{
    MsgBoxScript outer;
    // The callback runs while its own box is still open and asks a second box. Its entry must
    // already be off the queue by then, or the inner box would meet "outer" again instead of the
    // answer queued for "inner".
    outer.answerWith(
        [](const MsgBoxRecord& box) {
            EXPECT_EQ(box.text, "outer");
            // While the outer box is up, a timer asks a box of its own.
            EXPECT_EQ(msgBox("inner", mb::OkCancel), mb::Cancel);
            return mb::Retry;
        },
        "outer");
    outer.answer(mb::Cancel, "inner");
    EXPECT_EQ(msgBox("outer", mb::RetryCancel), mb::Retry);
    ASSERT_EQ(outer.boxes().size(), 2);
    EXPECT_EQ(outer.boxes().at(0).text, "outer");
    // Outer is recorded before inner although inner was answered first; the outer answer is filled
    // in once its callback has returned.
    EXPECT_EQ(outer.boxes().at(0).answer, mb::Retry);
    EXPECT_EQ(outer.boxes().at(1).text, "inner");
    {
        // The script created last takes the boxes for as long as it lives: outer still counts 2
        // afterwards, and answers again once this block ends.
        MsgBoxScript inner;
        inner.answer(mb::Ignore);
        EXPECT_EQ(msgBox("x", mb::AbortRetryIgnore), mb::Ignore);
        EXPECT_EQ(outer.boxes().size(), 2);
    }
    outer.answer(mb::Ok);
    EXPECT_EQ(msgBox("y"), mb::Ok);
    EXPECT_TRUE(outer.failures().isEmpty());
}

TEST(MessageBoxReal, RealBoxesNestAndMapTheirButtons)
{
    // Without a script the real box shows; someone clicks it from a timer.
    auto clickWhenShown = [](const QString& text, QMessageBox::StandardButton which) {
        auto* poll = new QTimer;
        poll->setInterval(5);
        QObject::connect(poll, &QTimer::timeout, poll, [poll, text, which] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* box = qobject_cast<QMessageBox*>(w);
                // Both boxes can be up at once, so the text picks the right one. Checking for the
                // button as well keeps the click from going through a null pointer.
                if (box && box->isVisible() && box->text() == text && box->button(which)) {
                    // The timer is stopped before the click, since the click ends a box and must
                    // not be repeated by a further tick. deleteLater is used because the timer's
                    // own slot is still running.
                    poll->deleteLater();
                    poll->stop();
                    box->button(which)->click();
                    return;
                }
            }
        });
        poll->start();
    };
    int innerAnswer = 0;
    // This fires inside the event loop of the outer box opened further down. The clicker for inner
    // is started before msgBox blocks, the one for outer only after inner has returned, so the
    // boxes close from the inside out.
    QTimer::singleShot(20, [&] {
        clickWhenShown("inner", QMessageBox::Retry);
        innerAnswer = msgBox("inner", mb::RetryCancel);
        clickWhenShown("outer", QMessageBox::No);
    });
    EXPECT_EQ(msgBox("outer", mb::YesNoCancel + mb::Question, "Message"), mb::No);
    EXPECT_EQ(innerAnswer, mb::Retry);
}

TEST(Shell, OnlyWebAddressesAreOpenedAndTheRecorderKeepsThem)
{
    ShellRecorder recorder;
    const struct {
        const char* url;
        bool opens;
    } cases[] = {
        {"http://127.0.0.1:8080/qem/download.asp", true},
        {"https://example.test/test/2008/uninstall.asp?Ver=QEM1.0.3", true},
        {"HTTP://host.test/", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"mailto:support@example.test", false},
        {"ftp://host.test/x", false},
        {"http://", false},
        {"/usr/bin/xterm", false},
        {"", false},
    };
    QStringList expectedOpened;
    for (const auto& c : cases) {
        EXPECT_EQ(shellOpen(c.url), c.opens) << c.url;
        if (c.opens)
            expectedOpened.append(c.url);
    }
    EXPECT_EQ(recorder.opened(), expectedOpened);
    EXPECT_EQ(recorder.refused().size(), 7);
}

TEST(SysInfo, SevenTextsAreWellFormed)
{
    SysInfo info;
    ASSERT_TRUE(GetSysInfo(info));
    EXPECT_EQ(info.platformId, "2");
    for (const QString& n : {info.major, info.minor, info.build}) {
        bool ok = false;
        n.toInt(&ok);
        EXPECT_TRUE(ok) << n.toStdString();
    }
    EXPECT_TRUE(QStringList({"I386", "I486", "IP", "MR", "DA21064", "ZR"}).contains(info.processor));
    const QString sep = QLocale::system().groupSeparator();
    // One to three digits, then groups of exactly three. The separator comes from the system
    // locale and is escaped because it may be a dot, which would otherwise match any character.
    const QRegularExpression grouped("^\\d{1,3}(" + QRegularExpression::escape(sep) + "\\d{3})*$");
    EXPECT_TRUE(grouped.match(info.totalMemory).hasMatch()) << info.totalMemory.toStdString();
    EXPECT_TRUE(grouped.match(info.freeMemory).hasMatch()) << info.freeMemory.toStdString();
    const auto kb = [&](QString s) { return s.remove(sep).toULongLong(); };
    EXPECT_GE(kb(info.totalMemory), kb(info.freeMemory));
    EXPECT_EQ(sysInfoReportText(info),
              "2/" + info.major + "." + info.minor + "." + info.build + "." + info.processor + "/" + info.totalMemory + "/" + info.freeMemory);

    // The setting takes the place of the system's release text. "4.19.0-26-amd64" gives 4, 19 and
    // 0; what follows the third number is dropped.
    setSetting("SysInfo/Release", "4.19.0-26-amd64");
    SysInfo old;
    ASSERT_TRUE(GetSysInfo(old));
    EXPECT_EQ(old.major, "4");
    EXPECT_EQ(old.minor, "19");
    EXPECT_EQ(old.build, "0");
    // A release that cannot be read leaves the texts as they were.
    setSetting("SysInfo/Release", "unknown");
    EXPECT_FALSE(GetSysInfo(old));
    EXPECT_EQ(old.major, "4");
    setSetting("SysInfo/Release", QString());

    EXPECT_EQ(memoryText(0), "");
    EXPECT_EQ(memoryText(999), "999");
    EXPECT_EQ(memoryText(1000), "1" + sep + "000");
    EXPECT_EQ(memoryText(16384256), "16" + sep + "384" + sep + "256");
    EXPECT_EQ(processorText("x86_64"), "IP");
    EXPECT_EQ(processorText("i686"), "IP");
    EXPECT_EQ(processorText("i486"), "I486");
    EXPECT_EQ(processorText("mips64"), "MR");
    EXPECT_EQ(processorText("alpha"), "DA21064");
    EXPECT_EQ(processorText("aarch64"), "ZR");
}

TEST(Screen, SettingsOverrideTheScreenSize)
{
    const QSize real = QGuiApplication::primaryScreen()->size();
    EXPECT_EQ(screenSizePixels(), real);
    setSetting("Screen/Width", 640);
    setSetting("Screen/Height", 480);
    EXPECT_EQ(screenSizePixels(), QSize(640, 480));
    // A pixel is 15 twips here: 640 x 15 = 9600 and 480 x 15 = 7200.
    EXPECT_EQ(screenWidthTwips(), 9600);
    EXPECT_EQ(screenHeightTwips(), 7200);
    setSetting("Screen/Width", QString());
    setSetting("Screen/Height", QString());
    EXPECT_EQ(screenSizePixels(), real);
}

TEST(SingleInstance, SecondInstanceIsRefusedAndAStaleLockIsTakenOver)
{
    {
        SingleInstance first("Quorvel Evaluation Manager");
        SingleInstance second("Quorvel Evaluation Manager");
        SingleInstance other("Another Program");
        ASSERT_TRUE(first.tryAcquire());
        // Asking again while holding the lock succeeds, whereas a second object of the same name
        // is refused even within one process. A different name has a lock of its own.
        EXPECT_TRUE(first.tryAcquire());
        EXPECT_FALSE(second.tryAcquire());
        EXPECT_TRUE(other.tryAcquire());
        EXPECT_TRUE(first.lockFilePath().startsWith(programFolder() + "/"));
        first.release();
        EXPECT_TRUE(second.tryAcquire());
    }

    // An instance that died left its lock file behind: the next start takes it over.
    SingleInstance crashed("Stale Program");
    ASSERT_TRUE(crashed.tryAcquire());
    QFile lock(crashed.lockFilePath());
    ASSERT_TRUE(lock.open(QIODevice::ReadOnly));
    // The file is read while the lock is held, to get its real layout; only the first line, the
    // process number, is replaced below.
    QList<QByteArray> lines = lock.readAll().split('\n');
    lock.close();
    crashed.release();
    QProcess gone;
    gone.start("true");
    ASSERT_TRUE(gone.waitForStarted());
    // The number has to be read while QProcess still counts the process as running, as it returns
    // 0 afterwards. After waitForFinished it names a process that has ended, just what a crashed
    // owner leaves behind.
    const qint64 deadPid = gone.processId();
    ASSERT_TRUE(gone.waitForFinished());
    lines[0] = QByteArray::number(deadPid);
    ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
    lock.write(lines.join('\n'));
    lock.close();
    SingleInstance next("Stale Program");
    EXPECT_TRUE(next.tryAcquire());
}

TEST(SpecialFolders, KnownFoldersEndWithASlashAndUnknownOnesAreEmpty)
{
    cSpecialFolders folders;
    const QString docs = folders.GetSpecialFolder(folder::Documents);
    EXPECT_TRUE(docs.endsWith('/'));
    EXPECT_TRUE(docs.startsWith(QDir::homePath()));
    EXPECT_TRUE(folders.GetSpecialFolder(folder::AppData).startsWith(qEnvironmentVariable("XDG_DATA_HOME")));
    EXPECT_TRUE(folders.GetSpecialFolder(folder::Desktop).endsWith('/'));
    EXPECT_EQ(folders.GetSpecialFolder(0x7F), "");
    EXPECT_EQ(folders.GetSpecialFolder(-1), "");
    EXPECT_EQ(folders.GetSpecialFolder(0x24), ""); // the system folder has no counterpart here
}
