#include "assistant/frame/FrmPilo_Main.h"

#include "assistant/core/ErrRecord.h"
#include "assistant/core/MeInfo.h"
#include "assistant/core/PiloGlobals.h"
#include "assistant/core/PiloLogin.h"
#include "assistant/core/PubClass_MDL.h"
#include "assistant/frame/FrmFuncWB.h"
#include "assistant/frame/FrmPilo_WB.h"
#include "assistant/frame/MainStatus.h"
#include "assistant/frame/PILO_XW_MDL_SETTING.h"
#include "common/CallerToken.h"
#include "common/ErrorReport.h"
#include "common/UrlEncode.h"
#include "platform/Clock.h"
#include "platform/Screen.h"
#include "platform/Settings.h"
#include "platform/WebPane.h"

#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

namespace pilo {

namespace {

QPointer<FrmPilo_Main> g_main;
MainSeams g_mainSeams;

// Reads the children of the page's element "ts" as JSON.
const char* kReadTs = R"((function () {
  var ts = document.getElementById('ts');
  if (!ts) return '';
  var tabs = [];
  for (var i = 0; i < ts.children.length; i++) {
    var t = ts.children[i], kids = [];
    for (var j = 0; j < t.children.length; j++) {
      var c = t.children[j];
      kids.push({title: c.getAttribute('title') || '', type: c.getAttribute('type') || '', url: c.getAttribute('url') || ''});
    }
    tabs.push({'class': t.getAttribute('class') || '', title: t.getAttribute('title') || '', type: t.getAttribute('type') || '', children: kids});
  }
  return JSON.stringify(tabs);
})())";

const QString kSelectedStyle = QStringLiteral("QPushButton{background:rgb(50,150,220);color:rgb(250,250,200);border:1px solid rgb(207,207,177);padding:2px 8px}");
const QString kNormalStyle = QStringLiteral("QPushButton{background:transparent;color:rgb(90,40,0);border:none;padding:2px 8px}");
const QString kSelectedTabStyle = QStringLiteral("QPushButton{background:rgb(240,233,233);color:rgb(180,0,0);border:1px solid black}");

QString normalTabStyle(int k)
{
    const QColor c = tabColour(k, QColor(126, 165, 195));
    return QStringLiteral("QPushButton{background:%1;color:rgb(240,255,240);border:1px solid rgb(240,240,240)}").arg(c.name());
}

} // namespace

MainSeams& mainSeams() { return g_mainSeams; }
FrmPilo_Main* FrmPilo_Main::instance() { return g_main; }

FrmPilo_Main::FrmPilo_Main() : platform::Form(QStringLiteral("FrmPilo_Main"), QLatin1String(kLibraryOwner))
{
    setBackColor(QColor(240, 233, 233));
    setCaption(QStringLiteral("PiloKorvane助手 2011"));
    m_strip = new QWidget(this);
    m_strip->setObjectName(QStringLiteral("PicSubCmdBar"));
    auto* stripLayout = new QHBoxLayout(m_strip);
    stripLayout->setContentsMargins(0, 0, 0, 0);
    stripLayout->setSpacing(0);
    stripLayout->addStretch();
    m_paneArea = new QWidget(this);
    m_paneArea->setObjectName(QStringLiteral("WB0"));
    PicCAbg = new QLabel(QStringLiteral("聊天室"), this);
    PicCAbg->setObjectName(QStringLiteral("PicCAbg"));
    PicCAbg->setStyleSheet(QStringLiteral("background:white"));
    PicCAbg->hide();
    const char* tips[] = {"提示", "声音", "音乐"};
    for (int i = 0; i < 3; ++i) {
        PicCmd[i] = new QPushButton(this);
        PicCmd[i]->setObjectName(QStringLiteral("PicCmd%1").arg(i + 1));
        PicCmd[i]->setToolTip(QString::fromUtf8(tips[i]));
    }
    // Without an audio output the assistant is muted, and the sound and music buttons are off.
    soundMuted() = !HasWaveDevice();
    PicCmd[1]->setEnabled(!soundMuted());
    PicCmd[2]->setEnabled(!soundMuted());
    PicCmd[1]->setText(soundMuted() ? QStringLiteral("×") : QStringLiteral("♪"));
    connect(PicCmd[1], &QPushButton::clicked, this, [this] {
        soundMuted() = !soundMuted();
        PicCmd[1]->setText(soundMuted() ? QStringLiteral("×") : QStringLiteral("♪"));
    });
    connect(PicCmd[2], &QPushButton::clicked, this, [] {
        ASound(QStringLiteral("CLICK"));
        if (g_mainSeams.openKind)
            g_mainSeams.openKind(QStringLiteral("exe_music"));
    });
    connect(this, &platform::Form::queryUnload, this, &FrmPilo_Main::onQueryUnload);
    setDeleteOnUnload(true);
}

