// Whether an address is the service's, decided on the parsed address.
#include "platform/SiteAddress.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

TEST(SiteAddress, TheServiceIsDecidedOnTheParsedAddress)
{
    const QStringList bases{QStringLiteral("http://127.0.0.1:8123"), QStringLiteral("http://chat.example:8124/web")};
    const struct {
        const char* address;
        bool service;
    } cases[] = {
        // The service's own addresses.
        {"http://127.0.0.1:8123/", true},
        {"http://127.0.0.1:8123/kyx/index.asp?id=1", true},
        {"HTTP://127.0.0.1:8123/xw_end.asp", true},
        {"http://chat.example:8124/web/room.asp", true},
        {"http://CHAT.example:8124/web", true},
        // The base's text inside a foreign address.
        {"http://evil.example/p.asp?u=http://127.0.0.1:8123", false},
        {"http://evil.example/p.asp?u=http://127.0.0.1:8123/kyx/", false},
        {"http://127.0.0.1:8123.evil.example/", false},
        {"http://127.0.0.1:8123@evil.example/kyx/x.asp", false},
        {"http://evil.example/#http://127.0.0.1:8123/", false},
        // Same host, another port or scheme; a path beside the base's.
        {"http://127.0.0.1:8124/kyx/x.asp", false},
        {"http://127.0.0.1/kyx/x.asp", false},
        {"https://127.0.0.1:8123/", false},
        {"http://chat.example:8124/webmail/x.asp", false},
        {"http://chat.example:8124/other/x.asp", false},
        // Not web addresses at all.
        {"about:blank", false},
        {"javascript:location='http://127.0.0.1:8123/'", false},
        {"file:///tmp/http://127.0.0.1:8123/x.asp", false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isServiceAddress(QString::fromUtf8(c.address), bases), c.service) << c.address;
    EXPECT_FALSE(isServiceAddress(QStringLiteral("http://127.0.0.1:8123/"), QStringList{QString(), QString()}));
    // The default port counts as written.
    EXPECT_TRUE(isServiceAddress(QStringLiteral("http://host.example:80/a.asp"), {QStringLiteral("http://host.example")}));
}

TEST(SiteAddress, PathMarkersCountOnlyInTheServicesPath)
{
    const QStringList bases{QStringLiteral("http://127.0.0.1:8123")};
    const struct {
        const char* address;
        const char* marker;
        bool found;
    } cases[] = {
        {"http://127.0.0.1:8123/kyx/index.asp", "/kyx", true},
        {"http://127.0.0.1:8123/xw_end.asp", "/xw_end.asp", true},
        {"http://evil.example/kyx/x.asp", "/kyx", false},
        {"http://evil.example/xw_end.asp", "/xw_end.asp", false},
        {"http://127.0.0.1:8123.evil.example/xw_end.asp", "/xw_end.asp", false},
        {"http://127.0.0.1:8123/a.asp?next=/kyx/x.asp", "/kyx", false},
        {"http://127.0.0.1:8123/a.asp#/xw_end.asp", "/xw_end.asp", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(servicePathHas(QString::fromUtf8(c.address), bases, QString::fromUtf8(c.marker)), c.found) << c.address;
}

} // namespace
