// The right-click menus, toolbars and progress strips of the assistant's web windows, the
// tabbed browser, the main pane and the music box and reading room, with real right clicks in
// pages of the stand-in service (as "another site" under the name localhost).
#include "AssistantFixture.h"

#include "assistant/core/Favorites.h"
#include "assistant/core/WebSave.h"
#include "assistant/frame/FrmPilo_IE.h"
#include "assistant/frame/FrmPilo_IESave.h"
#include "assistant/frame/FrmPilo_Music.h"
#include "assistant/frame/FrmPilo_WB.h"
#include "assistant/frame/MainWebPane.h"
#include "assistant/frame/WebEditMenu.h"
#include "platform/Inet.h"
#include "platform/Label.h"
#include "platform/PictureBox.h"
#include "platform/WebPane.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QTest>
#include <QWebEngineView>

namespace {

class AssistantWebMenus : public AssistantFixture {
protected:
    void SetUp() override
    {
        AssistantFixture::SetUp();
        platform::setSetting(QStringLiteral("Assistant/OwnDomainList"), QStringLiteral("korvane.com,127.0.0."));
        m_foreign = m_service.baseUrl().replace(QStringLiteral("127.0.0.1"), QStringLiteral("localhost"));
        const QString own = m_service.baseUrl();
        // A picture of this site inside a link, one of another site, a text box, plain text, and
        // a link to the page itself.
        m_service.server().addPage(QStringLiteral("/site/menus.html"), [own](service::Call& call) {
            call.answer(QStringLiteral(
                "<html><head><title>图片页</title></head><body style='margin:0'>"
                "<a id=link href=\"/site/next.html\"><img id=pic src=\"/foreign/a.gif\" alt=\"小图\" style=\"width:120px;height:60px\"></a>"
                "<img id=far src=\"%1/foreign/b.jpg\" alt=\"远图\" style=\"width:120px;height:60px\">"
                "<p><input id=box style=\"width:200px\"></p><p id=plain>纯文字 plain</p>"
                "<p><a id=self href=\"#\">顶部</a></p><div style=\"height:3000px\"></div></body></html>")
                            .arg(own));
        });
        m_service.server().addPage(QStringLiteral("/site/next.html"), [](service::Call& call) {
            call.answer(QStringLiteral("<html><head><title>下一页</title></head><body><p id=plain>第二页</p></body></html>"));
        });
        for (const char* path : {"/2005/online/room.asp", "/2005/ques/long.asp", "/group/private/xw/xw_face.asp"})
            m_service.server().addPage(QString::fromLatin1(path), [](service::Call& call) {
                call.answer(QStringLiteral("<html><head><title>服务页</title></head><body><p id=plain>服务页 page</p>"
                                           "<form><textarea id=box></textarea></form><div style=\"height:3000px\"></div></body></html>"));
            });
    }
    void TearDown() override
    {
        meInfo().vip = false;
        AssistantFixture::TearDown();
    }
    void logIn()
    {
        logInMember();
        ASSERT_FALSE(meInfo().vip);
        globals().BaseURL = m_service.baseUrl();
    }
    static bool loaded(platform::WebPane* pane, const QString& address)
    {
        return platform::waitUntil([&] { return pane->url().toString() == address && !pane->isLoading(); }, 20000);
    }
    // A member's click on an element of the pane that leads to `address`, given again while the
    // page has not moved (a page just shown may not take input yet). Only a page the member
    // acted on stays in the way back: the engine steps over a page that script alone left.
    static bool clickThrough(platform::WebPane* pane, const QString& id, const QString& address)
    {
        const QString from = pane->url().toString();
        const std::optional<QPoint> at = elementCentre(pane, id);
        if (!at)
            return false;
        for (int tries = 0; tries < 10; ++tries) {
            if (pane->url().toString() == from && !pane->isLoading())
                QTest::mouseClick(paneInput(pane), Qt::LeftButton, {}, *at);
            if (platform::waitUntil([&] { return pane->url().toString() == address && !pane->isLoading(); }, 1000))
                return true;
        }
        return false;
    }
    static bool picturesLoaded(platform::WebPane* pane)
    {
        return platform::waitUntil(
            [&] { return pane->evaluate(QStringLiteral("Array.prototype.every.call(document.images,function(i){return i.complete})")).toBool(); },
            10000);
    }
    // The numbers of the menu's items that can be chosen.
    static QList<int> enabled(WebEditMenu* menu, int last)
    {
        QList<int> list;
        for (int n = 1; n <= last; ++n)
            if (menu->item(n)->isEnabled() && menu->item(n)->isVisible() && !menu->item(n)->isSeparator())
                list << n;
        return list;
    }
    QList<service::LogEntry> heads(const QString& path)
    {
        QList<service::LogEntry> list;
        for (const service::LogEntry& e : m_service.requestsTo(path))
            if (e.method == "HEAD")
                list << e;
        return list;
    }
    QString m_foreign;
};

TEST_F(AssistantWebMenus, TheWebWindowsMenuFollowsTheClickThePageAndTheMember)
{
    logIn();
    const QString page = m_foreign + QStringLiteral("/site/menus.html");
    FrmPilo_WB* w = webWindowOn(page);
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(picturesLoaded(w->WB));

    // A picture of this site inside a link: "保存图像 ...", its size as the page fetched it.
    ASSERT_TRUE(rightClick(w->WB, QStringLiteral("pic")));
    EXPECT_TRUE(w->mnuedit->isVisible());
    w->mnuedit->hide();
    EXPECT_EQ(w->mnuedit->item(13)->text(), QStringLiteral("保存图像 ..."));
    EXPECT_FALSE(w->mnuedit->item(13)->isSeparator());
    const qint64 pictureBytes = platform::Inet().OpenURLBytes(m_service.baseUrl() + QStringLiteral("/foreign/a.gif")).size();
    ASSERT_GT(pictureBytes, 0);
    const ImageSaveRecord pic = ImageSaveInfo();
    EXPECT_EQ(pic.fileSize, pictureBytes);
    EXPECT_EQ(pic.width, 2);
    EXPECT_EQ(pic.height, 1);
    EXPECT_EQ(pic.src, m_foreign + QStringLiteral("/foreign/a.gif"));
    EXPECT_EQ(pic.alt, QStringLiteral("小图"));
    EXPECT_EQ(pic.pageTitle, QStringLiteral("图片页"));
    EXPECT_EQ(pic.pageUrl, page);
    EXPECT_TRUE(heads(QStringLiteral("/foreign/a.gif")).isEmpty());
    // Not a VIP member: no copy, cut or print; not a field: no paste, cut or delete.
    EXPECT_EQ(enabled(w->mnuedit, 17), (QList<int>{6, 7, 9, 12, 13, 14, 15, 17}));

    // A picture of another site: the page cannot tell its size, a HEAD request does.
    ASSERT_TRUE(rightClick(w->WB, QStringLiteral("far")));
    w->mnuedit->hide();
    EXPECT_EQ(heads(QStringLiteral("/foreign/b.jpg")).size(), 1);
    EXPECT_EQ(ImageSaveInfo().fileSize, pictureBytes);
    EXPECT_EQ(ImageSaveInfo().alt, QStringLiteral("远图"));
    EXPECT_EQ(enabled(w->mnuedit, 17), (QList<int>{6, 7, 9, 12, 13, 17})); // no link

    // The picture saver takes the picture's text and the page.
    w->menuCommand(13);
    FrmPilo_IESave* saver = FrmPilo_IESave::instance(FrmPilo_IESave::Picture);
    ASSERT_TRUE(saver->isVisible());
    EXPECT_EQ(saver->WB->elementValue(QStringLiteral("txtTitle")), QStringLiteral("标题：远图"));
    EXPECT_EQ(saver->WB->elementValue(QStringLiteral("txtInfo")),
              QStringLiteral("图片属性：2×1 / %1Kb").arg(kilobyteText(pictureBytes)));
    saver->Unload();

    // A text box takes paste and delete; plain text none of them, and item 13 is a separator.
    ASSERT_TRUE(rightClick(w->WB, QStringLiteral("box")));
    w->mnuedit->hide();
    EXPECT_TRUE(w->mnuedit->item(13)->isSeparator());
    EXPECT_EQ(enabled(w->mnuedit, 17), (QList<int>{2, 4, 6, 7, 9, 12, 17}));
    // A link to its own page opens nowhere.
    ASSERT_TRUE(rightClick(w->WB, QStringLiteral("self")));
    w->mnuedit->hide();
    EXPECT_EQ(enabled(w->mnuedit, 17), (QList<int>{6, 7, 9, 12, 17}));

    // A VIP member copies, cuts and prints; without a member name only paste is left of 1 to 11.
    meInfo().vip = true;
    platform::ContextMenuEvent field;
    field.tag = QStringLiteral("TEXTAREA");
    ASSERT_TRUE(w->prepareMenu(field));
    EXPECT_EQ(enabled(w->mnuedit, 17), (QList<int>{1, 2, 3, 4, 6, 7, 9, 11, 12, 17}));
    const QString name = meInfo().memberName;
    meInfo().memberName.clear();
    ASSERT_TRUE(w->prepareMenu(field));
    EXPECT_EQ(enabled(w->mnuedit, 17), (QList<int>{2, 12, 17}));
    meInfo().memberName = name;

    // On a chat page of the service: no edit commands and no clipping.
    FrmPilo_WB* chat = webWindowOn(m_service.baseUrl() + QStringLiteral("/2005/online/room.asp"));
    ASSERT_NE(chat, nullptr);
    ASSERT_TRUE(chat->prepareMenu(field));
    EXPECT_EQ(enabled(chat->mnuedit, 17), (QList<int>{9, 11, 17}));
    chat->Unload();
    // A message window shows no menu at all.
    FrmPilo_WB* message = PiloWebFormShow(QStringLiteral("<p id=plain>消息</p>"), QStringLiteral("消息"), false);
    ASSERT_NE(message, nullptr);
    EXPECT_FALSE(message->prepareMenu(field));
    message->Unload();
}

TEST_F(AssistantWebMenus, TheWebWindowsMenuCommandsOpenLinksSaveAndRefresh)
{
    logIn();
    const QString page = m_foreign + QStringLiteral("/site/menus.html");
    FrmPilo_WB* w = webWindowOn(page);
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(rightClick(w->WB, QStringLiteral("pic")));
    w->mnuedit->hide();
    // "新窗口打开": a new web window on the link; "当前窗口打开": the link here.
    const int before = int(openWebWindows().size());
    w->menuCommand(15);
    ASSERT_EQ(openWebWindows().size(), before + 1);
    FrmPilo_WB* opened = openWebWindows().first();
    EXPECT_TRUE(loaded(opened->WB, m_foreign + QStringLiteral("/site/next.html")));
    opened->Unload();
    w->menuCommand(14);
    EXPECT_TRUE(loaded(w->WB, m_foreign + QStringLiteral("/site/next.html")));
    EXPECT_EQ(openWebWindows().size(), before);

    // "保存...": the page's text goes to the clipping saver.
    w->menuCommand(12);
    FrmPilo_IESave* saver = FrmPilo_IESave::instance(FrmPilo_IESave::Clipping);
    ASSERT_TRUE(saver->isVisible());
    EXPECT_EQ(saver->WB->elementValue(QStringLiteral("txtTitle")), QStringLiteral("标题：下一页"));
    EXPECT_EQ(saver->WB->elementValue(QStringLiteral("txtText")), QStringLiteral("第二页"));
    saver->Unload();

    // "开启空白窗口": a blank window.
    w->menuCommand(17);
    ASSERT_EQ(openWebWindows().size(), before + 1);
    EXPECT_EQ(openWebWindows().first()->vMyCap, QStringLiteral("Korvane助手"));
    openWebWindows().first()->Unload();

    // "刷新": a service page is posted again; a member without VIP months is told about printing.
    FrmPilo_WB* own = webWindowOn(m_service.baseUrl() + QStringLiteral("/2005/ques/long.asp"));
    ASSERT_NE(own, nullptr);
    const auto posts = [&] { return m_service.requestsTo(QStringLiteral("/2005/ques/long.asp")).size(); };
    const qsizetype first = posts();
    own->menuCommand(9);
    EXPECT_TRUE(platform::waitUntil([&] { return posts() == first + 1 && !own->WB->isLoading(); }, 20000));
    EXPECT_EQ(m_service.requestsTo(QStringLiteral("/2005/ques/long.asp")).last().method, "POST");
    ScriptedTips tips;
    tips.answer(TipBoxAnswer::Cancel, QStringLiteral("你没有打印本页的权限！<br>本功能仅提供给正式会员使用！"));
    own->menuCommand(11);
}

TEST_F(AssistantWebMenus, TheWebWindowsToolbarStripAndHistory)
{
    logIn();
    const QString page = m_foreign + QStringLiteral("/site/menus.html");
    FrmPilo_WB* w = webWindowOn(page);
    ASSERT_NE(w, nullptr);
    // A foreign page shows its address; the bar reached 100 and goes 100 ms later.
    EXPECT_EQ(w->toolbar->address(), page);
    EXPECT_FALSE(w->toolbar->button(WebToolbar::Back)->isEnabled());
    EXPECT_FALSE(w->toolbar->button(WebToolbar::Stop)->isEnabled());
    EXPECT_EQ(w->strip->lblSay->caption(), QStringLiteral("正在传输 - 100%"));
    EXPECT_TRUE(platform::waitUntil([&] { return !w->strip->PB->isVisible(); }, 5000));
    EXPECT_FALSE(w->PicWaiting->isVisible());
    // The bar takes the box's width past its left 60 twips in proportion.
    w->strip->paint(50);
    EXPECT_EQ(w->strip->lblSay->caption(), QStringLiteral("正在传输 - 50%"));
    EXPECT_NEAR(w->strip->PB->Width(), (w->strip->PicPB->Width() - 60) / 2, 15);
    EXPECT_NEAR(w->strip->PB->Left(), 60, 15);
    EXPECT_EQ(w->strip->PB->image().pixelColor(1, 1), QColor(132, 130, 132));
    // The caption strip takes the opener's caption, cut to the window's width less 3600 twips.
    w->vMyCap = QStringLiteral("一个很长很长很长很长很长很长很长很长很长很长很长很长的窗口标题");
    w->Move(w->Left(), w->Top(), 6000, w->Height());
    const QString fitted = w->fittedCaption();
    EXPECT_FALSE(fitted.isEmpty());
    EXPECT_TRUE(w->vMyCap.startsWith(fitted));
    EXPECT_LE(platform::measureTextTwips(w->font(), fitted).width(), 6000 - 3600);
    EXPECT_GT(platform::measureTextTwips(w->font(), w->vMyCap.left(fitted.size() + 1)).width(), 6000 - 3600);

    // A link opened here: back, then forward.
    const QString next = m_foreign + QStringLiteral("/site/next.html");
    ASSERT_TRUE(clickThrough(w->WB, QStringLiteral("link"), next));
    EXPECT_TRUE(platform::waitUntil([&] { return w->toolbar->button(WebToolbar::Back)->isEnabled(); }, 5000));
    w->toolbarCommand(WebToolbar::Back);
    ASSERT_TRUE(loaded(w->WB, page));
    EXPECT_TRUE(platform::waitUntil([&] { return w->toolbar->button(WebToolbar::Forward)->isEnabled(); }, 5000));
    w->toolbarCommand(WebToolbar::Forward);
    ASSERT_TRUE(loaded(w->WB, next));

    // Enter in the address box: a foreign address is loaded, an own one posted, and the box
    // shows no address of the service.
    w->toolbar->txtUrl->setText(page);
    QTest::keyClick(w->toolbar->txtUrl, Qt::Key_Return);
    ASSERT_TRUE(loaded(w->WB, page));
    const QString own = m_service.baseUrl() + QStringLiteral("/2005/ques/long.asp");
    w->openTypedAddress(own);
    ASSERT_TRUE(loaded(w->WB, own));
    EXPECT_EQ(m_service.requestsTo(QStringLiteral("/2005/ques/long.asp")).last().method, "POST");
    EXPECT_EQ(w->toolbar->address(), QString());
    // The refresh button posts the service's page again.
    const qsizetype posts = m_service.requestsTo(QStringLiteral("/2005/ques/long.asp")).size();
    w->toolbarCommand(WebToolbar::Refresh);
    EXPECT_TRUE(platform::waitUntil([&] { return m_service.requestsTo(QStringLiteral("/2005/ques/long.asp")).size() == posts + 1; }, 20000));

    // A double click at the window's top toggles maximised and normal; lower down it does not.
    QTest::mouseDClick(w, Qt::LeftButton, {}, QPoint(w->width() / 2, 5));
    EXPECT_TRUE(platform::waitUntil([&] { return w->isMaximized(); }, 5000));
    QTest::mouseDClick(w, Qt::LeftButton, {}, QPoint(w->width() / 2, 5));
    EXPECT_TRUE(platform::waitUntil([&] { return !w->isMaximized(); }, 5000));
    QTest::mouseDClick(w->strip->PicSB, Qt::LeftButton, {}, QPoint(5, 5));
    platform::pump();
    EXPECT_FALSE(w->isMaximized());

    // A page that says it failed shows the notice on the waiting panel.
    m_service.server().addPage(QStringLiteral("/site/broken.html"), [](service::Call& call) {
        call.answer(QStringLiteral("<html><body><p>The page cannot be displayed</p></body></html>"));
    });
    w->openTypedAddress(m_foreign + QStringLiteral("/site/broken.html"));
    EXPECT_TRUE(platform::waitUntil([&] { return w->PicWaiting->isVisible(); }, 20000));
}

TEST_F(AssistantWebMenus, APagesPopUpOpensASecondWebWindow)
{
    logIn();
    FrmPilo_WB* w = webWindowOn(m_foreign + QStringLiteral("/foreign/popup.html"));
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(platform::waitUntil([] { return openWebWindows().size() == 2; }, 20000));
    FrmPilo_WB* popup = openWebWindows().first() == w ? openWebWindows().last() : openWebWindows().first();
    EXPECT_TRUE(loaded(popup->WB, m_foreign + QStringLiteral("/foreign/second.html")));
    EXPECT_EQ(w->WB->url().toString(), m_foreign + QStringLiteral("/foreign/popup.html"));
}

TEST_F(AssistantWebMenus, TheTabbedBrowsersMenuToolbarAndFavourites)
{
    logIn();
    const QString page = m_foreign + QStringLiteral("/site/menus.html");
    OpenIEWindow(page);
    FrmPilo_IE* ie = FrmPilo_IE::instance();
    ASSERT_TRUE(platform::waitUntil([&] { return ie->tabs[1].complete; }, 20000));
    platform::WebPane* pane = ie->tabs[1].WB;
    ASSERT_TRUE(picturesLoaded(pane));
    EXPECT_EQ(ie->toolbar->address(), page);
    EXPECT_FALSE(ie->toolbar->button(WebToolbar::Stop)->isEnabled());
    EXPECT_TRUE(ie->toolbar->button(WebToolbar::Refresh)->isEnabled());
    EXPECT_TRUE(ie->toolbar->button(WebToolbar::Save)->isEnabled());
    EXPECT_TRUE(platform::waitUntil([&] { return !ie->strip->PB->isVisible(); }, 5000));
    EXPECT_EQ(ie->strip->lblSay->caption(), QString());

    // A picture in a link: the picture item in place of the clipping item, both link items.
    ASSERT_TRUE(rightClick(pane, QStringLiteral("pic")));
    EXPECT_TRUE(ie->mnuedit->isVisible());
    ie->mnuedit->hide();
    EXPECT_TRUE(ie->mnuedit_imgsave->isVisible());
    EXPECT_FALSE(ie->mnuedit_iesave->isVisible());
    EXPECT_TRUE(ie->mnuedit_win_new->isVisible());
    EXPECT_EQ(ImageSaveInfo().pageTitle, QStringLiteral("图片页"));
    EXPECT_EQ(ImageSaveInfo().src, m_foreign + QStringLiteral("/foreign/a.gif"));
    EXPECT_EQ(enabled(ie->mnuedit, 11), (QList<int>{2, 6, 7, 9})); // no cut or delete, not a VIP member
    ie->savePicture();
    FrmPilo_IESave* saver = FrmPilo_IESave::instance(FrmPilo_IESave::Picture);
    ASSERT_TRUE(saver->isVisible());
    EXPECT_EQ(saver->WB->elementValue(QStringLiteral("txtURL")), QStringLiteral("来源网址：") + page);
    saver->Unload();
    // The link in a new tab.
    ie->openLinkInNewTab();
    ASSERT_EQ(ie->tabCount(), 2);
    EXPECT_TRUE(platform::waitUntil([&] { return ie->tabs[2].complete; }, 20000));
    EXPECT_EQ(ie->tabs[2].address, m_foreign + QStringLiteral("/site/next.html"));
    // Plain text: the clipping item, no link items; the page goes to the favourites once.
    ASSERT_TRUE(rightClick(ie->tabs[2].WB, QStringLiteral("plain")));
    ie->mnuedit->hide();
    EXPECT_FALSE(ie->mnuedit_imgsave->isVisible());
    EXPECT_TRUE(ie->mnuedit_iesave->isVisible());
    EXPECT_FALSE(ie->mnuedit_win_now->isVisible());
    ie->addToFavorites();
    ie->addToFavorites();
    const QString favourites = QString::fromUtf8(readAll(favoritesFile()));
    EXPECT_EQ(favourites.count(QStringLiteral("HREF=\"%1/site/next.html\"").arg(m_foreign)), 1) << favourites.toStdString();
    EXPECT_TRUE(favourites.contains(QStringLiteral(">下一页</A>")));

    // Back to the first page in this tab, then forward; an own address typed opens nothing.
    ie->tabs[2].WB->runScript(QStringLiteral("location.href='/site/menus.html'"));
    ASSERT_TRUE(loaded(ie->tabs[2].WB, page));
    EXPECT_TRUE(platform::waitUntil([&] { return ie->toolbar->button(WebToolbar::Back)->isEnabled(); }, 5000));
    ie->toolbarCommand(WebToolbar::Back);
    ASSERT_TRUE(loaded(ie->tabs[2].WB, m_foreign + QStringLiteral("/site/next.html")));
    EXPECT_TRUE(platform::waitUntil([&] { return ie->toolbar->button(WebToolbar::Forward)->isEnabled(); }, 5000));
    ie->openTypedAddress(m_service.baseUrl() + QStringLiteral("/2005/ques/long.asp"));
    platform::pumpFor(300);
    EXPECT_EQ(ie->tabs[2].WB->url().toString(), m_foreign + QStringLiteral("/site/next.html"));
    ie->toolbar->txtUrl->setText(page);
    QTest::keyClick(ie->toolbar->txtUrl, Qt::Key_Return);
    EXPECT_TRUE(loaded(ie->tabs[2].WB, page));

    // The arrows step between the tabs; the close cross sits on the active header and closes it.
    ASSERT_EQ(ie->activeTab, 2);
    EXPECT_TRUE(ie->WBClose->isVisible());
    const QPushButton* header = ie->tabs[2].header;
    EXPECT_NEAR(platform::controlLeft(ie->WBClose), platform::controlLeft(header) + platform::controlWidth(header) - 180, 15);
    ie->stepTab(true); // the last tab: nothing
    EXPECT_EQ(ie->activeTab, 2);
    QTest::mouseClick(ie->PicPre, Qt::LeftButton);
    EXPECT_EQ(ie->activeTab, 1);
    ie->stepTab(false); // tab 1: nothing
    EXPECT_EQ(ie->activeTab, 1);
    QTest::mouseClick(ie->PicNext, Qt::LeftButton);
    EXPECT_EQ(ie->activeTab, 2);
    QTest::mouseClick(ie->WBClose, Qt::LeftButton);
    EXPECT_EQ(ie->visibleTabs(), QList<int>{1});
    EXPECT_EQ(ie->activeTab, 1);
    // A blank tab's header reads "初始页"; in a narrow window the captions are cut to their headers.
    OpenIEWindow(QStringLiteral("about:blank"));
    ASSERT_EQ(ie->tabCount(), 3);
    EXPECT_EQ(ie->tabs[3].header->text(), QStringLiteral("初始页"));
    ie->tabs[1].header->setProperty("Tag", QStringLiteral("一个很长很长很长很长很长很长很长很长的标题"));
    ie->Move(ie->Left(), ie->Top(), 7000, ie->Height());
    platform::pump();
    const QString cut = ie->tabs[1].header->text();
    EXPECT_FALSE(cut.isEmpty());
    EXPECT_LT(cut.size(), 21);
    EXPECT_TRUE(QStringLiteral("一个很长很长很长很长很长很长很长很长的标题").startsWith(cut));
    ScriptedTips tips;
    tips.answer(TipBoxAnswer::Confirm, QStringLiteral("确信要关闭所有的浏览页面？"));
    EXPECT_TRUE(ie->Unload());
}

TEST_F(AssistantWebMenus, TheMainPanesEditMenu)
{
    logIn();
    platform::WebPane pane;
    pane.resize(800, 600);
    pane.show();
    QObject::connect(&pane, &platform::WebPane::documentComplete, [&](const QUrl& url, bool) { mainPaneDocumentComplete(&pane, url); });
    WebEditMenu* menu = mainPaneEditMenu(nullptr);
    QMenu more(QStringLiteral("更多服务"));
    more.addAction(QStringLiteral("1.心理读书会"));
    const auto show = [&](const QString& path) {
        globals().lastWebToUrl.clear();
        WebTo(m_service.baseUrl() + path, QString(), &pane);
        return loaded(&pane, m_service.baseUrl() + path);
    };
    platform::ContextMenuEvent text, field;
    text.tag = QStringLiteral("P");
    field.tag = QStringLiteral("TEXTAREA");

    // The face page opens no menu.
    ASSERT_TRUE(show(QStringLiteral("/group/private/xw/xw_face.asp")));
    EXPECT_FALSE(mainPaneContextMenu(&pane, text, menu, &more));
    // A page of the service: fields take paste and delete; a VIP member copies, cuts and prints.
    ASSERT_TRUE(show(QStringLiteral("/2005/ques/long.asp")));
    ASSERT_TRUE(mainPaneContextMenu(&pane, text, menu, &more));
    EXPECT_EQ(enabled(menu, 11), (QList<int>{6, 7, 9}));
    ASSERT_TRUE(mainPaneContextMenu(&pane, field, menu, &more));
    EXPECT_EQ(enabled(menu, 11), (QList<int>{2, 4, 6, 7, 9}));
    meInfo().vip = true;
    ASSERT_TRUE(mainPaneContextMenu(&pane, field, menu, &more));
    EXPECT_EQ(enabled(menu, 11), (QList<int>{1, 2, 3, 4, 6, 7, 9, 11}));
    // The further services hang under it once.
    int submenus = 0;
    for (QAction* a : menu->actions())
        if (a->menu() == &more) {
            ++submenus;
            EXPECT_EQ(a->text(), QStringLiteral("更多服务 ..."));
        }
    EXPECT_EQ(submenus, 1);
    // A protected page: no edit commands; no member: paste alone of 1 to 11.
    ASSERT_TRUE(show(QStringLiteral("/2005/online/room.asp")));
    ASSERT_TRUE(mainPaneContextMenu(&pane, field, menu, &more));
    EXPECT_EQ(enabled(menu, 11), (QList<int>{9, 11}));
    ASSERT_TRUE(show(QStringLiteral("/2005/ques/long.asp")));
    const QString name = meInfo().memberName;
    meInfo().memberName.clear();
    ASSERT_TRUE(mainPaneContextMenu(&pane, field, menu, &more));
    EXPECT_EQ(enabled(menu, 11), (QList<int>{2}));
    meInfo().memberName = name;

    // Refresh posts the page again and comes back to where it was.
    pane.setScrollTop(700);
    ASSERT_EQ(pane.scrollTop(), 700);
    const qsizetype posts = m_service.requestsTo(QStringLiteral("/2005/ques/long.asp")).size();
    mainPaneMenuCommand(&pane, 9, nullptr);
    ASSERT_TRUE(platform::waitUntil([&] { return m_service.requestsTo(QStringLiteral("/2005/ques/long.asp")).size() == posts + 1; }, 20000));
    EXPECT_TRUE(platform::waitUntil([&] { return !pane.isLoading() && pane.scrollTop() == 700; }, 20000)) << pane.scrollTop();
    // Select all, then unselect; printing is told to a member without VIP months.
    mainPaneMenuCommand(&pane, 6, nullptr);
    EXPECT_FALSE(pane.evaluate(QStringLiteral("String(window.getSelection())")).toString().isEmpty());
    mainPaneMenuCommand(&pane, 7, nullptr);
    EXPECT_TRUE(pane.evaluate(QStringLiteral("String(window.getSelection())")).toString().isEmpty());
    meInfo().vip = false;
    ScriptedTips tips;
    tips.answer(TipBoxAnswer::Cancel, QStringLiteral("是否需要了解如何成为正式会员？<br>你没有打印本页的权限！"));
    mainPaneMenuCommand(&pane, 11, nullptr);
    delete menu;
}

TEST_F(AssistantWebMenus, TheMusicBoxAndReadingRoomMenus)
{
    logIn();
    FrmPilo_Music* box = FrmPilo_Music::open();
    const QString list = m_service.baseUrl() + QStringLiteral("/2005/music/index.asp");
    ASSERT_TRUE(loaded(box->WB, list));
    // The waiting panel goes 500 ms after the list page is whole.
    EXPECT_TRUE(platform::waitUntil([&] { return !box->PicWaiting->isVisible(); }, 5000));
    EXPECT_FALSE(box->PB->isVisible());
    ASSERT_TRUE(rightClick(box->WB, QStringLiteral("song")));
    EXPECT_TRUE(box->mnufiles->isVisible());
    box->mnufiles->hide();
    // Ctrl+C copies from the list page; Ctrl+F8 stops the song.
    box->WB->evaluate(QStringLiteral("document.execCommand('selectAll'),true"));
    QGuiApplication::clipboard()->clear();
    QWidget* keys = box->WB->view()->focusProxy() ? box->WB->view()->focusProxy() : box->WB->view();
    QTest::keyClick(keys, Qt::Key_C, Qt::ControlModifier);
    EXPECT_TRUE(platform::waitUntil([] { return QGuiApplication::clipboard()->text().contains(QStringLiteral("歌单")); }, 5000));
    box->MusicShow(m_service.baseUrl() + QStringLiteral("/2005/music/SG.play.asp?id=3"));
    ASSERT_TRUE(loaded(box->WB2, m_service.baseUrl() + QStringLiteral("/2005/music/SG.play.asp?id=3")));
    QTest::keyClick(keys, Qt::Key_F8, Qt::ControlModifier);
    ASSERT_TRUE(loaded(box->WB2, QStringLiteral("about:blank")));
    // "随便播放一曲", "停止播放", "刷新列表".
    box->playAnySong();
    ASSERT_TRUE(loaded(box->WB2, m_service.baseUrl() + QStringLiteral("/2005/music/SG.play.asp")));
    box->stopPlaying();
    ASSERT_TRUE(loaded(box->WB2, QStringLiteral("about:blank")));
    const qsizetype lists = m_service.requestsTo(QStringLiteral("/2005/music/index.asp")).size();
    box->reloadList();
    EXPECT_TRUE(box->PicWaiting->isVisible());
    EXPECT_TRUE(platform::waitUntil([&] { return m_service.requestsTo(QStringLiteral("/2005/music/index.asp")).size() == lists + 1; }, 20000));
    EXPECT_TRUE(platform::waitUntil([&] { return !box->PicWaiting->isVisible(); }, 20000));
    // The player's menu: item 11 plays a song, 12 stops.
    box->playerCommand(11);
    ASSERT_TRUE(loaded(box->WB2, m_service.baseUrl() + QStringLiteral("/2005/music/SG.play.asp")));
    EXPECT_EQ(box->mnuedit->item(12)->text(), QStringLiteral("停止播放 F8"));
    box->playerCommand(12);
    ASSERT_TRUE(loaded(box->WB2, QStringLiteral("about:blank")));

    FrmPilo_Book* room = FrmPilo_Book::open();
    ASSERT_TRUE(loaded(room->WB, m_service.baseUrl() + QStringLiteral("/2005/book/index.asp")));
    ASSERT_TRUE(rightClick(room->WB, QStringLiteral("book")));
    EXPECT_TRUE(room->mnubook->isVisible());
    room->mnubook->hide();
    EXPECT_EQ(room->mnubook_showlist->text(), QStringLiteral("关闭书目列表"));
    room->mnubook_showlist->trigger();
    EXPECT_LT(platform::controlLeft(room->WB), -4000);
    ASSERT_TRUE(room->prepareMenu(SidePage::BookContent));
    EXPECT_EQ(room->mnubook_showlist->text(), QStringLiteral("显示书目列表"));
    // The developer keeps the browser's own view of the list page: no menu of the room's.
    platform::setSetting(QStringLiteral("Assistant/DeveloperAccount"), meInfo().memberName);
    EXPECT_FALSE(room->prepareMenu(SidePage::BookList));
    EXPECT_TRUE(room->prepareMenu(SidePage::BookContent));
}

} // namespace
