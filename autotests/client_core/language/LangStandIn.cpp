// A stand-in for the outside language library in the client's tests: English labels in
// simplified or traditional Chinese from a small table, and GB text in Big5 for the characters
// the tests use. Requests without the access constant are refused.
#include "common/ErrorReport.h"
#include "common/MemberTable.h"
#include "common/SharedConstants.h"
#include "platform/Component.h"

#include <QHash>

namespace {

// Answers as the language library through named members. A caller first stores the texts, the
// languages and the access constant through setters, and then reads a getter, which does the work
// from the stored values at that moment. AG looks up a label and GG converts a text; each checks a
// key of its own, so the right key has to be set for each of them before it is read.
class LangStandIn : public common::MemberTable {
public:
    LangStandIn()
    {
        addSetter(QStringLiteral("AL"), [this](const QVariant& v) { m_source = v.toString(); });
        addSetter(QStringLiteral("BL"), [this](const QVariant& v) { m_target = v.toString(); });
        addSetter(QStringLiteral("CL"), [this](const QVariant& v) { m_english = v.toString(); });
        addSetter(QStringLiteral("DL"), [this](const QVariant& v) { m_keyA = v.toString(); });
        addGetter(QStringLiteral("AG"), [this]() -> QVariant {
            // The key is checked before anything else, so a refused caller learns nothing about
            // the labels.
            check(m_keyA);
            // Each label holds the simplified text first and the traditional one second.
            static const QHash<QString, QStringList> labels = {
                {QStringLiteral("Cancel(Esc)"), {QStringLiteral("取消(Esc)"), QStringLiteral("取消(Esc)")}},
                {QStringLiteral("Help(F1)"), {QStringLiteral("帮助(F1)"), QStringLiteral("幫助(F1)")}},
                {QStringLiteral("Sure(Enter)"), {QStringLiteral("确定(Enter)"), QStringLiteral("確定(Enter)")}},
            };
            if (m_source != QLatin1String("EN"))
                return QString();
            // An unknown label gives an empty list, and the caller then gets an empty text instead
            // of an error.
            const QStringList t = labels.value(m_english);
            if (t.isEmpty())
                return QString();
            // Any target other than "BIG5" gets the simplified text.
            return m_target == QLatin1String("BIG5") ? t[1] : t[0];
        });
        addSetter(QStringLiteral("FL"), [this](const QVariant& v) { m_keyB = v.toString(); });
        addSetter(QStringLiteral("GL"), [this](const QVariant& v) { m_gb = v.toString(); });
        addGetter(QStringLiteral("GG"), [this]() -> QVariant {
            check(m_keyB);
            static const QHash<QChar, QChar> chars = {
                {u'级', u'級'}, {u'败', u'敗'}, {u'试', u'試'}, {u'请', u'請'}, {u'发', u'發'}, {u'体', u'體'},
                {u'这', u'這'}, {u'确', u'確'}, {u'统', u'統'}, {u'网', u'網'}, {u'络', u'絡'}, {u'说', u'說'},
                {u'让', u'讓'}, {u'动', u'動'}, {u'来', u'來'}, {u'务', u'務'}, {u'为', u'為'}, {u'时', u'時'}, {u'测', u'測'},
            };
            // Works on a copy, so the stored text can be read again with the same result.
            QString out = m_gb;
            for (QChar& c : out)
                c = chars.value(c, c);
            return out;
        });
    }

private:
    // Raises error 5 for a wrong key, and also for one that was never set, since the field then
    // still holds a null text.
    static void check(const QString& key)
    {
        if (key != common::shared::languageAccessConstant())
            common::raise(5, QStringLiteral("Invalid procedure call or argument"));
    }

    QString m_source, m_target, m_english, m_keyA, m_keyB, m_gb;
};

} // namespace

QEM_COMPONENT_FACTORY(QEM_COMPONENT_CLASS("QEML.DLL_LANGCLS", LangStandIn))
