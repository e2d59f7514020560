// The assistant's address tests, link reader and e-mail rule.
#include "assistant/core/Mdl2008.h"
#include "assistant/core/PiloGlobals.h"

#include <gtest/gtest.h>

using namespace pilo;

TEST(AssistantLinks, GetUrlInfoReadsLinksKeepingTheirCase)
{
    struct Case {
        const char* tag;
        const char* html;
        const char* page;
        bool found;
        const char* address;
        bool newWindow;
    };
    // Just the first link opens a new window: it is relative and names another page than
    // page1.asp. A changed query on the same page, an absolute address on another host and a bare
    // "#" do not, nor does P.ASP against p.asp, even with target=_blank. A trailing "#" is
    // dropped, and a bare one gives the page's own address. INPUT and DIV are refused although
    // they have an href.
    const Case cases[] = {
        // A relative link to another page of the folder keeps its case and opens a new window.
        {"A", "<A href='Page2.asp?id=1'>next</A>", "http://h/f/page1.asp", true, "http://h/f/Page2.asp?id=1", true},
        {"a", "<a class=x href=\"page1.asp?id=2\">same</a>", "http://h/f/page1.asp", true, "http://h/f/page1.asp?id=2", false},
        {"A", "<a href=\"http://other/x.asp#\">x</a>", "http://h/f/page1.asp", true, "http://other/x.asp", false},
        {"A", "<a href=#>top</a>", "http://h/f/p.asp", true, "http://h/f/p.asp", false},
        {"A", "<a target=_blank href=\"http://h/f/P.ASP\">x</a>", "http://h/f/p.asp", true, "http://h/f/P.ASP", false},
        {"A", "<a name=x>no address</a>", "http://h/f/p.asp", false, "", false},
        {"INPUT", "<input href=\"x.asp\">", "http://h/f/p.asp", false, "", false},
        {"DIV", "<div href=\"x.asp\">", "http://h/f/p.asp", false, "", false},
    };
    for (const Case& c : cases) {
        QString address;
        // Starting from true makes an expected false prove that the function wrote the flag.
        bool newWindow = true;
        EXPECT_EQ(GetUrlInfo(c.tag, c.html, c.page, address, newWindow), c.found) << c.html;
        // When no link is found, the two output values are left unchecked.
        if (!c.found)
            continue;
        EXPECT_EQ(address, QString::fromUtf8(c.address)) << c.html;
        EXPECT_EQ(newWindow, c.newWindow) << c.html;
    }
}

TEST(AssistantLinks, AddressTests)
{
    // The base addresses are global, so they are reset before and after the test to keep them from
    // reaching other tests.
    resetGlobals();
    globals().BaseURL = QStringLiteral("http://127.0.0.1:8123");
    globals().ChatWebURL = QStringLiteral("http://127.0.0.1:8124");
    EXPECT_TRUE(IsForeignUrl("about:blank"));
    EXPECT_TRUE(IsForeignUrl("http://example.org/a.asp"));
    EXPECT_FALSE(IsForeignUrl("http://127.0.0.1:8123/a.asp"));
    EXPECT_FALSE(IsForeignUrl("http://www.korvane.com/"));
    // The two tests are not opposites: "about:blank" counts as foreign and as a service address at
    // once.
    EXPECT_TRUE(IsServiceUrl("about:blank"));
    EXPECT_TRUE(IsServiceUrl("http://127.0.0.1:8124/2008/ie/x.asp"));
    EXPECT_FALSE(IsServiceUrl("http://example.org/"));
    EXPECT_FALSE(IsNotErrorPage("Please try the following: reload"));
    EXPECT_TRUE(IsNotErrorPage("Welcome"));
    EXPECT_TRUE(IsChatPagePath("http://h/2008/pubxw/room.asp"));
    EXPECT_FALSE(IsChatPagePath("http://h/2008/error/pilo_err.asp"));
    // The key drops the scheme, the query and the fragment, merges the doubled slash and turns the
    // backslash round. Without "//" after the scheme the text stays whole.
    EXPECT_EQ(UrlPathKey("http://h//a\\b.asp?x=1#top"), "h/a/b.asp");
    EXPECT_EQ(UrlPathKey("about:blank"), "about:blank");
    resetGlobals();
}

TEST(AssistantLinks, EmailValid)
{
    const std::pair<const char*, bool> cases[] = {
        {"ab@cdefg.com", true},     // 12 characters, "@" at 3, nine after it, last part of 3
        {"ab@cdef.info", false},    // last part of 4
        {"a@bcdefg.com", false},    // "@" at 2
        {"ab@cdefg.cn", true},      // 11, last part of 2
        {"ab@cd.e.cn", true},       // 10 characters
        {"ab@cd.e.c", false},       // 9 characters
        {"ab@cd efg.com", false},   // a blank
        {"ab@cd,efg.com", false},   // a comma
        {"ab@测试efg.com", false},  // Chinese
        {"ab@.cdefg.com", false},   // "@."
    };
    for (const auto& [text, valid] : cases) {
        EXPECT_EQ(EmailValid(QString::fromUtf8(text)), valid) << text;
    }
    // Lengths 50 and 51.
    const QString fifty = QString(42, QLatin1Char('a')) + QStringLiteral("@bcd.com");
    ASSERT_EQ(fifty.size(), 50);
    EXPECT_TRUE(EmailValid(fifty));
    // The extra letter goes in front, so the part from "@" on is unchanged and only the length of
    // 51 can be the reason for the refusal.
    EXPECT_FALSE(EmailValid(QLatin1Char('a') + fifty));
    // More than four characters must follow the "@".
    EXPECT_FALSE(EmailValid("abcdef@b.cn"));
    // Both addresses have 11 characters; "b.cn" is four after the "@" and fails, "bc.cn" is five
    // and passes.
    EXPECT_TRUE(EmailValid("abcde@bc.cn"));
}