void FrmPilo_Main::layoutPanes()
{
    platform::moveControl(m_strip, 270, 770, ScaleWidth() - 540, 400);
    platform::moveControl(m_paneArea, 120, 1260, ScaleWidth() - 240, ScaleHeight() - 1700);
    PicCAbg->setGeometry(m_paneArea->geometry());
    for (int i = 0; i < 3; ++i)
        platform::moveControl(PicCmd[i], ScaleWidth() - 300 * (i + 1), ScaleHeight() - 315, 240, 240);
    for (platform::WebPane* b : std::as_const(m_browsers))
        b->setGeometry(m_paneArea->geometry());
}

bool FrmPilo_Main::GetTS()
{
    try {
        auto* loader = new FrmFuncWB;
        QString html;
        const bool loaded = loader->loadPage(globals().BaseURL + QStringLiteral("/group/private/xw/ts2011.asp"), QString(), &html);
        const QString json = loaded ? loader->WB->evaluate(QLatin1String(kReadTs)).toString() : QString();
        loader->Unload();
        bool ok = false;
        const QList<TsPageTab> tabs = tsTabsFromJson(json.toUtf8(), &ok);
        if (!ok)
            return false;
        TsMember member;
        member.vipMonths = meInfo().vipMonths;
        member.developer = !developerAccount().isEmpty() && meInfo().memberName == developerAccount();
        member.name = meInfo().memberName;
        member.index = QString::number(meInfo().index);
        member.chatWebUrl = globals().ChatWebURL;
        member.legacyHost = legacyHostAddress();
        m_table = buildTsTable(tabs, member);
        return true;
    } catch (const common::Error& e) {
        ErrRecord(QStringLiteral("Frmlogin_GetTS"), e.number, e.description);
        return false;
    }
}

bool FrmPilo_Main::start()
{
    try {
        m_startTime = common::token::formatTime(platform::clock().now());
        const QSize screen = platform::screenSizePixels();
        const double width = MaxFormWidth();
        Move(0, 300, width, screen.height() * 15.0 - 1000);
        move((screen.width() - this->width()) / 2, 20);
        if (!GetTS()) {
            hide();
            Unload();
            return false;
        }
        layoutPanes();
        for (int n = 1; n <= tabCount(m_table); ++n) {
            auto* b = new QPushButton(m_table[tabRow(m_table, n)].title, this);
            b->setObjectName(QStringLiteral("PicTop%1").arg(n));
            b->setStyleSheet(normalTabStyle(n));
            connect(b, &QPushButton::clicked, this, [this, n] { clickTab(n); });
            m_tabs << b;
        }
        double left = 1560;
        for (QPushButton* b : std::as_const(m_tabs)) {
            const double w = b->sizeHint().width() * 15.0 + 360;
            platform::moveControl(b, left, 150, w, 420);
            left += w + 70;
        }
        ButtonClick(1, 1);
        if (globals().standAlone)
            Show(false);
        else
            setFormTag(this, QStringLiteral("hidden"));
        return true;
    } catch (const common::Error& e) {
        ErrRecord(QStringLiteral("FrmPilo_Main_Form_Load"), e.number, e.description);
        return false;
    }
}

void FrmPilo_Main::ButtonClick(int top, int sub)
{
    m_selected[top] = sub;
    clickTab(top);
}

void FrmPilo_Main::clickTab(int tab)
{
    try {
        if (tab == m_currentTab || tab < 1 || tab > m_tabs.size())
            return;
        if (m_currentTab > 0)
            m_tabs[m_currentTab - 1]->setStyleSheet(normalTabStyle(m_currentTab));
        m_tabs[tab - 1]->setStyleSheet(kSelectedTabStyle);
        qDeleteAll(m_subs);
        m_subs.clear();
        const int wanted = m_selected.value(tab);
        m_currentTab = tab;
        m_selected[tab] = 0;
        m_subRows = subCommandRows(m_table, tab);
        auto* layout = static_cast<QHBoxLayout*>(m_strip->layout());
        int clicked = 0;
        for (int k = 1; k <= m_subRows.size(); ++k) {
            const TsItem& row = m_table[m_subRows[k - 1]];
            auto* b = new QPushButton(QStringLiteral("%1.%2").arg(k).arg(row.title), m_strip);
            b->setObjectName(QStringLiteral("PicSubCmd%1").arg(k));
            b->setProperty("tag", subCommandAddress(row.url, globals().BaseURL));
            b->setStyleSheet(kNormalStyle);
            connect(b, &QPushButton::clicked, this, [this, k] { clickSub(k); });
            layout->insertWidget(k - 1, b);
            m_subs << b;
            if (row.lastChosen && !clicked)
                clicked = k;
        }
        if (!clicked) {
            PicCAbg->hide();
            clicked = wanted > 0 && wanted <= m_subs.size() ? wanted : 1;
        }
        clickSub(clicked);
    } catch (const common::Error& e) {
        ErrRecord(QStringLiteral("FrmPilo_Main_PicTop_Click"), e.number, e.description, tab);
    }
}

