// The client's HTML message box.
#include "ClientFixture.h"

#include "client/windows/FrmTip.h"

using namespace qemm;

TEST(MessageBoxLinks, OnlyAddressesOutsideTheServicesOwnPagesOpenOutside)
{
    resetClientState();
    state().MainSite = QStringLiteral("http://main.example");
    state().AssistantSite = QStringLiteral("http://chat.example:8080");
    struct Case {
        const char* html;
        const char* opened;
    };
    const Case cases[] = {
        {R"x(<A href="http://www.other.example/page.htm">more</A>)x", "http://www.other.example/page.htm"},
        {R"x(<a href="/help/page.htm">help</a>)x", "http://chat.example:8080/help/page.htm"},
        {R"x(<a href="/group/friends.asp">friends</a>)x", ""},
        {R"x(<a href="http://main.example/qem/pri/pay.asp?x=1&amp;y=2">pay</a>)x", ""},
        {R"x(<a href="http://chat.example:8080/popchat.asp?id=5">chat</a>)x", ""},
        {R"x(<a href="javascript:views('http://other.example/a.asp')">a</a>)x", "http://other.example/a.asp"},
        {R"x(<a href="http://main.example/close.asp">close</a>)x", ""},
        {R"x(<a href=mailto:help@qem.example>mail</a>)x", "mailto:help@qem.example"},
        {R"x(<a name="top">no address</a>)x", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tipLinkAddress(QString::fromUtf8(c.html)), QString::fromUtf8(c.opened)) << c.html;
    resetClientState();
}
