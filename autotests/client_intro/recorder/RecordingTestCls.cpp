// A component that keeps every member write it receives, in order, so that a caller's hand-over
// can be read back ("WrittenMembers", "WrittenValues"); its state reads "DOING." unless a script
// says otherwise ("Script": states separated by ",", each read of AG takes the next, the last one
// stays). Built as the test library, and as the second line where RECORDER_PROGID names it.
#include "platform/Component.h"

#include <QStringList>
#include <QVariantList>

#ifndef RECORDER_PROGID
#define RECORDER_PROGID "DLL_QEM.QEMTESTCLS"
#endif

namespace {

class RecordingTestCls : public platform::ComponentObject {
public:
    void invoke(platform::Invocation& invocation) noexcept override
    {
        try {
            if (invocation.kind == platform::Invocation::Kind::Set) {
                if (invocation.member.compare(QLatin1String("Script"), Qt::CaseInsensitive) == 0) {
                    m_script = invocation.value.toString().split(QLatin1Char(','));
                    return;
                }
                m_members << invocation.member;
                m_values << invocation.value;
                return;
            }
            if (invocation.kind == platform::Invocation::Kind::Get) {
                if (invocation.member.compare(QLatin1String("WrittenMembers"), Qt::CaseInsensitive) == 0)
                    invocation.value = m_members;
                else if (invocation.member.compare(QLatin1String("WrittenValues"), Qt::CaseInsensitive) == 0)
                    invocation.value = m_values;
                else if (invocation.member.compare(QLatin1String("AG"), Qt::CaseInsensitive) == 0)
                    invocation.value = m_script.size() > 1 ? m_script.takeFirst() : m_script.value(0);
                else
                    invocation.error = platform::componentError::NoSuchMember;
                return;
            }
            invocation.error = platform::componentError::NoSuchMember;
        } catch (...) {
            invocation.error = platform::componentError::AutomationError;
        }
    }

private:
    QStringList m_members;
    QVariantList m_values;
    QStringList m_script{QStringLiteral("DOING.")};
};

} // namespace

QEM_COMPONENT_FACTORY(QEM_COMPONENT_CLASS(RECORDER_PROGID, RecordingTestCls))
