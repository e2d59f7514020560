#include "support/SecondLineHost.h"

#include "common/CallerToken.h"
#include "common/Inflate.h"
#include "common/SharedConstants.h"
#include "common/TagText.h"
#include "platform/Inet.h"
#include "platform/Settings.h"
#include "platform/Timer.h"

namespace {
QString tagValue(const QString& text, const QString& tag)
{
    QString copy = text;
    return common::GetTagText(copy, tag, false);
}
} // namespace

SecondLineHost::SecondLineHost(const QString& serviceBase) : m_base(serviceBase)
{
    m_poll = new platform::Timer(3000, this);
    m_poll->stop();
    connect(m_poll, &platform::Timer::timeout, this, [this] {
        if (m_object.isNull())
            return;
        const QString state = m_object.get(QStringLiteral("AG")).toString();
        m_polled << state;
        if (state == QLatin1String("END."))
            release();
    });
}

SecondLineHost::~SecondLineHost() { release(); }

QString SecondLineHost::queryVersion()
{
    platform::Inet inet;
    return inet.OpenURL(m_base + QStringLiteral("/test/2008/version2010.asp"));
}

bool SecondLineHost::fetchLibrary(const QString& answer)
{
    const QString block = tagValue(answer, QStringLiteral("DLL"));
    const QString name = tagValue(block, QStringLiteral("T"));
    const QString address = tagValue(answer, QStringLiteral("URL")) + tagValue(block, QStringLiteral("F"));
    if (name.isEmpty())
        return false;
    platform::Inet inet;
    const QByteArray wrapped = inet.OpenURLBytes(address);
    QByteArray file;
    if (common::inflateZlib(wrapped.mid(common::kPictureHeadBytes), &file, qint64(512) << 20) != common::InflateResult::Ok)
        return false;
    const QString target = platform::programFile(name.toLower());
    return platform::replaceFile(target, file) && platform::registerComponent(target) == platform::RegistrationCode::Registered;
}

bool SecondLineHost::create()
{
    release();
    m_object = platform::createObject(QStringLiteral("ZUB.ZUB_DLL"));
    return !m_object.isNull();
}

QString SecondLineHost::start(const QString& answer)
{
    if (m_object.isNull())
        return {};
    const QString name = common::shared::secondLineCallerName();
    m_object.set(QStringLiteral("AL"), useDefaultToken ? common::token::buildSecondLineToken(name) : token);
    m_object.set(QStringLiteral("nl"), name);
    m_object.set(QStringLiteral("HL"), hostVersion);
    if (!title.isNull())
        m_object.set(QStringLiteral("XL"), title);
    if (writeClass)
        m_object.set(QStringLiteral("CL"), classText);
    m_object.set(QStringLiteral("vL"), answer);
    if (m_object.isNull())
        return {};
    m_object.set(QStringLiteral("TL"), serverTime.isNull() ? tagValue(answer, QStringLiteral("NTM")) : serverTime);
    m_poll->start();
    return m_object.get(QStringLiteral("AG")).toString();
}

void SecondLineHost::release()
{
    if (m_poll)
        m_poll->stop();
    m_object.release();
}