void FrmPilo_Main::clickSub(int k)
{
    try {
        if (k < 1 || k > m_subRows.size())
            return;
        const int row = m_subRows[k - 1];
        TsItem& item = m_table[row];
        if (item.type.startsWith(QLatin1String("exe_"))) {
            if (g_mainSeams.openKind)
                g_mainSeams.openKind(item.type);
            return;
        }
        const int previous = m_selected.value(m_currentTab);
        if (previous > 0 && previous <= m_subRows.size()) {
            m_table[m_subRows[previous - 1]].lastChosen = 0;
            m_subs[previous - 1]->setStyleSheet(kNormalStyle);
        }
        item.lastChosen = 1;
        m_subs[k - 1]->setStyleSheet(kSelectedStyle);
        m_selected[m_currentTab] = k;
        if (item.type == QLatin1String("xw")) {
            PicCAbg->show();
            PicCAbg->raise();
            return;
        }
        PicCAbg->hide();
        const QString address = m_subs[k - 1]->property("tag").toString();
        if (item.browserNumber == 0) {
            item.browserNumber = ++m_highestBrowser;
            auto* pane = new platform::WebPane(this);
            pane->setObjectName(QStringLiteral("WB%1").arg(item.browserNumber));
            pane->setGeometry(m_paneArea->geometry());
            m_browsers.insert(item.browserNumber, pane);
        }
        platform::WebPane* pane = m_browsers.value(item.browserNumber);
        pane->setGeometry(m_paneArea->geometry());
        pane->show();
        pane->raise();
        if (!samePage(pane->url().toString(), address)) {
            globals().lastWebToUrl.clear();
            WebTo(address, QString(), pane);
        }
    } catch (const common::Error& e) {
        ErrRecord(QStringLiteral("FrmPilo_Main_PicSubCmd_click"), e.number, e.description);
    }
}

void FrmPilo_Main::ShowChat(bool show)
{
    m_chatShown = show;
    if (show) {
        if (isVisible())
            Unload(platform::UnloadMode::UserClose);
        clickTab(1);
    } else if (!globals().standAlone) {
        clickTab(2);
    }
    Show(false);
}

void FrmPilo_Main::onQueryUnload(bool* cancel, int mode)
{
    try {
        PiloGlobals& g = globals();
        if (!g.standAlone && (mode == int(platform::UnloadMode::UserClose) || exitRequest)) {
            *cancel = true;
            exitRequest = false;
            for (platform::Form* f : platform::openForms(QLatin1String(kLibraryOwner)))
                if (qobject_cast<FrmPilo_WB*>(f))
                    f->Unload();
            HideForms();
            g.state = QStringLiteral("HIDE.");
            return;
        }
        hide();
        // The typed-text scratch file goes only when the member's name is a plain file name.
        const QString name = meInfo().memberName;
        if (!name.isEmpty() && !name.contains(QLatin1Char('/')) && name != QLatin1String(".") && name != QLatin1String(".."))
            QFile::remove(platform::programFolder() + QLatin1Char('/') + name + QStringLiteral(".keypress.txt"));
        QString answer;
        if (g.standAlone && meInfo().loginCounter.endsWith(QLatin1Char('1'))) {
            const qint64 minutes = common::token::parseTime(m_startTime).value_or(platform::clock().now()).secsTo(platform::clock().now()) / 60;
            Pilo_UrlToGo(g.BaseURL + QStringLiteral("/group/private/xw/xw_exit.asp?ver=4.") + revision() + QStringLiteral("&id=") +
                             common::url::URLEnCode(name) + QStringLiteral("&m=") + QString::number(minutes),
                         QStringLiteral("等候与您再次相逢"), {}, false);
        } else {
            InetFunc(g.BaseURL + QStringLiteral("/group/private/xw/xw_exit.asp?id=") + common::url::URLEnCode(name), answer);
            if (g.standAlone)
                g.state = QStringLiteral("END.");
        }
        InetFunc(g.ChatWebURL + QStringLiteral("/2008/pubxw/exit.asp"), answer);
    } catch (const common::Error& e) {
        ErrRecord(QStringLiteral("Form_QueryUnload"), e.number, e.description);
    }
}

void loadMainWindow()
{
    if (g_main)
        g_main->Unload(platform::UnloadMode::Code);
    g_main = new FrmPilo_Main;
    g_main->Load();
    g_main->start();
}

} // namespace pilo
