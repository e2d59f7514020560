/*
 * Carries out the main window's commands for the maze, the rhythm chart, music, books and
 * community pages. When a book or the community library is not at hand, the call marks the
 * download job with a kind and returns; the step that installNextSteps registered for that kind
 * later enters the same function again. The kept book name, the book record and the last paper
 * lists carry state between such calls. The main window is reached through seams that may be
 * empty, so they are tested before use.
 */
#include "secondline/extras/Extras.h"

#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "platform/Settings.h"
#include "platform/Timer.h"
#include "secondline/core/BookPages.h"
#include "secondline/core/CurrentRecords.h"
#include "secondline/core/Downloads.h"
#include "secondline/core/MDL_MIDI.h"
#include "secondline/core/ResLibProtocol.h"
#include "secondline/core/Routines.h"
#include "secondline/core/ZubGlobals.h"
#include "secondline/extras/FrmBody.h"
#include "secondline/extras/FrmBook.h"
#include "secondline/extras/FrmMaze.h"

#include <QGuiApplication>
#include <QRegularExpression>
#include <QScreen>

namespace zub::extras {

namespace {

QString g_books;
// Name of the last listed book asked for. The step after a download passes an empty link and takes
// the name from here.
QString g_keptBook;
// Lists of the last class page above 0 that was built; paper links are looked up in them.
pilo::PaperLists g_papers;

CompRecord& bookRecord()
{
    // Static, so the record handed to the download outlives the call and its Attempts count
    // carries over to the next try.
    static CompRecord r;
    return r;
}

void enableMain(bool on)
{
    if (zub::seams().enableMainWindow)
        zub::seams().enableMainWindow(on);
}

void progress(int p)
{
    if (zub::seams().setProgress)
        zub::seams().setProgress(p);
}

QString serviceSite()
{
    const QString url = globals().ServiceUrl;
    return url.endsWith(QLatin1Char('/')) ? url : url + QLatin1Char('/');
}

} // namespace

platform::Timer* midiTimer()
{
    // A QPointer turns null when the timer is destroyed, so the next call makes a new one instead
    // of using a dead object.
    static QPointer<platform::Timer> timer;
    if (!timer) {
        timer = new platform::Timer(5000, nullptr);
        // Ticks should come only after an explicit start, which midiPlayLink and the music
        // download step make.
        timer->stop();
        QObject::connect(timer, &platform::Timer::timeout, [] {
            if (!musicBox().TmrMidi_Timer())
                midiTimer()->stop();
        });
    }
    return timer;
}

Seams& seams()
{
    static Seams s;
    return s;
}

Member currentUser()
{
    if (seams().currentUser)
        return seams().currentUser();
    // The fallback knows just the e-mail and id; name, sex and birth stay empty, so openBody then
    // works with an empty name and an invalid date.
    Member m;
    m.email = zub::currentUser().EMAIL;
    m.index = zub::currentUser().ID;
    return m;
}

int msgPop(const QString& title, const QString& html, bool question, bool ok, int seconds)
{
    if (seams().msgPop)
        return seams().msgPop(title, html, question, ok, seconds);
    QString text = html;
    // Line-ending tags become line breaks before the remaining tags are stripped; in the reverse
    // order the lines would run together. This fallback uses neither ok nor seconds.
    text.replace(QRegularExpression(QStringLiteral("<br\\s*/?>|</tr>|</div>")), QStringLiteral("\r\n"));
    text.remove(QRegularExpression(QStringLiteral("<[^>]*>")));
    return platform::msgBox(text, question ? platform::mb::OkCancel : platform::mb::OkOnly, title);
}

QString mazeSiteBase() { return platform::setting(QStringLiteral("SecondLine/MazeSiteBase"), serviceSite()).toString(); }
QString mazeServiceBase() { return platform::setting(QStringLiteral("SecondLine/MazeServiceBase"), serviceSite()).toString(); }
// Takes the service address without an added slash, because PiloPaperUrlDeal appends "/paper/"
// with its own.
QString paperSiteBase() { return platform::setting(QStringLiteral("SecondLine/PaperSiteBase"), globals().ServiceUrl).toString(); }
QString developerEmail() { return platform::setting(QStringLiteral("SecondLine/DeveloperEmail")).toString(); }

void openMaze()
{
    if (!currentUser().signedIn())
        return;
    if (FrmMaze* open = FrmMaze::current()) {
        open->Show();
        return;
    }
    auto* w = new FrmMaze;
    // Hidden after the maze window has been constructed, so a failing constructor leaves the main
    // window visible.
    if (seams().showMain)
        seams().showMain(false);
    w->Show();
}

void openBody()
{
    const Member m = currentUser();
    const QRect main = seams().mainGeometry ? seams().mainGeometry() : QGuiApplication::primaryScreen()->geometry();
    trapped(QStringLiteral("FrmBody_Form_Load"), {}, [&] {
        // Ten characters hold the date, so "1988-06-15 00:00:00" is read as 1988-06-15. Unreadable
        // text gives an invalid date.
        FrmBody::open(m.name, QDate::fromString(m.birth.left(10), QStringLiteral("yyyy-MM-dd")), main);
    });
}

void setBooksText(const QString& text) { g_books = text; }
QString booksText() { return g_books; }
QString giftPage(const QString& text) { return gift::GiftListSet(text.isEmpty() ? g_books : text); }

gift::MusicBox& musicBox()
{
    // The box lives until the program ends. Its callbacks fetch a piece, play it, test for its end
    // and show the "now playing" text; setElement is looked up at each call, so the main window
    // may install it later.
    static gift::MusicBox box({[](int n) { return GetMidiFile(n); }, [] { MidiPlay(true); }, [] { return MidiCheckEnd(); },
                               [](const QString& html) {
                                   if (seams().setElement)
                                       seams().setElement(QStringLiteral("midi_now"), html);
                               }});
    return box;
}

bool midiPlayLink(const QString& link)
{
    const bool playing = musicBox().playLink(link);
    if (playing)
        midiTimer()->start(5000);
    return playing;
}

// Does not stop the timer: its next tick asks the music box and stops the timer if that returns
// false.
void midiStop()
{
    if (seams().setElement)
        seams().setElement(QStringLiteral("midi_now"), QString());
    enableMain(false);
    MidiPlay(false);
    enableMain(true);
}

void BookUrlDeal(const QString& link)
{
    // A return inside this lambda leaves only the lambda, so the line after it enables the main
    // window again on each path, including a trapped error.
    trapped(QStringLiteral("FrmMain_BookUrlDeal"), link, [&] {
        const QString middle = GetInfoFromUrl(link, QStringLiteral("book."), QStringLiteral(".asp"));
        QString name;
        // No name in the link means the step after a download, which resumes the kept book.
        if (middle.isEmpty()) {
            name = g_keptBook;
        } else {
            // A name becomes a file, an identifier and an address: only a listed book may.
            name = book::bookNameOf(link, g_books);
            if (name.isEmpty())
                return;
            g_keptBook = name;
        }
        if (name.isEmpty())
            return;
        if (FrmBook* open = FrmBook::find(name)) {
            enableMain(true);
            open->Show();
            return;
        }
        enableMain(false);
        CompRecord& r = bookRecord();
        // The same component has two names: book "abc" is stored as abc.dll and fetched from
        // BookBase as abc.jpg.
        r.FileName = name + QStringLiteral(".dll");
        r.LocalPath = localComponentPath(r.FileName);
        r.RemoteAddress = globals().BookBase + name + QStringLiteral(".jpg");
        QString version;
        qint32 length = 0;
        if (GetInfo_DLL(r.LocalPath, version, length)) {
            // The book is at hand, so a later download counts its tries from zero.
            r.Attempts = 0;
            progress(30);
            auto* reader = new FrmBook(name);
            reader->GetBookCat_List(name);
            progress(50);
            progress(100);
            enableMain(true);
            return;
        }
        // Set before the download starts, because the kind decides which next step resumes the
        // work.
        downloadJob().DownloadKind = QLatin1String(kJobBook);
        GetTestDllFile(r);
    });
    enableMain(true);
}

QString PiloClassList(int c)
{
    QString page;
    trapped(QStringLiteral("FrmMain_PiloCLassList"), QString::number(c), [&] {
        if (seams().setElement)
            seams().setElement(QStringLiteral("pilo_class"), QString());
        // Set before the check, which may itself start the download that needs this kind.
        downloadJob().DownloadKind = QLatin1String(kJobPiloClass);
        if (!TestDLL_CHK(globals().CompPiloClass))
            return;
        progress(25);
        std::optional<QString> text;
        {
            ResLibProtocol lib(QStringLiteral("Pilo_Class_DLL.PiloCLass_CLS"), common::token::ResLibKind::Community);
            text = lib.text(QStringLiteral("C_") + QString::number(c));
        }
        progress(45);
        if (!text)
            return;
        QString item = *text;
        // One pass only: two line breaks in a row become one, but four become two.
        item.replace(QStringLiteral("\r\n\r\n"), QStringLiteral("\r\n"));
        pilo::PaperLists lists;
        page = pilo::PiloClassList(item, c, globals().CompPiloClass.Version, QStringLiteral("Pilo心理互助社区 © "),
                                   platform::clock().now().date().year(), &lists);
        // The main page, class 0, leaves the lists of the last class in place, so paper links of
        // that class still resolve.
        if (c > 0)
            g_papers = lists;
        progress(95);
        if (seams().setElement)
            seams().setElement(QStringLiteral("pilo_class"), page);
        progress(100);
    });
    enableMain(true);
    return page;
}

void PiloClassUrlDeal(const QString& link)
{
    const int c = pilo::classNumberOf(link);
    // Zero is valid and means the main classes; a negative number marks a link that names no
    // class.
    if (c >= 0)
        PiloClassList(c);
}

const pilo::PaperLists& paperLists() { return g_papers; }

void PiloPaperUrlDeal(const QString& link)
{
    const int n = pilo::paperEntryOf(link, g_papers);
    if (n < 0)
        return;
    // Entries count from 1 and the lists from 0: entry 3 reads index 2 in ids, wheres, sizes and
    // titles, which must run parallel.
    const QString id = g_papers.ids.value(n - 1);
    if (FrmPiloPaperView* open = FrmPiloPaperView::find(id)) {
        open->Show();
        return;
    }
    auto* viewer = new FrmPiloPaperView(id);
    viewer->PiloPaperView(paperSiteBase() + QStringLiteral("/paper/") + g_papers.wheres.value(n - 1), id, g_papers.sizes.value(n - 1),
                          g_papers.titles.value(n - 1));
}

void installNextSteps()
{
    setNextStep(QLatin1String(kJobBook), [] { BookUrlDeal(QString()); });
    // After the download the main classes are shown, whichever class was asked for.
    setNextStep(QLatin1String(kJobPiloClass), [] { PiloClassList(0); });
    setNextStep(QLatin1String(kJobMidi), [] {
        const int piece = downloadJob().tuneNumber;
        if (GetMidiFile(piece) && seams().setElement)
            seams().setElement(QStringLiteral("midi_now"), gift::MidiMsg_Playing(piece));
        // Started whether or not the piece was found; a tick stops it again when the music box
        // returns false.
        midiTimer()->start(5000);
    });
}

} // namespace zub::extras
