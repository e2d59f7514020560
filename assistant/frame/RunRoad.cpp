/*
 * Walks the running assistant through a fixed list of steps and saves pictures on the way. The
 * constructor fills the list and starts a 500 ms timer; at each timeout tick() looks at the
 * current step only, waits while its condition is false, then acts and moves on. A child process
 * plays a second chat member: steps write command lines to its input, and its output gathers in
 * m_said, which some conditions search. The list order matters, since later steps rely on the
 * conversation, windows and second member that earlier ones brought about. confirmNextBox() works
 * beside the list with a timer of its own.
 */
#include "assistant/frame/RunRoad.h"

#ifdef QEM_RUN_DRIVER

#include "assistant/chat/ChatFeatures.h"
#include "assistant/chat/ChatPanes.h"
#include "assistant/chat/FrmPilo_Msg.h"
#include "assistant/core/ChatLink.h"
#include "assistant/core/PiloGlobals.h"
#include "assistant/frame/FrmPilo_Hide.h"
#include "assistant/frame/FrmPilo_Main.h"
#include "assistant/frame/PILO_XW_MDL_SETTING.h"
#include "assistant/frame/WebEditMenu.h"
#include "common/TipBox.h"
#include "platform/Form.h"
#include "platform/MessageBox.h"
#include "platform/Timer.h"
#include "platform/WebPane.h"

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QLoggingCategory>
#include <QMenu>
#include <QPointer>
#include <QProcess>
#include <QWebEngineView>

#include <functional>

Q_LOGGING_CATEGORY(lcRunRoad, "pilo.road", QtInfoMsg)

namespace pilo {

namespace {

FrmPilo_Main* mainWindow() { return FrmPilo_Main::instance(); }

// A picture of every window of the library on the screen, tagged with the step.
void pictures(const QString& step)
{
    for (platform::Form* f : platform::openForms(QLatin1String(kLibraryOwner)))
        if (f->isVisible())
            f->saveSnapshot(step);
}

// A picture of a menu that stands open.
void menuPicture(QMenu* menu, const QString& name)
{
    const QString folder = platform::Form::snapshotFolder();
    // An empty snapshot folder turns menu pictures off, so the steps that open menus still run
    // without saving anything.
    if (folder.isEmpty() || !menu)
        return;
    // Saving a picture does not create missing folders, so the folder has to be there first.
    QDir().mkpath(folder);
    menu->grab().save(QDir(folder).filePath(QStringLiteral("menu-%1.png").arg(name)), "PNG");
}


// Sends a key press and its release without modifiers. sendEvent delivers at once, so the handlers
// have run when this returns and the events may live on the stack. A null target, such as a window
// that was not found, is ignored.
void key(QWidget* target, int keyCode)
{
    if (!target)
        return;
    QKeyEvent press(QEvent::KeyPress, keyCode, Qt::NoModifier);
    QKeyEvent release(QEvent::KeyRelease, keyCode, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &press);
    QCoreApplication::sendEvent(target, &release);
}

// The run's member after the login: a second member talks with him, and he opens every
// sub-command's window, the side windows, the menus, hides the assistant and brings it back,
// then closes it. One step at a time, each when what it needs has come.
class RunRoad : public QObject {
public:
    // tick() polls `ready` until it holds or the wait runs out, then runs `act` once; `name`
    // serves the log.
    struct Step {
        QString name;
        std::function<bool()> ready; // empty: at once
        std::function<void()> act;
    };

    RunRoad() : m_timer(new platform::Timer(500, this))
    {
        connect(m_timer, &platform::Timer::timeout, this, [this] { tick(); });
        // The output is only ever appended, so a condition also holds when its text arrived before
        // its step came up.
        connect(&m_peer, &QProcess::readyReadStandardOutput, this, [this] { m_said += QString::fromUtf8(m_peer.readAllStandardOutput()); });
        build();
        m_timer->start();
    }
    // Ends a second member that is still running: it is asked to quit, given up to 5 seconds, then
    // killed. After a full run it has normally left already in the "second-member-leaves" step.
    ~RunRoad() override
    {
        if (m_peer.state() != QProcess::NotRunning) {
            m_peer.write("quit\n");
            if (!m_peer.waitForFinished(5000))
                m_peer.kill();
        }
    }

private:
    void add(const QString& name, std::function<bool()> ready, std::function<void()> act)
    {
        m_steps.append({name, std::move(ready), std::move(act)});
    }
    // A step's pictures a moment after it acted, when its pages have come.
    void settle(const QString& name)
    {
        // Two empty steps let time pass without blocking the event loop. If the window opened at 0
        // ms, these three steps fall at about 500, 1000 and 1500 ms, so the pictures come about a
        // second and a half after the act.
        add(name, {}, [] {});
        add(name + QStringLiteral("-pause"), {}, [] {});
        add(name + QStringLiteral("-pictures"), {}, [name] { pictures(name); });
    }

