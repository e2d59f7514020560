/*
 * Gets a picture test's pictures from the server into the test window. GetPicFile names the job
 * and FileDownload runs it, with the owner's timer watching through the run's shared state. The
 * fetched file must go through FileDeCompress before cutPicturePack, because the ends in the item
 * texts count inflated bytes. cutPicturePack takes those ends from the texts, has the pack decoded
 * and fills the window's pictures by item number.
 */
#include "tests/engine/PicturePack.h"

#include "common/CallerToken.h"
#include "common/ComponentFiles.h"
#include "common/ErrorReport.h"
#include "common/Inflate.h"
#include "common/Numeric.h"
#include "platform/Component.h"
#include "platform/Settings.h"
#include "platform/Timer.h"
#include "tests/engine/ErrReport.h"
#include "tests/engine/FrmDllState_Other.h"
#include "tests/engine/TestRunState.h"
#include "tests/frame/TestWindow.h"

#include <QDir>
#include <QFile>
#include <QUrl>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace qemtest {

namespace {

const QString kPictureJob = QStringLiteral("PIC.");

// Turns a refused property write into a common::Error, so that FileDownload has a single way out.
// An object that gives no error number is reported under the Custom one.
void setMember(platform::ObjectRef& object, const char* member, const QVariant& value)
{
    if (!object.set(QString::fromLatin1(member), value))
        common::raise(object.lastError() ? object.lastError() : common::err::Custom, object.lastErrorDescription());
}

} // namespace

QString picturePackUrl(qint32 testIndex)
{
    return runState().DownloadBase + QStringLiteral("qem") + QString::number(testIndex) + QStringLiteral("_res.jpg");
}

QString picturePackFile(qint32 testIndex)
{
    return platform::programFolder() + QStringLiteral("/qem") + QString::number(testIndex) + QStringLiteral(".jpg");
}

void GetPicFile(qint32 testIndex)
{
    TestRunState& s = runState();
    // Set before the download starts, since FileDownload's failure path reads it to decide whether
    // the run must abort.
    s.JobWord = kPictureJob;
    FileDownload(pollerWindow(), s.ProxyHost, s.ProxyPort, picturePackFile(testIndex), picturePackUrl(testIndex),
                 QString(), 0, QStringLiteral("Updating ..."), false, false);
}

void FileDownload(FrmDllState_Other* owner, const QString& proxyHost, const QString& proxyPort,
                  const QString& localPath, const QString& address, const QString& version, qint32 length,
                  const QString& caption, bool show, bool fade)
{
    TestRunState& s = runState();
    try {
        if (!owner)
            common::raise(common::err::ObjectRequired, QStringLiteral("Object required"));
        const QString token = common::token::buildDownloadToken(caption, localPath);
        // The timer has to run before the token is written, because that write does not return
        // until the download is over.
        owner->TmrState()->setInterval(100);
        owner->TmrState()->start();
        // Programs and libraries are requested under a .jpg name: "setup.exe" becomes "setup.jpg".
        // Both endings are four characters long, so one cut fits either; the local path keeps its
        // own name.
        QString url = address;
        if (url.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive) || url.endsWith(QLatin1String(".dll"), Qt::CaseInsensitive))
            url = url.left(url.size() - 4) + QStringLiteral(".jpg");
        s.JobFile = localPath;
        s.JobUrl = url;
        // An object left from an earlier job is let go before a new one is created.
        s.Downloader.release();
        QString why;
        s.Downloader = platform::createObject(QStringLiteral("DLL_DOWNLOAD.DLL_DL"), &why);
        if (s.Downloader.isNull())
            common::raise(common::err::CannotCreateObject, QStringLiteral("ActiveX component can't create object: ") + why);
        setMember(s.Downloader, "AL", proxyHost);
        setMember(s.Downloader, "BL", proxyPort);
        setMember(s.Downloader, "CL", localPath);
        setMember(s.Downloader, "DL", url);
        setMember(s.Downloader, "EL", length);
        setMember(s.Downloader, "FL", version);
        setMember(s.Downloader, "GL", show);
        setMember(s.Downloader, "HL", fade);
        setMember(s.Downloader, "LL", QStringLiteral("qem downloading"));
        setMember(s.Downloader, "ML", caption);
        setMember(s.Downloader, "nl", QUrl(s.WebBase).host());
        // The whole job runs inside this write; the poller's timer ticks meanwhile and may
        // already have handled its end (and released the object) when it returns.
        platform::ObjectRef& job = s.Downloader;
        // The reference looks at the run's own record, so a release by the timer's handler shows
        // up here as null and the start is skipped.
        if (!job.isNull())
            setMember(job, "OL", token);
    } catch (const common::Error& e) {
        ErrReport(QStringLiteral("FileDownload"), e.number, e.description, localPath);
        // No job runs, so the poller would wait for nothing: a run waiting for its pictures
        // cannot go on.
        s.Downloader.release();
        if (owner) {
            owner->TmrState()->stop();
            owner->Unload();
        }
        // Other jobs leave the run's state text as it is.
        if (s.JobWord == kPictureJob)
            s.StateText = state::Abort;
    }
}

bool FileDeCompress(const QString& path)
{
    // The shared routine answers only yes or no, so its failures share one report here.
    if (common::FileDeCompress(path, {}, nullptr, true, true, kPicturePackCap))
        return true;
    ErrReport(QStringLiteral("FileDeCompress"), common::err::Custom, QStringLiteral("The file does not inflate"), path);
    return false;
}

