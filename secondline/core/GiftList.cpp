/*
 * Builds the page of games, music links and books, and keeps the chosen music going. A clicked
 * music link goes through playLink to MidiUrlDeal, which picks the piece and starts it; after that
 * TmrMidi_Timer decides at each reported end whether to repeat or move on. Both paths share
 * m_current, the zero-based piece, and m_playAll. Fetching, playing and showing notices are left
 * to optional seams, each tested before it is called.
 */
#include "secondline/core/GiftList.h"

#include "secondline/core/BookPages.h"
#include "secondline/core/Routines.h"

namespace zub::gift {

namespace {

QString twoDigits(int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); }

// Leaves its span open; the notices that start with it must add the closing tag.
const QString kNoticeHead = QStringLiteral(
    "<span style='margin-right:15px;background:#466546;color:#EEE;padding:5px;font-family:Verdana;font-size:10px;'>");


} // namespace

// Takes apart the links GiftListSet writes: "midi_play.3.asp" gives "3" and "midi_play.all.asp"
// gives "all".
QString midiLinkMiddle(const QString& link) { return GetInfoFromUrl(link, QStringLiteral("midi_play."), QStringLiteral(".asp")); }

QString GiftListSet(const QString& booksText)
{
    QString h = QStringLiteral("<div style='font-size:14px;background:#EEE;padding:10px;'>\r\n"
                               "<div style='font-size:15px;font-weight:bold;color:#CC0000;margin-bottom:15px;'>百宝箱</div>"
                               "<div style='font-size:12px;letter-spacing:1px;line-height:19px'>");
    h += QStringLiteral("<ol><li style='margin-bottom:20px;'><a href='maze.asp'>迷宫挑战赛</a>：难度逐步升级，只看你能挑战多久！</li>");
    h += QStringLiteral("<li style='margin-bottom:20px;' id='bodyfrm'>生命中不可不了解的自我：<a href=body.asp><span style='color:#CC0000;'>"
                        "查看您的生理节律图</span></a> 注意：登录用户身份，并至少使用一次测评后才能使用！"
                        "每个人的体能、智力和情绪，有高潮也有低潮……</li>");
    h += QStringLiteral("<li style='margin-bottom:20px;' id='midilist'>好的音乐能打动人心，给人以启发和力量，让听者的心情得到升华 ...<br>"
                        "请点击下面的音乐作品，即可循环收听；您也可选择 <a href=midi_play.all.asp><span style='color:#CC0000;'>全部循环播放</span></a>"
                        "<div>");
    // Links count from zero and labels from one, so midi_play.0.asp is shown as MUSIC01.
    for (int i = 0; i < kPieces; ++i)
        h += QStringLiteral("<span style='margin:3px;'><a href=midi_play.") + QString::number(i) +
             QStringLiteral(".asp><span style='font-size:10px;font-family:Verdana;'>MUSIC") + twoDigits(i + 1) +
             QStringLiteral("</span></a></span> ");
    h += QStringLiteral("</div><div id='midi_now' style='display:block;font-size:12px;font-weight:bold;margin:10px 0px 15px 0px;'></div></li>");
    h += QStringLiteral("<li style='margin-bottom:20px;' id='booklist'>书是人类的好朋友，阅读能够帮助人学习到各种知识，丰富自己的思想水平，欢迎你读书！<br>"
                        "<ul style='margin-left:15px;'>");
    for (const QString& book : book::validBooks(booksText)) {
        // The ID is padded to four places, so 7 gives a link beginning "book.BRs0007_"; a longer
        // ID is not cut.
        h += QStringLiteral("<li><SPAN><a href='book.BRs") + GetXML(book, QStringLiteral("ID")).rightJustified(4, QLatin1Char('0')) +
             QLatin1Char('_') + GetXML(book, QStringLiteral("PATH")) + QStringLiteral(".asp'>") + GetXML(book, QStringLiteral("TITLE")) +
             QStringLiteral("</a></SPAN><span style='margin:0px 10px 0px 10px;'>") + GetXML(book, QStringLiteral("AUTHOR")) +
             QStringLiteral("</span><span style='color:#888;'>") + GetXML(book, QStringLiteral("NOTE")) + QStringLiteral("</span></li>");
    }
    h += QStringLiteral("</ul><div id='book_show' style='display:none;font-size:12px;font-weight:bold;margin:10px 0px 15px 0px;'>"
                        "正在准备阅读 ...</div></li>");
    h += QStringLiteral("</ol></div>\r\n</div>");
    return h;
}

QString MidiMsg_Opening() { return kNoticeHead + QStringLiteral("MUSIC is opening ...</span>"); }

QString MidiMsg_Playing(int piece)
{
    return kNoticeHead + QStringLiteral("MUSIC") + twoDigits(piece + 1) +
           QStringLiteral(" is playing ...</span><a href=midi_stop.asp><span style='color:#CC0000;'>停止播放</span></a>");
}

QString MusicBox::MidiUrlDeal(const QString& link)
{
    QString middle = midiLinkMiddle(link);
    if (middle == QLatin1String("all")) {
        // Playing all starts from the current piece, not from the first. The number replaces
        // "all", so the caller gets a piece it can convert and display.
        middle = QString::number(m_current);
        m_playAll = true;
    } else {
        m_playAll = false;
    }
    bool ok = false;
    // The check below also compares the text with the number written back, so "03" or "+3" is
    // refused although it converts to 3. A refused link leaves m_current as it was.
    const int piece = middle.toInt(&ok);
    // Only a piece the music library holds names an item.
    if (!ok || piece < 0 || piece >= kPieces || middle != QString::number(piece))
        return {};
    m_current = piece;
    if (m_seams.fetchAndPlay)
        m_seams.fetchAndPlay(piece);
    return middle;
}

bool MusicBox::playLink(const QString& link)
{
    if (m_seams.showNotice)
        m_seams.showNotice(MidiMsg_Opening());
    const QString piece = MidiUrlDeal(link);
    // Piece 0 comes back as the text "0", so only a refused link is empty here; the opening notice
    // is then cleared.
    if (piece.isEmpty()) {
        if (m_seams.showNotice)
            m_seams.showNotice({});
        return false;
    }
    if (m_seams.showNotice)
        m_seams.showNotice(MidiMsg_Playing(piece.toInt()));
    return true;
}

bool MusicBox::TmrMidi_Timer()
{
    // 0 means that nothing has ended, which is also assumed without a checkEnd seam. Another value
    // than 0 or 1 starts nothing but still returns true.
    const int end = m_seams.checkEnd ? m_seams.checkEnd() : 0;
    if (end == 0)
        return false;
    if (end == 1) {
        if (m_playAll) {
            // After the last piece, kPieces - 1, the round begins again at 0.
            m_current = m_current >= kPieces - 1 ? 0 : m_current + 1;
            if (m_seams.showNotice)
                m_seams.showNotice(MidiMsg_Opening());
            if (m_seams.fetchAndPlay)
                m_seams.fetchAndPlay(m_current);
            if (m_seams.showNotice)
                m_seams.showNotice(MidiMsg_Playing(m_current));
        } else if (m_seams.replay) {
            // A piece chosen alone repeats until another link is picked.
            m_seams.replay();
        }
    }
    return true;
}

} // namespace zub::gift
