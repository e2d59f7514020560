// Cleaning HTML from outside: what may run, embed, submit or redirect goes, whatever way it is
// spelt; the report's own markup and text stay.
#include "common/HtmlCleaner.h"

#include <gtest/gtest.h>

#include <iterator>
#include <random>

using common::cleanHtml;

// Each text is cleaned and the result searched for what must be gone. The word steal may remain as
// plain text; what counts is that no tag, event attribute or address is left to run it.
TEST(HtmlCleaner, NothingThatRunsOrLeavesThePageSurvivesAnySpelling)
{
    // Many spellings are aimed at a cleaner that edits raw text. Cutting the iframe tag out of the
    // first one would join "o" and "nerror" into onerror. The reference for hex 61 is decoded to
    // "a" by the parser, and browsers drop a line feed inside an address, so both of those links
    // end up as javascript.
    const char* const attacks[] = {
        "<img src=x o<iframe>nerror=\"steal()\">",
        "<a href=\"java<embed>script:steal()\">a</a>",
        "<scr< script>ipt>steal()</scr< script>ipt>",
        "<img/src/onerror=steal()>",
        "<a href=\"jav&#x61;script:steal()\">a</a>",
        "<a href=\" &#x09;JaVaScRiPt:steal()\">a</a>",
        "<a href=\"java&#10;script:steal()\">a</a>",
        "<a href=\"vbscript:steal()\">a</a>",
        "<a href=\"data:text/html,<script>steal()</script>\">a</a>",
        "<img src=\"file:///etc/passwd\">",
        "<base href=\"http://elsewhere/\">",
        "<meta http-equiv=refresh content=\"0;url=javascript:steal()\">",
        "<object data=\"javascript:steal()\"></object>",
        "<embed src=\"javascript:steal()\">",
        "<iframe srcdoc=\"<script>steal()</script>\"></iframe>",
        "<svg><script>steal()</script></svg>",
        "<svg onload=steal()>",
        "<math><mtext><table><mglyph><style><img src=x onerror=steal()>",
        "<noscript><p title=\"</noscript><img src=x onerror=steal()>\"></noscript>",
        "<form action=\"javascript:steal()\"><button>go</button></form>",
        "<body onload=steal()>",
        "<p style=\"x\" onclick=steal()>t</p>",
        "<table background=\"javascript:steal()\"><tr><td>t</td></tr></table>",
        "<style>@import 'http://elsewhere/steal.css';</style>",
        "<!--<img src=x onerror=steal()>-->",
        "<textarea><img src=x onerror=steal()></textarea>",
        "<a href=\"http://x/\" target=_blank onmouseover=steal()>a</a>",
        "<SCRIPT DEFER>steal()</SCRIPT>",
        "<script>steal()",
    };
    for (const char* attack : attacks) {
        const QString cleaned = cleanHtml(QString::fromUtf8(attack));
        // Adds the input and its cleaned form to the message of a failure below.
        SCOPED_TRACE(std::string(attack) + "  ->  " + cleaned.toStdString());
        // The cleaned text is parsed again as it will be shown: no element but the allowed
        // ones, no attribute with code or a script address.
        for (const char* gone : {"<script", "<iframe", "<object", "<embed", "<base", "<meta", "<svg", "<math", "<form",
                                 "<style", "<noscript", "<textarea", "<button", " on"})
            EXPECT_FALSE(cleaned.contains(QLatin1String(gone), Qt::CaseInsensitive)) << gone;
        // Attribute values are written in double quotes, so one spelling for each scheme is
        // enough. The last entry catches a character reference passed on undecoded.
        for (const char* scheme : {"=\"javascript:", "=\"vbscript:", "=\"data:", "=\"file:", "=\"jav&"})
            EXPECT_FALSE(cleaned.contains(QLatin1String(scheme), Qt::CaseInsensitive)) << scheme;
        // A second cleaning finds nothing more to take: what comes out is what a browser reads.
        EXPECT_EQ(cleanHtml(cleaned), cleaned);
    }
}

