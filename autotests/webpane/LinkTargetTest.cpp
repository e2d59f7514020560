#include "platform/WebPane.h"

#include <gtest/gtest.h>

using platform::IsBlockedKey;
using platform::linkTarget;

TEST(LinkTarget, TakesTheAddressBehindHrefTheWayTheWindowsRouteIt)
{
    const struct {
        const char* html;
        const char* target;
    } cases[] = {
        {R"x(<a href="http://h/qem/about/12.asp">intro</a>)x", "http://h/qem/about/12.asp"},
        // A blank ends the address before the next attribute.
        {R"x(<a class="x" href="/a.asp?x=1&amp;y=2" target="_blank">t</a>)x", "/a.asp?x=1&y=2"},
        // ">" ends it when it comes before any blank, even with blanks in the link's text.
        {R"x(<a href="x.asp">go on now</a>)x", "x.asp"},
        {R"x(<a href="javascript:views('123')">v</a>)x", "123"},
        {R"x(<a href="javascript:viewprofile('77')">p</a>)x", "77"},
        {R"x(<A href=http://h/x.asp?a=1&amp;b=2&amp;c=3>old style</A>)x", "http://h/x.asp?a=1&b=2&c=3"},
        {R"x(<a id="NavBar_MyTest" href="#">mine</a>)x", "#"},
        // A blank inside the address cuts it there.
        {R"x(<a href="a b.asp">x</a>)x", "a"},
        // Only double quotes are removed.
        {R"x(<a href='s.asp'>x</a>)x", "'s.asp'"},
        {"<a href=\"/测验.asp?名=张\">中文</a>", "/测验.asp?名=张"},
        // No " href=": no address.
        {R"x(<a name="top">anchor</a>)x", ""},
        {R"x(<a>bare</a>)x", ""},
        {R"x(<ahref="x.asp">)x", ""},
        // Nothing ends the address.
        {R"x(<a href="cut.asp)x", ""},
        {R"x(<a href=)x", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(linkTarget(QString::fromUtf8(c.html)), QString::fromUtf8(c.target)) << c.html;
}

TEST(BlockedKey, F5EscAndEveryCtrlCombination)
{
    const struct {
        int key;
        bool ctrl;
        bool blocked;
    } cases[] = {
        {116, false, true}, // F5
        {27, false, true},  // Esc
        {116, true, true},
        {67, true, true},   // Ctrl+C
        {86, true, true},   // Ctrl+V
        {17, true, true},   // Ctrl itself
        {35, true, true},   // Ctrl+End (a window may exempt it, the test does not)
        {65, false, false},
        {13, false, false},
        {112, false, false}, // F1
        {117, false, false}, // F6
        {115, false, false}, // F4
        {0, false, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsBlockedKey(c.key, c.ctrl), c.blocked) << c.key << " ctrl " << c.ctrl;
}