    void build()
    {
        const QString peerLogin = qEnvironmentVariable("QEM_RUN_PEER_LOGIN"); // e-mail:password:chat name
        // Takes everything from the third field on, so a chat name may itself hold colons:
        // "a:b:c:d" gives "c:d". The password is a single field and cannot.
        const QString peerName = peerLogin.section(QLatin1Char(':'), 2);
        add(QStringLiteral("chat"), [] { return mainWindow() && mainWindow()->chatLink() && mainWindow()->chatLink()->table().size() > 0; },
            [] { pictures(QStringLiteral("chat")); });
        add(QStringLiteral("second-member"), {}, [this, peerLogin] {
            // Only the part of ChatHost before the first colon is passed; the port goes as an
            // argument of its own.
            m_peer.start(qEnvironmentVariable("QEM_RUN_PEER"),
                         {globals().ChatHost.section(QLatin1Char(':'), 0, 0), QString::number(ChatLink::chatPort())});
            // QProcess keeps what is written until the process has started, so there is no wait
            // here. The four values are filled in by one arg() call, so a "%1" inside a password
            // is not replaced again.
            m_peer.write(QStringLiteral("signin %1 %2 %3\nlogin %4\nconnect\n")
                             .arg(globals().BaseURL, peerLogin.section(QLatin1Char(':'), 0, 0), peerLogin.section(QLatin1Char(':'), 1, 1),
                                  peerLogin.section(QLatin1Char(':'), 2))
                             .toUtf8());
        });
        add(QStringLiteral("second-member-online"),
            [this] { return m_said.contains(QStringLiteral("list\n")) && mainWindow()->onlineFigure().startsWith(QLatin1Char('2')); },
            [] { pictures(QStringLiteral("second-member-online")); });
        add(QStringLiteral("line-received"), {}, [this, peerName] {
            Q_UNUSED(peerName)
            m_peer.write(QStringLiteral("say %1 你好！今天的议题你看了吗？\n").arg(mainWindow()->chatLink()->me().name).toUtf8());
        });
        // Waits until the peer's line has reached its section, so the conversation opens with
        // something in it.
        add(QStringLiteral("conversation"), [peerName] { return mainWindow()->chatPanes()->sectionLines(peerName) > 0; }, [peerName] {
            mainWindow()->chatPanes()->ShowChatName(peerName, false);
        });
        add(QStringLiteral("typed"), {}, [] {
            platform::WebPane* input = mainWindow()->WBto;
            input->setElementValue(QStringLiteral("txt"), QStringLiteral("看了，很有意思。"));
            // The focus is set one step ahead of Enter, which gives the page a tick to take it.
            input->runScript(QStringLiteral("document.getElementById('txt').focus()"));
            pictures(QStringLiteral("typed"));
        });
        add(QStringLiteral("enter"), {}, [] {
            platform::WebPane* input = mainWindow()->WBto;
            // A web engine view hands its input to an inner widget, its focus proxy; keys sent to
            // the view itself would not reach the page. The view is used only while there is no
            // proxy.
            key(input->view()->focusProxy() ? input->view()->focusProxy() : input->view(), Qt::Key_Return);
        });
        // The proof is taken at the far end: the step waits for the peer to print a private line.
        add(QStringLiteral("line-sent"), [this] { return m_said.contains(QStringLiteral("private ")); },
            [] { pictures(QStringLiteral("line-sent")); });

        // Every sub-command of the tools tab but the second line, which has a run of its own
        // ("assistant secondline") and would have to be ended before the assistant can end.
        add(QStringLiteral("tools"), {}, [] { mainWindow()->clickTab(2); });
        for (int k : {1, 2, 3, 4, 5, 7}) {
            add(QStringLiteral("tool-%1").arg(k), {}, [k] {
                // The buttons are counted when the step runs, not when the list is built; a number
                // beyond the last button does nothing.
                if (k <= int(mainWindow()->subButtons().size()))
                    mainWindow()->clickSub(k);
            });
            settle(QStringLiteral("tool-%1").arg(k));
        }
        // The side windows of the "更多服务" menu.
        add(QStringLiteral("more-services"), {}, [] {
            mainWindow()->ButtonClick(1, 1);
            QMenu* menu = mainWindow()->MnuMore;
            // popup() returns at once, where exec() would wait for a choice, so the menu can be
            // pictured and hidden within the same step.
            menu->popup(mainWindow()->mapToGlobal(QPoint(200, 200)));
            menuPicture(menu, QStringLiteral("more-services"));
            menu->hide();
        });
        for (int item : {1, 2, 3, 4, 5, 6, 7}) {
            add(QStringLiteral("more-%1").arg(item), {}, [item] { mainWindow()->moreServices(item); });
            settle(QStringLiteral("more-%1").arg(item));
        }
        // The member menu, the member list's menu and the conversation pane's menu.
        add(QStringLiteral("member-menu"), {}, [peerName] {
            mainWindow()->ButtonClick(1, 1);
            ChatFeatures* features = mainWindow()->chatFeatures();
            features->InfoShow(peerName, false);
            menuPicture(features->infoMenu(), QStringLiteral("member"));
            features->infoMenu()->hide();
        });
        add(QStringLiteral("list-menu"), {}, [] {
            mainWindow()->UrListContextMenu();
            menuPicture(mainWindow()->mnuxw, QStringLiteral("member-list"));
            mainWindow()->mnuxw->hide();
        });
        add(QStringLiteral("chat-menu"), {}, [] {
            mainWindow()->mnuchat->popupAt(mainWindow()->WBChat, QPoint(40, 40));
            menuPicture(mainWindow()->mnuchat, QStringLiteral("conversation"));
            mainWindow()->mnuchat->hide();
        });
        // F8 hides everything behind the strip; F8 on the strip brings it back.
        add(QStringLiteral("hide"), {}, [] { key(mainWindow(), Qt::Key_F8); });
        add(QStringLiteral("hidden"), {}, [] { pictures(QStringLiteral("hidden")); });
        // The strip is looked up when the step runs. If it is not found, key() does nothing and
        // the next step waits for the main window until its time is up.
        add(QStringLiteral("back"), {}, [] { key(platform::findForm(QStringLiteral("FrmPilo_Hide"), QLatin1String(kLibraryOwner)), Qt::Key_F8); });
        add(QStringLiteral("shown-again"), [] { return mainWindow()->isVisible(); }, [] { pictures(QStringLiteral("back")); });
        // The second member leaves, then the member closes the assistant.
        add(QStringLiteral("second-member-leaves"), {}, [this] { m_peer.write("close\nquit\n"); });
        add(QStringLiteral("departure"), [] { return mainWindow()->onlineFigure().startsWith(QLatin1Char('1')); },
            [] { pictures(QStringLiteral("departure")); });
        // The tabbed browser holds several pages: closing it asks, and the member says OK.
        add(QStringLiteral("close-browser"), {}, [] {
            if (platform::Form* browser = platform::findForm(QStringLiteral("FrmPilo_IE"), QLatin1String(kLibraryOwner))) {
                // The answer is arranged before Unload(), because Unload() brings up the question
                // and may not return until it is answered.
                confirmNextBox(QStringLiteral("asked"));
                browser->Unload();
            }
        });
        add(QStringLiteral("close"), {}, [this] {
            // Nobody is there to answer a system box on the way out: it takes its neutral
            // answer and is written to the log.
            static auto* boxes = new platform::MsgBoxScript;
            boxes->setFailureHandler([](const QString& why) { qCWarning(lcRunRoad).noquote() << "a box on the way out:" << why; });
            m_timer->stop();
            qCInfo(lcRunRoad) << "the road is done; the member closes the assistant";
            mainWindow()->Unload(platform::UnloadMode::UserClose);
            // This closure is running inside tick(), so the object must not be deleted on the
            // spot; deleteLater() lets both return first.
            deleteLater();
        });
    }

