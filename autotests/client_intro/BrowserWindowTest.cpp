// The in-program browser window against the service: the service's account links in its page
// open the program's own windows, other links are cancelled or left to the page's script, and
// progress events without a maximum are ignored.
#include "IntroTools.h"

#include "client/windows/FrmQEM_WB.h"
#include "platform/Form.h"
#include "platform/PictureBox.h"
#include "support/ScriptedTips.h"

using namespace clienttest;

namespace {

bool isOpen(const char* name)
{
    platform::Form* f = platform::findForm(QLatin1String(name), QLatin1String(qemm::kOwner));
    return f && f->isLoaded();
}

class BrowserWindow : public ClientSessionTest {
protected:
    // The window on the member's account page, shown without waiting for it to close.
    qemm::FrmQEM_WB* open()
    {
        qemm::FrmQEM_WB::pageAddress() = qemm::state().MainSite + QStringLiteral("/qem/pri/qem_myaccount.asp");
        qemm::FrmQEM_WB::pageForm().clear();
        auto* w = new qemm::FrmQEM_WB;
        w->Show();
        return w;
    }
    QString link(const QString& target) const { return QStringLiteral("<A href=\"") + target + QStringLiteral("\">link</A>"); }
};

TEST_F(BrowserWindow, ServiceLinksOpenTheAccountWindowsAndOtherLinksAreCancelled)
{
    logInMember(QStringLiteral("zhangwei"), QStringLiteral("zw2024pass"));
    ScriptedTips tips;
    qemm::FrmQEM_WB* w = open();
    const QString main = qemm::state().MainSite;
    const struct {
        QString target;
        const char* opens; // the window the click opens, nullptr for none
        bool goesOn;       // the page goes on with the click
    } cases[] = {{main + QStringLiteral("/qem/pri/cpw.asp"), "FrmAgentPW", false},
                 {main + QStringLiteral("/qem/pri/cemail.asp"), "FrmEmail", false},
                 {main + QStringLiteral("/qem/pri/movemoney.asp"), "FrmMoveMoney", false},
                 {QStringLiteral("cpw.asp"), nullptr, false}, // no host: not a service link
                 {QStringLiteral("javascript:void(0)"), nullptr, true},
                 {QStringLiteral("http://elsewhere.example.net/x.asp"), nullptr, false}};
    for (const auto& c : cases) {
        const bool goesOn = w->mdocDocument_onclick(link(c.target));
        EXPECT_EQ(goesOn, c.goesOn) << c.target.toStdString();
        for (const char* name : {"FrmAgentPW", "FrmEmail", "FrmMoveMoney"}) {
            EXPECT_EQ(isOpen(name), c.opens && qstrcmp(name, c.opens) == 0) << c.target.toStdString() << " " << name;
            if (platform::Form* f = platform::findForm(QLatin1String(name), QLatin1String(qemm::kOwner)))
                f->Unload();
        }
    }
    // An anchor without an address.
    EXPECT_FALSE(w->mdocDocument_onclick(QStringLiteral("<A name=top>top</A>")));
    EXPECT_TRUE(tips.boxes().isEmpty());

    // With nothing on the account the balance query answers with a notice.
    qemm::member().Balance = 0;
    EXPECT_FALSE(w->mdocDocument_onclick(link(main + QStringLiteral("/qem/pri/querymoney.asp"))));
    ASSERT_EQ(tips.boxes().size(), 1);
    EXPECT_TRUE(tips.boxes()[0].html.contains(QStringLiteral("因帐户余额为 0.00 元，暂时无交易记录！")));
}

TEST_F(BrowserWindow, ProgressWithoutAMaximumIsIgnored)
{
    logInMember(QStringLiteral("zhangwei"), QStringLiteral("zw2024pass"));
    qemm::FrmQEM_WB* w = open();
    ASSERT_TRUE(eventually([w] { return !w->WB()->isLoading(); }));
    platform::pumpFor(3000); // the page's own completion has shown it
    ASSERT_TRUE(w->PicPB()->isHidden());
    // Whatever the page did so far, the strip shows again for the events below.
    w->PicPB()->show();
    for (const auto& [p, m] : {std::pair{0, 0}, {5, 0}, {-1, -1}, {-1, 10}, {11, 10}}) {
        w->WB_ProgressChange(p, m);
        platform::pumpFor(2000);
        EXPECT_FALSE(w->PicPB()->isHidden()) << p << "/" << m;
    }
    // A complete page shows itself a moment later.
    w->WB_ProgressChange(10, 10);
    platform::pumpFor(2000);
    EXPECT_TRUE(w->PicPB()->isHidden());
}

} // namespace
