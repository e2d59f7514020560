/*
 * Offers the process's single download job as a table of named members. Most setters only store a
 * setting in job(); writing OL checks the token and, if it passes, runs the download before the
 * write returns. The settings therefore have to be written before OL. The state word read through
 * AG is shared with the job code, which updates it while the download runs.
 */
#include "downloader/DLL_DL.h"

#include "common/CallerToken.h"
#include "common/Numeric.h"
#include "downloader/DL_KOS.h"
#include "platform/Component.h"
#include "platform/Form.h"

#include <functional>

namespace downloader {

namespace {

// A setter that ignores every error, as the class's setters do.
template <class F>
std::function<void(const QVariant&)> quiet(F f)
{
    // The setter is captured by value, so the returned function stays usable after quiet has
    // returned.
    return [f](const QVariant& v) {
        try {
            f(v);
        } catch (...) {
        }
    };
}

} // namespace

DLL_DL::DLL_DL()
{
    // Only the state word is cleared; settings written through an earlier instance stay until they
    // are overwritten.
    jobState().clear();
    JobSettings& s = job();
    addSetter(QStringLiteral("AL"), quiet([&s](const QVariant& v) { s.proxyIp = v.toString(); }));
    addSetter(QStringLiteral("BL"), quiet([&s](const QVariant& v) { s.proxyPort = v.toString(); }));
    addSetter(QStringLiteral("CL"), quiet([&s](const QVariant& v) { s.fileName = v.toString(); }));
    addSetter(QStringLiteral("DL"), quiet([&s](const QVariant& v) { s.httpName = v.toString(); }));
    addSetter(QStringLiteral("EL"), quiet([&s](const QVariant& v) {
                  // A text that does not convert to a 32-bit number leaves the previous value.
                  const QString text = v.toString();
                  if (common::num::isNumeric(text))
                      s.fileLen = common::num::cLng(common::num::toDouble(text));
              }));
    addSetter(QStringLiteral("FL"), quiet([&s](const QVariant& v) { s.fileVer = v.toString(); }));
    addSetter(QStringLiteral("GL"), quiet([&s](const QVariant& v) { s.show = v.toBool(); }));
    addSetter(QStringLiteral("HL"), quiet([&s](const QVariant& v) { s.ani = v.toBool(); }));
    addSetter(QStringLiteral("LL"), quiet([&s](const QVariant& v) { s.title = v.toString(); }));
    addSetter(QStringLiteral("ML"), quiet([&s](const QVariant& v) { s.lblTip = v.toString(); }));
    addSetter(QStringLiteral("NL"), quiet([&s](const QVariant& v) { s.name = v.toString(); }));
    // The token check also reads the ML caption and the CL path, so both must already hold their
    // final values here.
    addSetter(QStringLiteral("OL"), quiet([&s](const QVariant& v) {
                  s.myName = v.toString();
                  StartJob();
              }));
    // The written value is ignored; false cancels without asking the user.
    addSetter(QStringLiteral("ZL"), quiet([](const QVariant&) { ProAbort(false); }));
    addGetter(QStringLiteral("AG"), [] { return QVariant(jobState()); });
}

DLL_DL::~DLL_DL()
{
    // The instance's end unloads every window of the library.
    platform::unloadForms(QLatin1String(kWindowOwner));
}

bool DLL_DL::CHKmyName()
{
    try {
        const JobSettings& s = job();
        return common::token::checkDownloadToken(s.myName, s.lblTip, s.fileName);
    } catch (...) {
        // A check that throws counts as refused, so no download starts.
        return false;
    }
}

void DLL_DL::StartJob()
{
    try {
        // A refused token leaves the state word as it was, so AG shows neither "ERROR." nor
        // "ABORT." for it.
        if (CHKmyName())
            DownloadJob();
    } catch (...) {
    }
}

} // namespace downloader

QEM_COMPONENT_FACTORY(QEM_COMPONENT_CLASS("DLL_DOWNLOAD.DLL_DL", downloader::DLL_DL))
