#include "client/core/ClientActions.h"

#include "client/core/ClientState.h"
#include "client/core/CompFiles.h"
#include "client/core/ErrReport.h"
#include "client/core/LangWrap.h"
#include "platform/Form.h"
#include "platform/Settings.h"

#include <QDir>
#include <QPointer>

namespace qemm {

namespace {
void (*g_releaseTestObject)() = nullptr;
}

void DelFile(const QString& pattern)
{
    QDir dir(platform::programFolder());
    for (const QString& name : dir.entryList({pattern}, QDir::Files | QDir::Hidden))
        dir.remove(name);
}

void ReleaseAll()
{
    try {
        downloadObject().release();
        if (g_releaseTestObject)
            g_releaseTestObject();
        releaseLanguageObject();
        DelFile(QStringLiteral("*.ads"));
    } catch (...) {
    }
}

void setTestObjectRelease(void (*release)()) { g_releaseTestObject = release; }

void HideForms(const QString& name, bool flag)
{
    try {
        for (platform::Form* form : platform::openForms(QLatin1String(kOwner))) {
            if (form->name() != name && form->isVisible()) {
                form->setProperty("Tag", QLatin1String(kHiddenTag));
                form->Hide();
            }
        }
        state().ClientHidden = flag;
    } catch (const std::exception& e) {
        ErrRecord(QStringLiteral("HideForms"), 440, QString::fromLocal8Bit(e.what()), name);
    }
}

void ReShowForms()
{
    try {
        for (platform::Form* form : platform::openForms(QLatin1String(kOwner))) {
            const bool marked = form->property("Tag").toString() == QLatin1String(kHiddenTag);
            const bool browser = !form->isVisible() && form->name() == QLatin1String("FrmQEM_WB");
            if (marked || browser) {
                form->setProperty("Tag", QString());
                form->Show();
            }
        }
        state().ClientHidden = false;
    } catch (const std::exception& e) {
        ErrRecord(QStringLiteral("ReShowForms"), 440, QString::fromLocal8Bit(e.what()));
    }
}

} // namespace qemm
