#include "tests/engine/LangWrap.h"

#include "common/SharedConstants.h"
#include "platform/Component.h"
#include "tests/engine/ErrReport.h"
#include "tests/engine/TestRunState.h"

#include <QWidget>

namespace qemtest {

namespace {

platform::ObjectRef& langObj()
{
    static platform::ObjectRef obj;
    return obj;
}

const QString kLanguageProgId = QStringLiteral("QEML.DLL_LANGCLS");

} // namespace

void LANGobjCreate()
{
    langObj().release();
    QString why;
    langObj() = platform::createObject(kLanguageProgId, &why);
    if (langObj().isNull())
        ErrReport(QStringLiteral("LANGobjCreate"), langObj().lastError(),
                  why.isEmpty() ? QStringLiteral("ActiveX component can't create object") : why, QString());
}

void releaseLanguageObject() { langObj().release(); }

bool hasLanguageObject() { return !langObj().isNull(); }

QString GBShow(const QString& text)
{
    return runState().Language == 2 ? GB2BIG5(text) : text;
}

QString GB2BIG5(const QString& text)
{
    if (text.isEmpty())
        return text;
    platform::ObjectRef& obj = langObj();
    if (obj.isNull())
        return text;
    if (!obj.set(QStringLiteral("FL"), common::shared::languageAccessConstant())
        || !obj.set(QStringLiteral("GL"), text)) {
        ErrReport(QStringLiteral("GB2BIG5"), obj.lastError(), obj.lastErrorDescription(), text);
        return text;
    }
    const QVariant answer = obj.get(QStringLiteral("GG"));
    if (!answer.isValid()) {
        ErrReport(QStringLiteral("GB2BIG5"), obj.lastError(), obj.lastErrorDescription(), text);
        return text;
    }
    return answer.toString();
}

void SetAllFonts()
{
    QFont font;
    if (runState().Language == 2)
        font.setFamily(QStringLiteral("細明體"));
    else
        font.setFamily(QStringLiteral("宋体"));
    font.setPointSizeF(9);
    font.setBold(false);
    font.setItalic(false);
    font.setUnderline(false);
    font.setStrikeOut(false);
    runState().LanguageFont = font;
}

QFont languageFont()
{
    QFont f = runState().LanguageFont;
    if (f.family().isEmpty() || f.family() == QFont().family()) {
        f.setFamily(runState().Language == 2 ? QStringLiteral("細明體") : QStringLiteral("宋体"));
        f.setPointSizeF(9);
    }
    return f;
}

QString languageFontName() { return languageFont().family(); }

void SetFormFont(QWidget* window)
{
    if (!window)
        return;
    const QFont font = languageFont();
    window->setFont(font);
    for (QWidget* child : window->findChildren<QWidget*>()) {
        QFont f = child->font();
        f.setFamily(font.family());
        child->setFont(f);
    }
}

} // namespace qemtest
