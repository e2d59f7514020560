/*
 * Provides two reader windows on a shared frame: one shows the chapters of a book taken from its
 * resource library, the other loads a paper from the web with the member's identity. ReaderFrame
 * draws the border, places the caption buttons and asks the subclass to lay out its panes. In the
 * book reader, GetBookCat_List fills the list pane, and a click there runs through hrefOf and
 * showChapter into the text pane. In the paper viewer, PiloPaperView posts the first request and
 * later link clicks go through webTo as plain loads. Both windows register under their key, so
 * find can return one that is still open.
 */
#include "secondline/extras/FrmBook.h"

#include "common/Inflate.h"
#include "platform/CodePage.h"
#include "platform/Component.h"
#include "platform/Timer.h"
#include "platform/WebPane.h"
#include "secondline/core/Downloads.h"
#include "secondline/core/ResLibProtocol.h"
#include "secondline/core/Requests.h"
#include "secondline/core/Routines.h"
#include "secondline/core/ZubGlobals.h"
#include "secondline/extras/Extras.h"

#include <QFile>
#include <QHash>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QUrl>

namespace zub {

namespace {

// Open book readers by book name. The QPointer turns null when its window is destroyed, so old
// entries may stay in the table without dangling.
QHash<QString, QPointer<FrmBook>>& books()
{
    static QHash<QString, QPointer<FrmBook>> h;
    return h;
}

QHash<QString, QPointer<FrmPiloPaperView>>& papers()
{
    static QHash<QString, QPointer<FrmPiloPaperView>> h;
    return h;
}


// Wraps a body in a full page. The body goes in as it is, with no escaping, and the style sheet is
// linked as a local file. The folder and file name are joined without a separator, so ImgFolder
// has to end with one.
QString pageWith(const QString& body, const QString& styleSheet)
{
    return QStringLiteral("<html><head><meta charset='utf-8'><link rel='stylesheet' href='") +
           QUrl::fromLocalFile(globals().ImgFolder + styleSheet).toString() + QStringLiteral("'></head><body>") + body +
           QStringLiteral("</body></html>");
}

} // namespace

// Accepts single-quoted, double-quoted and bare values, one capture group for each. A link with
// href="view.12.asp" fills group 2 and gives view.12.asp; without a match the result is empty.
QString hrefOf(const QString& outerHtml)
{
    static const QRegularExpression re(QStringLiteral("href\\s*=\\s*(?:'([^']*)'|\"([^\"]*)\"|([^\\s>]+))"),
                                       QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = re.match(outerHtml);
    if (!m.hasMatch())
        return {};
    // A group that took no part in the match is null, while an empty quoted value is merely empty,
    // so isNull picks the alternative that matched.
    for (int i = 1; i <= 3; ++i)
        if (!m.captured(i).isNull())
            return QString(m.captured(i)).replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    return {};
}

// ---- The frame ------------------------------------------------------------------------------

ReaderFrame::ReaderFrame(const QString& name, const QString& tag) : platform::Form(name, QStringLiteral("ZUB")), m_tag(tag)
{
    setBackColor(QColor(199, 190, 182));
    m_pbTimer = new platform::Timer(500, this);
    // Stopped at once: it is meant to run only after PBs has reached 100, and its handler stops it
    // again after one tick.
    m_pbTimer->stop();
    connect(m_pbTimer, &platform::Timer::timeout, this, [this] {
        m_pbTimer->stop();
        m_progress = 0;
    });
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("lblTitle"));
    m_title->move(12, 12);
    auto button = [this](const QString& text, const QString& name) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(name);
        b->resize(24, 20);
        return b;
    };
    // resizeEvent looks the three buttons up by these object names, so a changed spelling here
    // would leave the button unplaced.
    QPushButton* close = button(QStringLiteral("×"), QStringLiteral("CmdCLose"));
    QPushButton* max = button(QStringLiteral("□"), QStringLiteral("CmdMax"));
    QPushButton* min = button(QStringLiteral("_"), QStringLiteral("CmdMin"));
    connect(close, &QPushButton::clicked, this, [this] { Unload(); });
    connect(max, &QPushButton::clicked, this, [this] { isMaximized() ? showNormal() : showMaximized(); });
    connect(min, &QPushButton::clicked, this, [this] { showMinimized(); });
    connect(this, &platform::Surface::doubleClicked, this, [this] { isMaximized() ? showNormal() : showMaximized(); });
    // Dragging is limited to the normal state; a maximized window stays where it is.
    connect(this, &platform::Surface::mouseDown, this, [this](int b, int, double, double) {
        if (b == platform::button::Left && !isMaximized())
            platform::ObjectDragMove(this);
    });
}

void ReaderFrame::PBs(int percent)
{
    // Only the upper end is capped. At 100 the value remains for one timer tick and then returns
    // to 0.
    m_progress = std::min(100, percent);
    if (m_progress >= 100)
        m_pbTimer->start();
}

