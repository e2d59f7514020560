/*
 * Connects the members of the library's class to the shared client state. The constructor resets
 * the library, then registers the setters and getters with the MemberTable base; the destructor
 * unloads the windows. Most setters store their text directly or through splitPair and applySites,
 * while GL and jl drop theirs. The il setter calls Main from within the write once CHKmyName
 * accepts the token, so the other values have to be written before it.
 */
#include "client/core/QEMMCLS.h"

#include "client/core/CatMdlObj.h"
#include "client/core/ClientState.h"
#include "client/core/ErrReport.h"
#include "common/Numeric.h"
#include "platform/Form.h"

namespace qemm {

namespace {

// A setter that ignores every error of its own.
std::function<void(const QVariant&)> quiet(std::function<void(const QString&)> f)
{
    // The lambda owns the handler, which is called long after quiet has returned. An exception
    // ends here, so a failed write keeps whatever the handler had stored by then and the writer is
    // not told.
    return [f = std::move(f)](const QVariant& v) {
        try {
            f(v.toString());
        } catch (...) {
        }
    };
}

} // namespace

// Cuts at the first "#": "1.2#3400" gives version "1.2" and length "3400".
void QEMMCLS::splitPair(const QString& value, QString& version, QString& length, bool defaultWithoutHash)
{
    const int hash = int(value.indexOf(QLatin1Char('#')));
    if (hash < 0) {
        if (defaultWithoutHash) {
            version = QStringLiteral("1.0.0.0");
            length = QStringLiteral("0");
        } else {
            // The whole text counts as the length, and the version keeps its earlier value.
            length = value;
        }
        return;
    }
    version = value.left(hash);
    length = value.mid(hash + 1);
}

void QEMMCLS::applySites(const QString& v)
{
    ClientState& s = state();
    s.CompatCode = v;
    s.MainSite = defaultMainSite();
    s.AssistantSite = defaultAssistantSite();
    s.AssistantHost = defaultAssistantHost();
    const int comma = int(v.indexOf(QLatin1Char(',')));
    if (comma < 0)
        return;
    s.MainSite = QStringLiteral("http://") + v.left(comma);
    const QString rest = v.mid(comma + 1);
    const int second = int(rest.indexOf(QLatin1Char(',')));
    if (second >= 0)
        s.AssistantHost = rest.left(second);
    // With a single comma, second is -1 and mid(0) takes all of the rest as the code; the
    // assistant host is then still the default.
    s.CompatCode = rest.mid(second + 1);
    // Built before the port is cut off below, since the site keeps the port and the host does not.
    s.AssistantSite = QStringLiteral("http://") + s.AssistantHost;
    const int colon = int(s.AssistantHost.indexOf(QLatin1Char(':')));
    if (colon >= 0)
        s.AssistantHost.truncate(colon);
}

QEMMCLS::QEMMCLS()
{
    resetClientLibrary();

    addSetter(QStringLiteral("AL"), quiet([](const QString& v) { state().DownloadBase = v; }));
    addSetter(QStringLiteral("BL"), quiet([](const QString& v) { splitPair(v, state().DLVersion, state().DLLength, false); }));
    addSetter(QStringLiteral("CL"), quiet([](const QString& v) { splitPair(v, state().MainVersion, state().MainLength, false); }));
    addSetter(QStringLiteral("DL"), quiet([](const QString& v) { applySites(v); }));
    addSetter(QStringLiteral("EL"), quiet([](const QString& v) { splitPair(v, state().MCVersion, state().MCLength, true); }));
    addSetter(QStringLiteral("FL"), quiet([](const QString& v) { splitPair(v, state().LangVersion, state().LangLength, true); }));
    addSetter(QStringLiteral("GL"), quiet([](const QString&) {}));
    addSetter(QStringLiteral("HL"), quiet([](const QString& v) { state().LauncherVersion = v; }));
    addSetter(QStringLiteral("jl"), quiet([](const QString&) {}));
    addSetter(QStringLiteral("il"), quiet([](const QString& token) {
        if (CHKmyName(token))
            Main();
    }));
    addGetter(QStringLiteral("AG"), [] { return state().StateText; });
    // Gives the login name as a number, or 0 when it is not numeric or its conversion throws.
    addGetter(QStringLiteral("BG"), []() -> QVariant {
        try {
            const QString name = member().UserName;
            if (!common::num::isNumeric(name))
                return qint32(0);
            return common::num::cLng(common::num::toDouble(name));
        } catch (...) {
        }
        return qint32(0);
    });
}

QEMMCLS::~QEMMCLS()
{
    // An exception leaving a destructor would end the process, so it stops here.
    try {
        UnloadAllForms(QString());
        // A window that refused to go is unloaded all the same: the library's code may not
        // outlive its class.
        platform::unloadForms(QLatin1String(kOwner), platform::UnloadMode::Code, true);
    } catch (...) {
    }
}

} // namespace qemm