QVector<QImage> cutPictures(const QString& fileName, const QList<qint64>& ends)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        common::raise(common::err::FileNotFound, QStringLiteral("File not found"));
    const QByteArray pack = file.readAll();
    file.close();
    // The pictures up to the first end out of place are decoded side by side, each from its
    // bytes in the pack; the faults are then raised in the order of the pictures.
    qsizetype valid = 0;
    // Each end must lie past the one before and within the pack. Ends 100, 250, 240 in a pack of
    // 300 bytes give 2 valid pictures, the second being the 150 bytes from offset 100; the third
    // is refused below. This check is also what keeps the slices in decode within the pack.
    for (qint64 previousEnd = 0; valid < ends.size() && ends.at(valid) > previousEnd && ends.at(valid) <= pack.size(); ++valid)
        previousEnd = ends.at(valid);
    // Sized before the threads start. Each thread writes only its own elements, and the vector
    // must stay unshared meanwhile, as a write to a shared one would make it copy itself.
    QVector<QImage> pictures(valid);
    const auto decode = [&](qsizetype i) {
        const qint64 start = i == 0 ? 0 : ends.at(i - 1);
        pictures[i].loadFromData(QByteArrayView(pack).sliced(start, ends.at(i) - start));
    };
    // The core count may be reported as 0, hence the minimum of 1. The calling thread works too,
    // so 10 pictures on 4 cores start 3 helpers; with no pictures there are none.
    const qsizetype workers = std::min<qsizetype>(valid, std::max(1u, std::thread::hardware_concurrency()));
    std::atomic<qsizetype> next{0};
    const auto work = [&] {
        // The atomic counter gives each index to exactly one thread, so a slow picture does not
        // hold up the others.
        for (qsizetype i; (i = next.fetch_add(1)) < valid;)
            decode(i);
    };
    std::vector<std::thread> helpers;
    for (qsizetype w = 1; w < workers; ++w)
        helpers.emplace_back(work);
    work();
    // All must have finished before the pictures are looked at, and a thread still joinable when
    // destroyed would end the program.
    for (std::thread& helper : helpers)
        helper.join();

    // Going through in picture order makes the error independent of thread timing: a bad picture 1
    // is reported before an end out of place at picture 3.
    for (qsizetype i = 0; i < ends.size(); ++i) {
        if (i >= valid)
            common::raise(common::err::SubscriptOutOfRange, QStringLiteral("Subscript out of range: picture %1 ends at %2 of %3 bytes")
                                                                 .arg(i + 1)
                                                                 .arg(ends.at(i))
                                                                 .arg(pack.size()));
        if (pictures.at(i).isNull())
            common::raise(481, QStringLiteral("Invalid picture: picture %1").arg(i + 1));
    }
    return pictures;
}

QList<qint64> takePictureEnds(int firstItem, int lastItem)
{
    TestRunState& s = runState();
    QList<qint64> ends;
    QStringList rests;
    // Item texts are counted from 1, so slot 0 is not read; a range running past the texts is cut
    // short.
    for (int i = qMax(1, firstItem); i <= lastItem && i < s.ItemTexts.size(); ++i) {
        const QString text = s.ItemTexts.at(i);
        const qsizetype dollar = text.indexOf(QLatin1Char('$'));
        if (dollar < 0)
            common::raise(common::err::InvalidCall,
                          QStringLiteral("Invalid procedure call or argument: item %1 names no picture end").arg(i));
        // A text "1500$Which one?" gives the end 1500 and leaves "Which one?". Blanks around the
        // number are allowed, but nothing before the "$", or "12.5", is refused.
        const QString endText = text.left(dollar).trimmed();
        bool whole = false;
        const qint64 end = endText.toLongLong(&whole);
        if (!whole)
            common::raise(common::err::SubscriptOutOfRange, QStringLiteral("Subscript out of range: picture %1 ends at %2").arg(i).arg(endText));
        ends.append(end);
        rests.append(text.mid(dollar + 1));
    }
    // The texts keep what follows the "$" only once every end has been read.
    for (qsizetype k = 0; k < rests.size(); ++k)
        s.ItemTexts[qMax(1, firstItem) + int(k)] = rests.at(k);
    return ends;
}

void cutPicturePack(TestWindow* window, const QString& fileName, int firstItem)
{
    TestRunState& s = runState();
    if (!window)
        common::raise(common::err::ObjectRequired, QStringLiteral("Object required"));
    const int n = qMax(0, s.ItemCount);
    // The same lower limit as in takePictureEnds, so that picture k belongs to item first + k in
    // both.
    const int first = qMax(1, firstItem);
    // The texts are read (and cut) only once the pack has been read and cut.
    const QStringList before(s.ItemTexts.begin(), s.ItemTexts.end());
    try {
        const QList<qint64> ends = takePictureEnds(first, n);
        const QVector<QImage> pictures = cutPictures(fileName, ends);
        QVector<QImage>& holders = window->Img();
        // One holder more than there are items, so that the index is the item number. With 10
        // items and first 3, the 8 pictures fill 3 to 10 and the holders before them stay null.
        holders = QVector<QImage>(n + 1);
        for (qsizetype k = 0; k < pictures.size(); ++k)
            holders[first + int(k)] = pictures.at(k);
    } catch (const common::Error&) {
        // The ends are already gone from the texts if cutting the pack fails; putting the texts
        // back lets a later call read them again.
        s.ItemTexts = QVector<QString>(before.begin(), before.end());
        throw;
    }
}

} // namespace qemtest
