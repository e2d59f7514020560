// A stand-in for the main client's class (QEMM.QEMMCLS) in tests and sample runs: it records
// every member written, in order, with the caller token's check, in "standin-client.log" of the
// program folder, and reports "END." once the file "standin-client.end" lies there or, with the
// setting "StandInClient/EndAfterMs", that many milliseconds after the token was written.
#include "common/CallerToken.h"
#include "common/MemberTable.h"
#include "platform/Clock.h"
#include "platform/Component.h"
#include "platform/Settings.h"

#include <QFile>
#include <QFileInfo>

namespace {

class StandInClient : public common::MemberTable {
public:
    StandInClient()
    {
        for (const char* name : {"AL", "BL", "CL", "DL", "EL", "FL", "GL", "HL", "jl"}) {
            const QString member = QString::fromLatin1(name);
            addSetter(member, [member](const QVariant& v) { record(member, v.toString()); });
        }
        addSetter(QStringLiteral("il"), [this](const QVariant& v) {
            record(QStringLiteral("il"), v.toString());
            record(QStringLiteral("token"), common::token::checkClientToken(v.toString()) ? QStringLiteral("valid")
                                                                                           : QStringLiteral("refused"));
            m_started = platform::clock().monotonicMs();
        });
        addGetter(QStringLiteral("AG"), [this]() -> QVariant {
            if (m_started < 0)
                return QString();
            bool ok = false;
            const qint64 after = platform::setting(QStringLiteral("StandInClient/EndAfterMs")).toLongLong(&ok);
            if (QFileInfo::exists(platform::programFile(QStringLiteral("standin-client.end"))) ||
                (ok && after >= 0 && platform::clock().monotonicMs() - m_started >= after))
                return QStringLiteral("END.");
            return QStringLiteral("DOING.");
        });
    }

private:
    static void record(const QString& member, const QString& value)
    {
        QFile f(platform::programFile(QStringLiteral("standin-client.log")));
        if (f.open(QIODevice::Append))
            f.write((member + QLatin1Char('\t') + value + QLatin1Char('\n')).toUtf8());
    }

    qint64 m_started = -1;
};

} // namespace

QEM_COMPONENT_FACTORY(QEM_COMPONENT_CLASS("QEMM.QEMMCLS", StandInClient))