// Redraws the frame and places everything that depends on the window size. The buttons are set
// from the right edge with 4 pixels between them: at a width of 900 they start at x 868, 840 and
// 812.
void ReaderFrame::resizeEvent(QResizeEvent* event)
{
    platform::Form::resizeEvent(event);
    if (isMinimized())
        return;
    setBackColor(QColor(199, 190, 182));
    const int w = width(), h = height();
    setScaleMode(platform::ScaleMode::Pixels);
    setDrawWidth(2);
    setFillStyle(platform::FillStyle::Transparent);
    Line(0, 0, w - 1, h - 1, QColor(233, 233, 233), platform::LineKind::Box);
    Line(2, 2, w - 3, h - 3, QColor(152, 145, 139), platform::LineKind::Box);
    setFillStyle(platform::FillStyle::Solid);
    setFillColor(QColor(199, 190, 182));
    Line(4, 4, w - 5, h - 5, QColor(199, 190, 182), platform::LineKind::FilledBox);
    setDrawWidth(1);
    if (auto* c = findChild<QPushButton*>(QStringLiteral("CmdCLose")))
        c->move(w - 8 - c->width(), 10);
    if (auto* m = findChild<QPushButton*>(QStringLiteral("CmdMax")))
        m->move(w - 8 - 2 * 24 - 4, 10);
    if (auto* n = findChild<QPushButton*>(QStringLiteral("CmdMin")))
        n->move(w - 8 - 3 * 24 - 8, 10);
    // The subclass panes must exist by now, which is why both constructors create them before they
    // size or show the window.
    layoutPanes();
}

// Brings the main window back when a reader closes; the hook may be unset, hence the test.
void ReaderFrame::onUnload()
{
    if (extras::seams().showMain)
        extras::seams().showMain(true);
}

// ---- The book reader ------------------------------------------------------------------------

FrmBook::FrmBook(const QString& name) : ReaderFrame(QStringLiteral("FrmBook"), QStringLiteral("book_") + name), m_name(name)
{
    // Registered under the name given here; a later reader of the same name takes over the entry.
    books()[name] = this;
    setCaption(QStringLiteral("Korvane读书会"));
    m_list = new platform::WebPane(this);
    m_text = new platform::WebPane(this);
    m_text->setLinkRouting(true);
    connect(m_list, &platform::WebPane::linkClicked, this, [this](const QString& html) { listLinkClicked(html); });
    const QRect main = extras::seams().mainGeometry ? extras::seams().mainGeometry() : QRect(100, 100, 900, 640);
    setGeometry(main);
    // Both panes get an empty styled page first; GetBookCat_List writes the real content.
    m_list->writeDocument(pageWith({}, QStringLiteral("tlist.css")));
    m_text->writeInertDocument(pageWith({}, QStringLiteral("2008.css")));
    Show();
    PBs(10);
}

// An unknown name gives a null pointer, and a window that is already unloaded but not yet
// destroyed counts as closed.
FrmBook* FrmBook::find(const QString& name)
{
    FrmBook* b = books().value(name);
    return b && b->isLoaded() ? b : nullptr;
}

// At 900 by 640 the list covers x 8 to 188 and the text starts at 192 with a width of 700, which
// leaves 8 pixels on the right. The text width stops at 0 in a very narrow window.
void FrmBook::layoutPanes()
{
    const int left = 8, top = 35, w = width() - 16, h = height() - 43;
    m_list->setGeometry(left, top, 180, h);
    m_text->setGeometry(left + 184, top, std::max(0, w - 184), h);
}

// Opens the library anew for each call, by the current m_name. Bytes that inflate are returned
// unpacked, others unchanged, so callers need not know how a resource was stored.
std::optional<QByteArray> FrmBook::GetBookResValue(const QString& resource, const QString& type)
{
    std::optional<QByteArray> result;
    trapped(QStringLiteral("FrmBook_GetBookResValue"), resource, [&] {
        ResLibProtocol lib(book::progIdOf(m_name), common::token::ResLibKind::Book);
        // This return leaves only the lambda; the outer result stays empty and tells the caller
        // that nothing was found.
        if (!lib.isOpen())
            return;
        const std::optional<QByteArray> bytes = lib.item(resource, type);
        // "NOTHING" and "INVALID" are no resource, never its bytes.
        if (!bytes || book::isMissingAnswer(*bytes))
            return;
        QByteArray inflated;
        if (common::inflateZlib(*bytes, &inflated, kInflateCap) == common::InflateResult::Ok)
            result = inflated;
        else
            result = *bytes; // pictures pass as they are
    });
    return result;
}

void FrmBook::GetBookCat_List(const QString& name)
{
    PBs(30);
    // Has to come before the first GetBookResValue call, which derives the library from m_name.
    m_name = name;
    const QString cover = globals().ImgFolder + name + QStringLiteral(".jpg");
    // The cover is written to disk because the title page refers to it by path. Without a FACE
    // resource, a file saved earlier under the same name is still used.
    if (const auto face = GetBookResValue(QStringLiteral("FACE"), QStringLiteral("JPG")))
        platform::replaceFile(cover, *face);
    const auto indexBytes = GetBookResValue(QStringLiteral("BOOK_INDEX"), QStringLiteral("KOS"));
    // A missing index is parsed as empty text, so the panes are rewritten in that case too.
    m_index = book::GetBookCat_List(indexBytes ? platform::codepage::fromGbk(*indexBytes) : QString());
    m_bookTitle = m_index.title;
    PBs(60);
    PBs(90);
    m_title->setText(m_bookTitle);
    m_title->adjustSize();
    m_list->writeDocument(pageWith(m_index.listPage, QStringLiteral("tlist.css")));
    m_text->writeInertDocument(pageWith(book::titlePage(m_bookTitle, QFile::exists(cover) ? cover : QString()), QStringLiteral("2008.css")));
    PBs(100);
}

