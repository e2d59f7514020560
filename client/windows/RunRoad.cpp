#include "client/windows/RunRoad.h"

#include "client/core/ClientActions.h"
#include "client/core/ClientState.h"
#include "client/windows/FrmIntro.h"
#include "client/windows/FrmSingleExp.h"
#include "client/windows/FrmTestList.h"
#include "platform/Clock.h"
#include "platform/Form.h"
#include "platform/PictureBox.h"
#include "platform/TipBoxScript.h"
#include "platform/Timer.h"
#include "platform/WebPane.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <memory>

namespace qemm {

namespace {

// The questionnaire the run's member takes (charged, paid from the sample member's balance).
const char kRunTestLink[] = "/qem/about/302.asp";
const QString kEngineOwner = QStringLiteral("QEM2010");
constexpr int kTickMs = 500;
constexpr qint64 kRunLimitMs = 240000;

// The steps of the road, each taken when the window it waits for is ready.
class RunRoad : public QObject {
public:
    explicit RunRoad(bool wholeRoad)
        : m_wholeRoad(wholeRoad), m_timer(new platform::Timer(kTickMs, this)), m_started(platform::clock().monotonicMs())
    {
        QObject::connect(m_timer, &platform::Timer::timeout, this, [this] { tick(); });
        m_timer->start();
    }

private:
    enum class Step { IndexPage, Introduction, QuestionPage, TestFace, Items, Report };

    void tick()
    {
        if (m_busy)
            return; // a step is still running (a nested wait inside it lets the timer fire)
        m_busy = true;
        try {
            if (!m_unexpectedBox.isEmpty()) {
                qCWarning(lcClient).noquote() << "the run's member met a box it had no answer for and ends the road:"
                                              << m_unexpectedBox;
                finish();
            } else if (platform::clock().monotonicMs() - m_started > kRunLimitMs) {
                qCWarning(lcClient) << "the run's member stopped waiting at step" << int(m_step);
                finish();
            } else {
                step();
            }
        } catch (...) {
            finish();
        }
        m_busy = false;
    }

    void step()
    {
        switch (m_step) {
        case Step::IndexPage: {
            FrmTestList* main = FrmTestList::current();
            if (!main || !main->picWB()->isVisible() || main->PicWaiting()->isVisible() || main->WB()->isLoading())
                return;
            main->saveSnapshot(QStringLiteral("index"));
            if (!m_wholeRoad) {
                finish();
                return;
            }
            m_step = Step::Introduction;
            main->WB()->runScript(QStringLiteral("document.querySelector('a[href=\"%1\"]').click()").arg(QLatin1String(kRunTestLink)));
            return;
        }
        case Step::Introduction: {
            FrmIntro* intro = FrmIntro::current();
            if (!intro || intro->address() != state().MainSite + intro->aboutPath() || intro->WB()->isLoading())
                return;
            intro->saveSnapshot(QStringLiteral("about"));
            // The payment's question and its notice, answered as the member would.
            // A box the road does not expect (a deletion, a failed upload) is answered Cancel by
            // the script, never with the answer meant for another box, and ends the road.
            m_tips = std::make_unique<platform::TipBoxScript>();
            m_tips->setFailureHandler([this](const QString& why) {
                if (m_unexpectedBox.isEmpty())
                    m_unexpectedBox = why;
            });
            m_tips->answer(platform::TipBoxAnswer::Confirm, QStringLiteral("确定立即支付心理测评费吗"));
            m_tips->answer(platform::TipBoxAnswer::Confirm, QStringLiteral("在线支付成功"));
            m_step = Step::QuestionPage;
            intro->PicSubCmd_Click(4);
            return;
        }
        case Step::QuestionPage: {
            FrmIntro* intro = FrmIntro::current();
            if (!intro || intro->address() != state().MainSite + intro->askPath() || intro->WB()->isLoading())
                return;
            intro->saveSnapshot(QStringLiteral("ask"));
            m_step = Step::TestFace;
            intro->WB()->runScript(QStringLiteral("document.getElementById('askDone').click()"));
            return;
        }
        case Step::TestFace: {
            platform::Form* face = platform::findForm(QStringLiteral("FrmFace"), kEngineOwner);
            QWidget* start = face ? face->findChild<QWidget*>(QStringLiteral("PicSubCmd(4)")) : nullptr;
            if (!face || !face->isVisible() || !start)
                return;
            m_step = Step::Items;
            click(start);
            return;
        }
        case Step::Items: {
            // Every other tick a key ("有点喜欢" on the four-option items): keys come more than
            // the key rule's second and a half apart; a key between items is ignored.
            if (platform::Form* test = platform::findForm(QStringLiteral("FrmTest0"), kEngineOwner);
                test && test->isVisible()) {
                if (!m_itemPictured && m_ticks > 2)
                    m_itemPictured = !test->saveSnapshot(QStringLiteral("item")).isEmpty();
                if (++m_ticks % 4 == 0)
                    key(test, Qt::Key_C);
            }
            if (FrmSingleExp::existing())
                m_step = Step::Report;
            return;
        }
        case Step::Report: {
            FrmSingleExp* report = FrmSingleExp::existing();
            platform::WebPane* pane = report ? report->WB(1) : nullptr;
            if (!pane || pane->isLoading() || report->PicWaiting()->isVisible() ||
                !pane->documentText().contains(QStringLiteral("No.")))
                return;
            // One more tick, for the report to be drawn once the waiting panel has gone.
            if (!m_reportSeen) {
                m_reportSeen = true;
                return;
            }
            report->saveSnapshot(QStringLiteral("report"));
            qCInfo(lcClient) << "the run's member reached the report";
            // The report is the run's last picture: the windows that closing it brings (the
            // feedback page) are not pictured.
            qunsetenv("QEM_SNAPSHOT_DIR");
            finish();
            return;
        }
        }
    }

    static void click(QWidget* w)
    {
        const QPointF at(5, 5);
        QMouseEvent press(QEvent::MouseButtonPress, at, w->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(w, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, w->mapToGlobal(at), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(w, &release);
    }

    static void key(QWidget* w, Qt::Key k)
    {
        QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier, QString(QChar(u'a' + (k - Qt::Key_A))));
        QCoreApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, k, Qt::NoModifier, QString(QChar(u'a' + (k - Qt::Key_A))));
        QCoreApplication::sendEvent(w, &release);
    }

    // Ends the client as its closing does; the launcher ends with it.
    void finish()
    {
        m_timer->stop();
        m_tips.reset();
        endClientNow();
        deleteLater();
    }

    bool m_wholeRoad;
    platform::Timer* m_timer;
    qint64 m_started;
    Step m_step = Step::IndexPage;
    bool m_busy = false;
    bool m_itemPictured = false;
    bool m_reportSeen = false;
    int m_ticks = 0;
    QString m_unexpectedBox;
    std::unique_ptr<platform::TipBoxScript> m_tips;
};

} // namespace

void startRunRoad()
{
    const QString mode = qEnvironmentVariable("QEM_RUN_ROAD");
    if (mode != QLatin1String("main") && mode != QLatin1String("road"))
        return;
    new RunRoad(mode == QLatin1String("road"));
}

} // namespace qemm