TEST(HtmlCleaner, KeepsTheMarkupAndTextOfAReport)
{
    // The output is a parsed tree written out again, not the input with parts cut away: bare
    // attribute values gain quotes, the table gains its tbody, and a loose greater-than sign is
    // escaped. The unknown custom-tag loses its tag and keeps its content, whereas script goes
    // together with its content.
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"<p style=font-size:19pt align=center><b>No. 12</b></p>", "<p style=\"font-size:19pt\" align=\"center\"><b>No. 12</b></p>"},
        {"<table border=1><tr><td colspan=2 bgcolor=#FFFFFF>得分</td></tr></table>",
         "<table border=\"1\"><tbody><tr><td colspan=\"2\" bgcolor=\"#FFFFFF\">得分</td></tr></tbody></table>"},
        {"<font face=黑体 color=#006600>KorvaneOrlith<sup>&trade;</sup></font>",
         "<font face=\"黑体\" color=\"#006600\">KorvaneOrlith<sup>™</sup></font>"},
        {"<img src=http://host:81/i/a.gif width=16 height=16>", "<img src=\"http://host:81/i/a.gif\" width=\"16\" height=\"16\">"},
        {"<a href=\"/qem/a.asp?x=1&amp;y=2\" target=_blank>more</a>", "<a href=\"/qem/a.asp?x=1&amp;y=2\" target=\"_blank\">more</a>"},
        {"<a href='mailto:help@example.org' title='say \"hi\"'>mail</a>",
         "<a href=\"mailto:help@example.org\" title=\"say &quot;hi&quot;\">mail</a>"},
        {"1 &lt; 2 &amp;&amp; 3 > 2<br>", "1 &lt; 2 &amp;&amp; 3 &gt; 2<br>"},
        {"<custom-tag><i>kept</i></custom-tag><script>gone()</script>", "<i>kept</i>"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(cleanHtml(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

TEST(HtmlCleaner, WithABaseEveryAddressIsAbsolute)
{
    // Relative addresses replace the page part of this base: x.asp lands in /qem/pri/, /i/a.gif
    // starts at the host with its port, and #top keeps page and query. Without a base such
    // addresses stay relative, as the test before shows.
    const QUrl base(QStringLiteral("http://host:81/qem/pri/qem_web_exp.asp?id=7"));
    // The last link has an angle bracket before its colon, which a scheme may not contain. It
    // therefore resolves as a relative path with the brackets percent-encoded, and no longer names
    // a script.
    EXPECT_EQ(cleanHtml(QStringLiteral("<a href=\"x.asp?a=1&amp;b=2\">x</a><img src=/i/a.gif><a href='#top'>t</a>"
                                       "<a href=\"https://other.example/p\">o</a><a href=\"java<embed>script:go()\">j</a>"),
                        base),
              QStringLiteral("<a href=\"http://host:81/qem/pri/x.asp?a=1&amp;b=2\">x</a><img src=\"http://host:81/i/a.gif\">"
                             "<a href=\"http://host:81/qem/pri/qem_web_exp.asp?id=7#top\">t</a>"
                             "<a href=\"https://other.example/p\">o</a>"
                             "<a href=\"http://host:81/qem/pri/java%3Cembed%3Escript:go()\">j</a>"));
}

// Cleaning what was cleaned changes nothing: the written text parses back to the same tree.
// A link inside a link (which a parser never rebuilds) loses its inner tag and keeps its text.
TEST(HtmlCleaner, CleaningTwiceGivesWhatCleaningOnceGave)
{
    // The parser rearranges badly nested input, so the first output is compared with its own
    // second cleaning, not with the input. A link opened directly inside another closes the first
    // and gives two side by side. Inside a table cell the outer link stays open, and there the
    // inner tag is dropped and its text "y" kept.
    const struct {
        const char* in;
        const char* out; // empty: only the fixed point is checked
    } cases[] = {
        {"<a href=\"/a\"><div><a href=\"/b\">inner</a></div></a>", ""},
        {"<a href=\"/a\">x<table><tr><td><a href=\"/b\">y</a></td></tr></table></a>",
         "<a href=\"/a\">x<table><tbody><tr><td>y</td></tr></tbody></table></a>"},
        {"<a href=\"/a\"><p><a href=\"/b\"><b>bold</b></a></p>tail</a>", ""},
        {"<a href=1><a href=2>two</a></a>", "<a href=\"1\"></a><a href=\"2\">two</a>"},
        {"<b><p>para</b>after</p>", ""},
        {"<table>loose<tr><td>cell</td></tr></table>", ""},
        {"<nobr><nobr>n</nobr></nobr>", ""},
        {"<p><div>block</div></p>", ""},
        {"<ul><li>a<li>b<ul><li>c</ul></ul>", ""},
        {"<font color=red><table><tr><td>x</font></td></tr></table>", ""},
        {"<a href=\"/a\"><button><a href=\"/b\">b</a></button></a>", ""},
        {"<a href=\"/a\"><object><a href=\"/b\">o</a></object></a>", ""},
        {"<h1><h2>heading</h2></h1>", ""},
        {"<em><a href=x><strong><div><a href=y>z</a></div></strong></a></em>", ""},
    };
    for (const auto& c : cases) {
        const QString once = cleanHtml(QString::fromUtf8(c.in));
        EXPECT_EQ(cleanHtml(once).toStdString(), once.toStdString()) << c.in;
        if (*c.out)
            EXPECT_EQ(once.toStdString(), c.out) << c.in;
    }

    // Random markup from a seeded generator: tags opened and closed in any order, stray
    // brackets, entities and attributes.
    std::mt19937 random(20261218);
    const char* const pieces[] = {"<a href=/x>", "</a>", "<div>", "</div>", "<p>", "</p>", "<b>", "</b>", "<i>",
                                  "</i>", "<table>", "<tr>", "<td>", "</td>", "</tr>", "</table>", "<li>", "<ul>",
                                  "</ul>", "<nobr>", "</nobr>", "<font color=red>", "</font>", "<span>", "</span>",
                                  "<h1>", "</h1>", "<button>", "<form>", "</form>", "<select>", "<img src=/i.gif>",
                                  "<br>", "text", " ", "&amp;", "&lt;", "<", ">", "\"", "'", "<!--", "-->", "<em>",
                                  "</em>", "<center>", "</center>", "<pre>", "</pre>", "<sup>", "<script>", "</script>"};
    // The size of the list is the divisor of each draw, so adding a piece changes the markup that
    // the rounds try.
    const int count = int(std::size(pieces));
    for (int round = 0; round < 3000; ++round) {
        QString html;
        // Gives 1 to 24 pieces, as the remainder is 0 to 23.
        const int length = 1 + int(random() % 24);
        for (int k = 0; k < length; ++k)
            html += QString::fromUtf8(pieces[random() % unsigned(count)]);
        const QString once = cleanHtml(html);
        // ASSERT ends the test at the first text that is not stable and prints it, so it can be
        // tried alone as a case in the table above.
        ASSERT_EQ(cleanHtml(once).toStdString(), once.toStdString()) << html.toStdString();
    }
}