// The id is the part between "view." and ".asp", so view.12.asp gives 12. The link's HTML without
// its tags becomes the chapter name in the title.
void FrmBook::listLinkClicked(const QString& outerHtml)
{
    const QString id = GetInfoFromUrl(hrefOf(outerHtml), QStringLiteral("view."), QStringLiteral(".asp"));
    QString text = outerHtml;
    text.remove(QRegularExpression(QStringLiteral("<[^>]*>")));
    showChapter(id, text);
}

// Returns false for an id that is not a whole number and leaves the pane and title alone. A
// chapter that cannot be read still counts as shown: chapterHtml then gets empty text.
bool FrmBook::showChapter(const QString& id, const QString& linkText)
{
    bool ok = false;
    id.toInt(&ok);
    if (!ok)
        return false;
    const auto bytes = GetBookResValue(QStringLiteral("BOOK_") + id, QStringLiteral("KOS"));
    const QString html = book::chapterHtml(bytes ? platform::codepage::fromGbk(*bytes) : QString());
    m_text->writeInertDocument(pageWith(html, QStringLiteral("2008.css")));
    m_title->setText(m_bookTitle + QStringLiteral(" - ") + linkText);
    m_title->adjustSize();
    return true;
}

// ---- The paper viewer -----------------------------------------------------------------------

FrmPiloPaperView::FrmPiloPaperView(const QString& paperId) : ReaderFrame(QStringLiteral("FrmPiloPaperView"), paperId)
{
    // Makes the viewer available to find under its paper id.
    papers()[paperId] = this;
    setCaption(QStringLiteral("Pilo互助社区 v") + globals().CompPiloClass.Version);
    m_wb = new platform::WebPane(this);
    resize(int(15000 / 15), int(9600 / 15));
    connect(m_wb, &platform::WebPane::linkClicked, this, [this](const QString& html) { paperLinkClicked(html); });
    connect(m_wb, &platform::WebPane::progressChanged, this, [this](int percent) {
        // A negative result means there is nothing to report, and the bar keeps its value.
        const int p = pilo::paperProgress(percent, 100);
        if (p >= 0)
            PBs(p);
    });
    m_wb->writeInertDocument(QStringLiteral("<html><body><div id='msg' style='text-align:center;padding-top:200px;font-size:15px;font-weight:bold;"
                                            "letter-spacing:1px;'>正在为您打开互助文档，请稍候 ...</div></body></html>"));
    Show();
    PBs(10);
}

FrmPiloPaperView* FrmPiloPaperView::find(const QString& paperId)
{
    FrmPiloPaperView* v = papers().value(paperId);
    return v && v->isLoaded() ? v : nullptr;
}

// The pane starts at 35 and is 72 shorter than the window: at a height of 640 it is 568 high and
// ends at 603.
void FrmPiloPaperView::layoutPanes() { m_wb->setGeometry(8, 35, std::max(0, width() - 16), std::max(0, height() - 72)); }

void FrmPiloPaperView::webTo(const QString& address, const QByteArray& body)
{
    const QByteArray header = QByteArrayLiteral("User-Agent: ") + pilo::identityText().toLatin1();
    // Tests for null, not for empty: a null body makes a plain load, while an empty but non-null
    // one is still posted.
    if (body.isNull())
        m_wb->navigate(QUrl(address), header);
    else
        m_wb->navigatePost(QUrl(address), body, header);
}

void FrmPiloPaperView::PiloPaperView(const QString& address, const QString& id, const QString& bytes, const QString& title)
{
    const extras::Member m = extras::currentUser();
    // A member who is not signed in leaves before the address is stored or a request is sent.
    if (!m.signedIn()) {
        if (extras::seams().showLoginPage)
            extras::seams().showLoginPage();
        Unload();
        return;
    }
    m_address = address;
    m_title->setText(title);
    m_title->adjustSize();
    PBs(20);
    webTo(address, pilo::paperPostBody(id, m.email, QString::number(m.index), bytes, globals().ServerTime).toLatin1());
}

// Follows a link only if paperLinkFollows accepts the href as written. A relative href is resolved
// against the page now shown, so c.asp on a page a/b.asp leads to a/c.asp.
void FrmPiloPaperView::paperLinkClicked(const QString& outerHtml)
{
    const QString href = hrefOf(outerHtml);
    if (href.isEmpty() || !pilo::paperLinkFollows(href, globals().ServiceUrl))
        return;
    webTo(QUrl(m_wb->url()).resolved(QUrl(href)).toString(), QByteArray());
}

} // namespace zub
