#include "client/core/LangWrap.h"

#include "client/core/ClientState.h"
#include "client/core/ErrReport.h"
#include "common/SharedConstants.h"
#include "platform/Component.h"

#include <QWidget>

namespace qemm {

namespace {

const QString kLanguageProgId = QStringLiteral("QEML.DLL_LANGCLS");

platform::ObjectRef& langObj()
{
    static platform::ObjectRef obj;
    return obj;
}

struct Fonts {
    QFont font;
    FontRec rec;
    bool built = false;
};

Fonts& fonts()
{
    static Fonts f;
    return f;
}

// Writes one member; a failure leaves its number and description in the reference.
bool write(platform::ObjectRef& obj, const char* member, const QVariant& value)
{
    return obj.set(QLatin1String(member), value);
}

} // namespace

void LANGobjCreate()
{
    langObj().release();
    QString why;
    langObj() = platform::createObject(kLanguageProgId, &why);
    if (langObj().isNull()) {
        ErrReport(QStringLiteral("LANGobjCreate"), langObj().lastError(),
                  why.isEmpty() ? langObj().lastErrorDescription() : why, QString());
        state().StateText = QStringLiteral("END.");
    }
}

void releaseLanguageObject() { langObj().release(); }

bool hasLanguageObject() { return !langObj().isNull(); }

QString GBShow(const QString& text) { return state().Language == Big5 ? GB2BIG5(text) : text; }

QString GB2BIG5(const QString& text)
{
    if (text.isEmpty())
        return text;
    platform::ObjectRef& obj = langObj();
    QVariant answer;
    if (write(obj, "FL", common::shared::languageAccessConstant()) && write(obj, "GL", text))
        answer = obj.get(QStringLiteral("GG"));
    if (!answer.isValid()) {
        ErrReport(QStringLiteral("GB2BIG5"), obj.lastError(), obj.lastErrorDescription(), text);
        return text;
    }
    return answer.toString();
}

QString LangShow(const QString& text)
{
    const qint16 language = state().Language;
    if (language == English)
        return text;
    const QString target = language == Big5 ? QStringLiteral("BIG5") : QStringLiteral("GB");
    platform::ObjectRef& obj = langObj();
    QVariant answer;
    if (write(obj, "AL", QStringLiteral("EN")) && write(obj, "BL", target) && write(obj, "CL", text) &&
        write(obj, "DL", common::shared::languageAccessConstant()))
        answer = obj.get(QStringLiteral("AG"));
    if (!answer.isValid()) {
        ErrReport(QStringLiteral("LangShow"), obj.lastError(), obj.lastErrorDescription(), text);
        return text;
    }
    const QString translated = answer.toString();
    return translated.isEmpty() ? text : translated;
}

void SetAllFonts()
{
    Fonts& f = fonts();
    QFont font;
    FontRec rec;
    switch (state().Language) {
    case English:
        rec.Name = QStringLiteral("Verdana");
        rec.Size = 8;
        rec.Charset = 134;
        break;
    case Big5:
        rec.Name = QStringLiteral("細明體");
        rec.Size = 9;
        rec.Charset = 136;
        break;
    default:
        rec.Name = QStringLiteral("宋体");
        rec.Size = 9;
        rec.Charset = 134;
        break;
    }
    font.setFamily(rec.Name);
    font.setPointSizeF(rec.Size);
    font.setBold(false);
    font.setItalic(false);
    font.setStrikeOut(false);
    font.setUnderline(false);
    rec.Bold = font.bold();
    f.font = font;
    f.rec = rec;
    f.built = true;
}

const QFont& ClientFont()
{
    if (!fonts().built)
        SetAllFonts();
    return fonts().font;
}

const FontRec& ClientFontRec()
{
    if (!fonts().built)
        SetAllFonts();
    return fonts().rec;
}

void SetFormFont(QWidget* window)
{
    if (!window)
        return;
    window->setFont(ClientFont());
    const QString name = ClientFontRec().Name;
    for (QWidget* child : window->findChildren<QWidget*>()) {
        QFont f = child->font();
        f.setFamily(name);
        child->setFont(f);
    }
}

} // namespace qemm
