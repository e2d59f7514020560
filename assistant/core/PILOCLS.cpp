/*
 * Exposes the library to its host as a table of named members that read and write globals() and
 * call the window functions in g_seams. The host stores its values first, then writes FL, which
 * runs start: addresses are set, the caller is checked and the login window is loaded. From then
 * on setters forward commands and getters report state. Since the data lies outside the object,
 * constructing a new PILOCLS resets values shared with any other.
 */
#include "assistant/core/PILOCLS.h"

#include "assistant/core/ErrRecord.h"
#include "assistant/core/PiloGlobals.h"
#include "common/CallerToken.h"
#include "platform/Clock.h"

namespace pilo {

namespace {

ClassSeams g_seams;

// A setter that ignores every error of its own.
std::function<void(const QVariant&)> quiet(std::function<void(const QString&)> f)
{
    // The value is passed on as text, and an exception stops here instead of reaching the host.
    return [f = std::move(f)](const QVariant& v) {
        try {
            f(v.toString());
        } catch (...) {
        }
    };
}

QString now() { return common::token::formatTime(platform::clock().now()); }

} // namespace

ClassSeams& classSeams() { return g_seams; }

HostCommand hostCommandOf(const QString& text)
{
    // Tested first, since a short text such as "kyx12" would otherwise count as a member name.
    if (text.left(3).compare(QLatin1String("KYX"), Qt::CaseInsensitive) == 0)
        return HostCommand::SecondLine;
    static const QList<QPair<QString, HostCommand>> exact = {
        {QStringLiteral("chat"), HostCommand::Chat},       {QStringLiteral("book"), HostCommand::Book},
        {QStringLiteral("music"), HostCommand::Music},     {QStringLiteral("body"), HostCommand::Body},
        {QStringLiteral("msg0"), HostCommand::Msg0},       {QStringLiteral("msg1"), HostCommand::Msg1},
        {QStringLiteral("paper"), HostCommand::Paper},     {QStringLiteral("Active1"), HostCommand::Active1},
        {QStringLiteral("Active0"), HostCommand::Active0},
    };
    // The comparison is case-sensitive: "chat" is a command, while "Chat" falls through and is
    // taken as a four-character member name.
    for (const auto& e : exact)
        if (text == e.first)
            return e.second;
    if (text.size() >= 2 && text.size() <= 14)
        return HostCommand::MemberInfo;
    return HostCommand::None;
}

bool PILOCLS::start(const QString& address)
{
    PiloGlobals& g = globals();
    // An https base is kept as such: the login request carries the member's password.
    if (!address.contains(QLatin1String("http://")) && !address.contains(QLatin1String("https://"))) {
        // Text without a scheme selects the default addresses; it is not used as a host name.
        g.BaseURL = defaultServiceAddress();
        g.ChatHost = defaultChatHost();
    } else {
        g.BaseURL = address;
        // Only the scheme goes; a path in the address stays in ChatHost.
        g.ChatHost = QString(address).remove(QStringLiteral("https://")).remove(QStringLiteral("http://"));
    }
    const QString token = g.callerToken;
    // The host must have written AL and DL by now. On failure the addresses stay set, but the
    // state does not change and no login window loads.
    if (!common::token::checkAssistantToken(token, g.callerValue))
        return false;
    // Set before the call, so the login code already finds "chat.".
    g.state = QStringLiteral("chat.");
    if (g_seams.loadLogin)
        g_seams.loadLogin();
    return true;
}

void PILOCLS::terminate()
{
    // A failing unload must not keep the state from becoming "end.".
    try {
        if (g_seams.unloadAll)
            g_seams.unloadAll();
    } catch (...) {
    }
    globals().state = QStringLiteral("end.");
}

PILOCLS::PILOCLS()
{
    resetGlobals();
    installAssistantReporter();
    // The getter holds a pointer to the field, not its value, so a read gives what globals()
    // contains at that moment.
    auto kept = [](QString PiloGlobals::*field) { return [field]() -> QVariant { return globals().*field; }; };

    addProperty(QStringLiteral("AL"), kept(&PiloGlobals::callerToken), quiet([](const QString& v) { globals().callerToken = v; }));
    addProperty(QStringLiteral("BL"), kept(&PiloGlobals::hostTime), quiet([](const QString& v) { globals().hostTime = v; }));
    addProperty(QStringLiteral("CL"), kept(&PiloGlobals::captionSuffix), quiet([](const QString& v) { globals().captionSuffix = v; }));
    addProperty(QStringLiteral("DL"), kept(&PiloGlobals::callerValue), quiet([](const QString& v) { globals().callerValue = v; }));
    addProperty(QStringLiteral("EL"), [] { return QVariant(globals().standAlone ? QStringLiteral("PILO") : QString()); },
                quiet([](const QString& v) { globals().standAlone = v == QLatin1String("PILO"); }));
    // The result of start is dropped; a passed check shows only in the state that AG returns.
    addProperty(QStringLiteral("FL"), kept(&PiloGlobals::BaseURL), quiet([](const QString& v) { start(v); }));
    addProperty(QStringLiteral("GL"), kept(&PiloGlobals::hostUserName), quiet([](const QString& v) { globals().hostUserName = v; }));
    addProperty(QStringLiteral("HL"), kept(&PiloGlobals::hostUserIndex), quiet([](const QString& v) { globals().hostUserIndex = v; }));
    // LL and EL both write standAlone, so the later write wins; the fields are set before
    // hostAccount runs so that it can read them.
    addProperty(QStringLiteral("LL"), kept(&PiloGlobals::assistantAccountIndex), quiet([](const QString& v) {
                    globals().assistantAccountIndex = v;
                    globals().standAlone = false;
                    if (g_seams.hostAccount)
                        g_seams.hostAccount();
                }));
    addSetter(QStringLiteral("ML"), quiet([](const QString& v) { globals().hostUserIndex = v; }));
    addSetter(QStringLiteral("nl"), quiet([](const QString& v) {
                  // QVariant takes an empty text, "0" and "false" as false and other text as true.
                  const bool show = QVariant(v).toBool() || v == QLatin1String("-1");
                  if (show) {
                      globals().lastWebToUrl.clear();
                      if (g_seams.openWebWindow)
                          g_seams.openWebWindow(globals().BaseURL + QStringLiteral("/group/private/user.asp"),
                                                QStringLiteral("Korvane助手 2012"));
                  } else if (g_seams.hideAll) {
                      g_seams.hideAll(QString());
                  }
              }));
    // Split at the first "$", so the caption may contain more: "page$b$c" gives the caption "b$c".
    addSetter(QStringLiteral("OL"), quiet([](const QString& v) {
                  const int dollar = int(v.indexOf(QLatin1Char('$')));
                  if (dollar < 0)
                      return;
                  globals().lastWebToUrl.clear();
                  if (g_seams.openWebWindow)
                      g_seams.openWebWindow(v.left(dollar), v.mid(dollar + 1));
              }));
    addSetter(QStringLiteral("PL"), quiet([](const QString& v) { globals().state = v; }));
    addSetter(QStringLiteral("QL"), quiet([](const QString& v) {
                  const HostCommand c = hostCommandOf(v);
                  if (c != HostCommand::None && g_seams.hostCommand)
                      g_seams.hostCommand(c, v);
              }));
    addProperty(QStringLiteral("RL"), kept(&PiloGlobals::loginSub), quiet([](const QString& v) {
                    globals().loginSub = v;
                    if (g_seams.hostLogin)
                        g_seams.hostLogin();
                }));

    addGetter(QStringLiteral("AG"), [] { return QVariant(globals().state); });
    // Reading BG also changes the state, so it is no plain query.
    addGetter(QStringLiteral("BG"), [] {
        globals().state = QStringLiteral("chat.");
        return QVariant(now());
    });
    addGetter(QStringLiteral("CG"), [] {
        // The time is taken before the windows go. terminate leaves "end.", which is then changed
        // to "END." so that the destructor does not terminate again.
        const QString t = now();
        terminate();
        globals().state = QStringLiteral("END.");
        return QVariant(t);
    });
    addGetter(QStringLiteral("DG"), [] { return QVariant(QString::number(globals().membersOnline)); });
    addGetter(QStringLiteral("EG"), [] { return QVariant(QString::number(globals().unreadMessages)); });
}

PILOCLS::~PILOCLS()
{
    // Releasing the last reference ends the library as CG does.
    if (globals().state != QLatin1String("END."))
        terminate();
}

} // namespace pilo
