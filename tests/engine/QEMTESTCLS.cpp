#include "tests/engine/QEMTESTCLS.h"

#include "common/CallerToken.h"
#include "common/ErrorReport.h"
#include "common/Numeric.h"
#include "platform/Component.h"
#include "platform/Form.h"
#include "platform/Settings.h"
#include "platform/Twips.h"
#include "tests/engine/ErrReport.h"
#include "tests/engine/FrmFace.h"
#include "tests/engine/LangWrap.h"
#include "tests/engine/TestProcess.h"
#include "tests/engine/TestRunState.h"

#include <QFile>
#include <QPointer>

namespace qemtest {

namespace {

// Every setter ignores its own failure, as the class's members do.
template <class F>
void quietly(F&& f)
{
    try {
        f();
    } catch (...) {
    }
}

// A Long member: a text that is no number fails (and the field keeps its value).
qint32 toLong(const QVariant& v)
{
    bool ok = false;
    const double d = common::num::toDouble(v.toString(), &ok);
    if (!ok)
        common::raise(common::err::TypeMismatch, QStringLiteral("Type mismatch"));
    return common::num::cLng(d);
}

} // namespace

QEMTESTCLS::QEMTESTCLS()
{
    resetRunState();
    common::installReporter([](const common::ErrorRecord& r) { ErrReport(r.procedure, r.number, r.description, r.details); });
    installNumericMessages();

    auto text = [this](const char* name, QString TestRunState::*field) {
        addSetter(QString::fromLatin1(name), [field](const QVariant& v) { quietly([&] { runState().*field = v.toString(); }); });
    };
    auto whole = [this](const char* name, qint32 TestRunState::*field) {
        addSetter(QString::fromLatin1(name), [field](const QVariant& v) { quietly([&] { runState().*field = toLong(v); }); });
    };
    text("AL", &TestRunState::ProxyHost);
    text("BL", &TestRunState::ProxyPort);
    text("CL", &TestRunState::WebBase);
    text("DL", &TestRunState::ErrorPath);
    text("EL", &TestRunState::TestName);
    text("FL", &TestRunState::TitleText);
    whole("GL", &TestRunState::TestIndex);
    text("HL", &TestRunState::ResponseCodes);
    // Every array of the run is sized by the item count: a count no test can have is refused.
    addSetter(QStringLiteral("IL"), [](const QVariant& v) {
        quietly([&] {
            const qint32 n = toLong(v);
            if (!common::num::itemCountInRange(n))
                common::raise(common::err::Overflow, QStringLiteral("Overflow"));
            runState().ItemCount = n;
        });
    });
    text("jl", &TestRunState::ItemListText);
    text("KL", &TestRunState::Instructions);
    whole("LL", &TestRunState::TimeoutLimit);
    text("ML", &TestRunState::CaptionSuffix);
    text("NL", &TestRunState::ItemFont);
    addSetter(QStringLiteral("OL"), [](const QVariant& v) { quietly([&] { parseFooter(v.toString()); }); });
    text("PL", &TestRunState::TokenText);
    addSetter(QStringLiteral("QL"), [](const QVariant& v) { quietly([&] { parseUserInfo(v.toString()); }); });
    addSetter(QStringLiteral("RL"), [](const QVariant& v) {
        quietly([&] {
            runState().LoginName = v.toString();
            TestRunStart();
        });
    });
    addGetter(QStringLiteral("AG"), [] { return QVariant(runState().StateText); });
    addGetter(QStringLiteral("BG"), [] { return QVariant(runState().CurrentItem); });
    addGetter(QStringLiteral("CG"), [] { return QVariant(runState().AnswerString); });
    addGetter(QStringLiteral("DG"), [] { return QVariant(runState().TimeString); });
}

QEMTESTCLS::~QEMTESTCLS()
{
    quietly([] {
        // The newest window first, again and again until none is left; a window whose quit
        // rule keeps it (a question answered Cancel) is asked again, and closed at last.
        const QString owner = QString::fromLatin1(kOwner);
        for (int round = 0; round < 5 && !platform::openForms(owner).isEmpty(); ++round) {
            QList<QPointer<platform::Form>> forms;
            for (platform::Form* f : platform::openForms(owner))
                forms.append(f);
            for (const QPointer<platform::Form>& f : forms)
                if (f)
                    f->Unload(platform::UnloadMode::Code);
        }
        platform::unloadForms(owner, platform::UnloadMode::Code, true);
    });
    quietly([] { runState().Downloader.release(); });
    quietly([] { releaseLanguageObject(); });
}

void QEMTESTCLS::parseUserInfo(const QString& text)
{
    TestRunState& s = runState();
    s.UserId = text;
    // A user text without them has no OI and GI (the run log then writes empty tags).
    s.OIText.clear();
    s.GIText.clear();
    auto tag = [&text](const QString& name, QString* out) {
        const QString open = QLatin1Char('<') + name + QLatin1Char('>');
        const QString close = QStringLiteral("</") + name + QLatin1Char('>');
        const qsizetype a = text.indexOf(open);
        if (a < 0)
            return false;
        const qsizetype from = a + open.size();
        const qsizetype b = text.indexOf(close, from);
        if (b < from)
            return false;
        *out = text.mid(from, b - from);
        return true;
    };
    QString v;
    if (tag(QStringLiteral("ID"), &v))
        s.UserId = v;
    if (tag(QStringLiteral("AG"), &v))
        s.IsAgent = v == QLatin1String("1");
    if (tag(QStringLiteral("OP"), &v))
        s.OptionLetters = v;
    if (tag(QStringLiteral("OI"), &v))
        s.OIText = v;
    if (tag(QStringLiteral("GI"), &v))
        s.GIText = v;
}

void QEMTESTCLS::parseFooter(const QString& text)
{
    // The licensee's name stands before "single@"; the footer is the rest.
    TestRunState& s = runState();
    static const QString marker = QStringLiteral("single@");
    const qsizetype at = text.indexOf(marker);
    if (at >= 0) {
        s.LicenseeName = text.left(at);
        s.HasLicensee = !s.LicenseeName.trimmed().isEmpty();
        s.FooterText = text.mid(at + marker.size());
    } else {
        s.LicenseeName.clear();
        s.HasLicensee = false;
        s.FooterText = text;
    }
}

bool QEMTESTCLS::CHKmyName()
{
    const TestRunState& s = runState();
    try {
        if (s.TokenText.isEmpty())
            return false;
        return common::token::checkTestToken(s.TokenText, s.TestName, s.LoginName);
    } catch (const common::Error& e) {
        ErrReport(QStringLiteral("CHKmyName"), e.number, e.description, QString());
    } catch (...) {
        ErrReport(QStringLiteral("CHKmyName"), 440, QStringLiteral("Automation error"), QString());
    }
    return false;
}

void QEMTESTCLS::TestRunStart()
{
    TestRunState& s = runState();
    // A refused caller: nothing opens and the state stays "DOING.".
    if (!CHKmyName())
        return;
    quietly([&] {
        s.Language = 1;
        if (QFile::exists(platform::programFolder() + QStringLiteral("/big5.ini")))
            s.Language = 2;
    });
    // Every run needs the language library: when it cannot be created the client is told the
    // run has ended ("END." with no answers stores nothing), while the introduction page still
    // opens.
    quietly([&] {
        LANGobjCreate();
        if (!hasLanguageObject())
            s.StateText = state::End;
    });
    quietly([] { SetAllFonts(); });
    quietly([&] {
        const double twipsPerPixel =
            platform::setting(QStringLiteral("Screen/TwipsPerPixel"), platform::twipsPerPixelX()).toDouble();
        s.PixelScale = twipsPerPixel > 0 ? twipsPerPixel / double(platform::kTwipsPerPixel) : 1.0;
    });
    quietly([] {
        auto* face = new FrmFace();
        face->Load();
    });
}

} // namespace qemtest

QEM_COMPONENT_FACTORY(QEM_COMPONENT_CLASS("DLL_QEM.QEMTESTCLS", qemtest::QEMTESTCLS))
