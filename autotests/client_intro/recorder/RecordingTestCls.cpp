// A test library that keeps every member write it receives, in order, so that the client's
// hand-over can be read back ("WrittenMembers", "WrittenValues"); its state reads "DOING.".
#include "platform/Component.h"

#include <QStringList>
#include <QVariantList>

namespace {

class RecordingTestCls : public platform::ComponentObject {
public:
    void invoke(platform::Invocation& invocation) noexcept override
    {
        try {
            if (invocation.kind == platform::Invocation::Kind::Set) {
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
                    invocation.value = QStringLiteral("DOING.");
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
};

} // namespace

QEM_COMPONENT_FACTORY(QEM_COMPONENT_CLASS("DLL_QEM.QEMTESTCLS", RecordingTestCls))
