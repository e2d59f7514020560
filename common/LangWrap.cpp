/*
 * Converts Chinese texts and English labels through one shared automation object and supplies the
 * matching fonts. LANGobjCreate has to succeed before a conversion can; each conversion then sets
 * the object's input properties and reads the result from another property. When that fails, the
 * failure is reported and the text comes back as it was given, so the caller still has something
 * to show.
 */
#include "common/LangWrap.h"

#include "common/ErrorReport.h"
#include "common/SharedConstants.h"
#include "platform/Component.h"

#include <QWidget>

namespace common::lang {

namespace {

platform::ObjectRef& langObj()
{
    static platform::ObjectRef obj;
    return obj;
}

// The number and text of the last failure on the object, with a default for a missing object.
void reportFailure(const QString& procedure, const platform::ObjectRef& obj, const QString& why,
                   const QString& details)
{
    const int number = obj.lastError() ? obj.lastError() : err::CannotCreateObject;
    QString description = why.isEmpty() ? obj.lastErrorDescription() : why;
    if (description.isEmpty())
        description = QStringLiteral("ActiveX component can't create object");
    errReport(procedure, number, description, details);
}

} // namespace

bool LANGobjCreate()
{
    // Dropped first, so a failed creation leaves no object behind and hasLanguageObject answers
    // false.
    langObj().release();
    QString why;
    langObj() = platform::createObject(QStringLiteral("QEML.DLL_LANGCLS"), &why);
    if (!langObj().isNull())
        return true;
    reportFailure(QStringLiteral("LANGobjCreate"), langObj(), why, QString());
    return false;
}

void releaseLanguageObject() { langObj().release(); }

bool hasLanguageObject() { return !langObj().isNull(); }

QString GBShow(qint16 language, const QString& text) { return language == Big5 ? GB2BIG5(text) : text; }

QString GB2BIG5(const QString& text)
{
    if (text.isEmpty())
        return text;
    platform::ObjectRef& obj = langObj();
    QVariant answer;
    // The chain stops at the first property that cannot be set, so no result is read for a
    // half-set input; the answer then stays invalid and takes the failure path below.
    if (obj.set(QStringLiteral("FL"), shared::languageAccessConstant()) && obj.set(QStringLiteral("GL"), text))
        answer = obj.get(QStringLiteral("GG"));
    if (!answer.isValid()) {
        reportFailure(QStringLiteral("GB2BIG5"), obj, QString(), text);
        return text;
    }
    return answer.toString();
}

QString LangShow(qint16 language, const QString& text)
{
    if (language == English)
        return text;
    // Every mode but English and Big5 counts as GB here, as in fontRecFor: a language of 7 gives
    // "GB" and the GB font.
    const QString target = language == Big5 ? QStringLiteral("BIG5") : QStringLiteral("GB");
    platform::ObjectRef& obj = langObj();
    QVariant answer;
    if (obj.set(QStringLiteral("AL"), QStringLiteral("EN")) && obj.set(QStringLiteral("BL"), target) &&
        obj.set(QStringLiteral("CL"), text) && obj.set(QStringLiteral("DL"), shared::languageAccessConstant()))
        answer = obj.get(QStringLiteral("AG"));
    if (!answer.isValid()) {
        reportFailure(QStringLiteral("LangShow"), obj, QString(), text);
        return text;
    }
    const QString translated = answer.toString();
    // An empty translation is not a failure: nothing is reported and the English label is shown.
    return translated.isEmpty() ? text : translated;
}

FontRec fontRecFor(qint16 language)
{
    switch (language) {
    case English: return {QStringLiteral("Verdana"), 8, false, 134};
    case Big5: return {QStringLiteral("細明體"), 9, false, 136};
    default: return {QStringLiteral("宋体"), 9, false, 134};
    }
}

QFont fontOf(const FontRec& rec)
{
    QFont font;
    font.setFamily(rec.Name);
    font.setPointSizeF(rec.Size);
    font.setBold(rec.Bold);
    font.setItalic(false);
    font.setStrikeOut(false);
    font.setUnderline(false);
    return font;
}

void SetFormFont(QWidget* window, const QFont& font)
{
    if (!window)
        return;
    window->setFont(font);
    // The search goes through nested controls too. Each keeps its own size and weight and takes
    // only the family, so a bold 12-point label stays bold and 12-point.
    for (QWidget* child : window->findChildren<QWidget*>()) {
        QFont f = child->font();
        f.setFamily(font.family());
        child->setFont(f);
    }
}

} // namespace common::lang
