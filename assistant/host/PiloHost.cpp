#include "assistant/host/PiloHost.h"

#include "common/CallerToken.h"
#include "common/SharedConstants.h"
#include "launcher/FrmMain.h"
#include "launcher/Main.h"
#include "platform/Clock.h"
#include "platform/Settings.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcPiloHost, "pilo.host")

namespace pilo::host {

namespace {

QList<Write> g_writes;

bool handOver(platform::ObjectRef& object)
{
    g_writes.clear();
    QString why;
    object = platform::createObject(QLatin1String(kAssistantClass), &why);
    if (!object) {
        qCWarning(lcPiloHost) << "cannot create the assistant:" << why;
        return false;
    }
    // The value this program was built with; a setting stands in for an older program, whose
    // value the library takes for outdated (it then updates itself).
    const QString callerValue =
        platform::setting(QStringLiteral("Pilo/CallerValue"), common::shared::assistantCallerValue()).toString();
    const QList<QPair<QString, QString>> values = {
        {QStringLiteral("AL"), common::token::buildAssistantToken(callerValue)},
        {QStringLiteral("BL"), common::token::formatTime(platform::clock().now())},
        {QStringLiteral("CL"), platform::setting(QStringLiteral("Pilo/CaptionSuffix")).toString()},
        {QStringLiteral("DL"), callerValue},
        {QStringLiteral("EL"), QStringLiteral("PILO")},
        // Written last: it checks the token and starts the assistant.
        {QStringLiteral("FL"), launcher::state().assistantHostAddress},
    };
    for (const auto& v : values) {
        if (!object.set(v.first, v.second)) {
            qCWarning(lcPiloHost) << "the assistant refused" << v.first;
            return false;
        }
        const QString kept = object.get(v.first).toString();
        g_writes.append({v.first, v.second, kept});
        qCInfo(lcPiloHost).noquote() << "wrote" << v.first << (kept == v.second ? "kept" : "changed");
    }
    return true;
}

void onState(platform::ObjectRef& object, const QString& state)
{
    // The registration page a web window led to is this program's to open; there is none yet,
    // so the assistant simply goes on chatting.
    if (state == QLatin1String("SUB."))
        object.set(QStringLiteral("PL"), QStringLiteral("chat."));
    if (state == QLatin1String("END."))
        qCInfo(lcPiloHost) << "the assistant ended";
}

} // namespace

void install()
{
    // A new installation records the writes of its own hand-over only.
    g_writes.clear();
    launcher::HandOverTarget target;
    target.answerTag = QStringLiteral("XW");
    target.fileName = QLatin1String(kAssistantFile);
    target.instanceName = QStringLiteral("pilo");
    target.handOver = handOver;
    target.onState = onState;
    launcher::setHandOverTarget(std::move(target));
}

const QList<Write>& writes() { return g_writes; }

bool terminate()
{
    launcher::LauncherState& s = launcher::state();
    if (!s.clientObject)
        return false;
    const QString closed = s.clientObject.get(QStringLiteral("CG")).toString();
    qCInfo(lcPiloHost).noquote() << "closed the assistant at" << closed;
    s.clientObject.release();
    if (launcher::FrmMain* w = launcher::mainWindow())
        w->Unload();
    else
        launcher::AppEnd();
    return true;
}

} // namespace pilo::host