    void tick()
    {
        if (m_index >= m_steps.size())
            return;
        const Step& step = m_steps[m_index];
        // Checked before each step, the first included, so the main window must exist by the first
        // timeout. Once it is gone the timer stops for good, since the steps use it without
        // testing.
        if (!mainWindow()) {
            qCWarning(lcRunRoad) << "the main window is gone at" << step.name;
            m_timer->stop();
            return;
        }
        m_waitedMs += 500;
        if (step.ready && !step.ready()) {
            // The 60th failed check brings the wait to 30000 ms; the step then acts although its
            // condition never held, so one missing reply does not stop the run.
            if (m_waitedMs < 30000)
                return;
            qCWarning(lcRunRoad) << "gave up waiting at" << step.name << "and goes on";
        }
        qCInfo(lcRunRoad).noquote() << "step" << step.name;
        // The wait and the index move on before the act. An act may open a box with an event loop
        // of its own, in which the timer keeps firing; a nested tick() must find the next step,
        // not this one again.
        m_waitedMs = 0;
        ++m_index;
        const std::function<void()> act = step.act;
        act();
    }

    platform::Timer* m_timer;
    QProcess m_peer;
    QString m_said;
    QList<Step> m_steps;
    int m_index = 0;
    qint64 m_waitedMs = 0;
};

} // namespace

void scheduleRunRoad()
{
    if (qEnvironmentVariableIsEmpty("QEM_RUN_PEER") || qEnvironmentVariableIsEmpty("QEM_RUN_PEER_LOGIN"))
        return;
    // The object has no parent and deletes itself in the "close" step.
    new RunRoad;
}

// Returns at once and polls every 300 ms, with no time limit, until a tip box is visible, has its
// page shown and is unanswered. A box already open at the call counts too.
void confirmNextBox(const QString& pictureTag)
{
    auto* poll = new platform::Timer(300, qApp);
    QObject::connect(poll, &platform::Timer::timeout, qApp, [poll, pictureTag] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<common::TipBox*>(w);
            if (!box || !box->isVisible() || !box->isPageShown() || box->isAnswered())
                continue;
            // Stopped before the picture and the key, so that no further timeout can answer a
            // second box. The timer is inside its own signal here, hence deleteLater().
            poll->stop();
            poll->deleteLater();
            box->saveSnapshot(pictureTag);
            box->pressKey(13);
            return;
        }
    });
    poll->start();
}

} // namespace pilo

#endif
