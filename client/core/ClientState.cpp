/*
 * Holds the two process-wide records, client state and member, and puts the library back to its
 * starting values. Both live in function-local statics that the rest of the library reaches by
 * reference through state() and member(). The full reset covers these two first, then the tables,
 * objects and windows kept elsewhere, and installs the error reporter last.
 */
#include "client/core/ClientState.h"

#include "client/core/CompFiles.h"
#include "client/core/ErrReport.h"
#include "client/core/HandOver.h"
#include "client/core/ItemFile.h"
#include "client/core/LangWrap.h"
#include "client/core/LoginCalls.h"
#include "client/core/TestObject.h"
#include "client/core/TestTable.h"
#include "client/core/TestUserInfo.h"
#include "client/core/WindowSeams.h"
#include "common/SharedConstants.h"
#include "platform/Settings.h"

Q_LOGGING_CATEGORY(lcClient, "qem.client")

namespace qemm {

namespace {

ClientState freshState()
{
    ClientState s;
    s.MainSite = defaultMainSite();
    s.AssistantSite = defaultAssistantSite();
    s.AssistantHost = defaultAssistantHost();
    return s;
}

ClientState& stateInstance()
{
    // Built on the first call, so the default sites are read from the settings then and not again
    // until a reset.
    static ClientState s = freshState();
    return s;
}

MemberInfo& memberInstance()
{
    static MemberInfo m;
    return m;
}

} // namespace

ClientState& state() { return stateInstance(); }
MemberInfo& member() { return memberInstance(); }

void resetClientState()
{
    // Assigns into the existing objects, so references obtained earlier from state() or member()
    // stay valid and see the fresh values.
    stateInstance() = freshState();
    memberInstance() = MemberInfo{};
}

void resetClientLibrary()
{
    resetClientState();
    resetTestTable();
    resetTestRun();
    resetTestUserInfo();
    resetLoginCalls();
    preparedTest() = PreparedTest();
    handOverAttempts() = 0;
    downloadObject().release();
    releaseLanguageObject();
    ResetWindowState();
    resetReportedNumber();
    installClientReporter();
}

QString libraryVersion() { return QStringLiteral(QEMM_VERSION); }

QString revision() { return libraryVersion().section(QLatin1Char('.'), -1); }

QString defaultMainSite()
{
    return platform::setting(QStringLiteral("Client/MainSite"), common::shared::loopbackServiceSite()).toString();
}

QString defaultAssistantSite()
{
    return platform::setting(QStringLiteral("Client/AssistantSite"), common::shared::loopbackServiceSite()).toString();
}

QString defaultAssistantHost()
{
    return platform::setting(QStringLiteral("Client/AssistantHost"), QStringLiteral("127.0.0.1")).toString();
}

QString mainHostName()
{
    QString host = state().MainSite;
    if (host.startsWith(QLatin1String("http://"), Qt::CaseInsensitive))
        host = host.mid(7);
    return host;
}

} // namespace qemm
