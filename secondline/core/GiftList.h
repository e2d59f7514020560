#pragma once

#include <QString>

#include <functional>

// The extras page ("百宝箱"): its HTML with the maze, the biorhythm chart, the 31 music pieces
// and the valid books; the music links and notices; and the music box that plays the pieces one
// after another or one piece again and again.
namespace zub::gift {

inline constexpr int kPieces = 31;

// The page's HTML; `booksText` is the BOOKS list of the test-list library.
QString GiftListSet(const QString& booksText);
// The notices of the element "midi_now".
QString MidiMsg_Opening();
QString MidiMsg_Playing(int piece);
// The text between "midi_play." and ".asp".
QString midiLinkMiddle(const QString& link);

// What the music box asks of its surroundings: fetch a piece from the music library into the
// player ("now.mid"; false when the library is missing and its download started, or the piece
// could not be had), replay the file in place, and read the player's end check (0 nothing
// playing, 1 ended, 2 playing).
struct MusicSeams {
    std::function<bool(int piece)> fetchAndPlay;
    std::function<void()> replay;
    std::function<int()> checkEnd;
    std::function<void(const QString& html)> showNotice; // empty html hides "midi_now"
};

class MusicBox {
public:
    explicit MusicBox(MusicSeams seams) : m_seams(std::move(seams)) {}

    // A "midi_play." link: the piece number as text (the current one for "all", which sets the
    // play-all flag), fetched and played; empty for anything but a piece 0..30.
    QString MidiUrlDeal(const QString& link);
    // The page command: opening notice, the link, then the playing notice and the timer (true)
    // or the notice hidden (false).
    bool playLink(const QString& link);
    // One tick of the music timer; false when the timer stops.
    bool TmrMidi_Timer();

    int current() const { return m_current; }
    bool playAll() const { return m_playAll; }

private:
    MusicSeams m_seams;
    int m_current = 0;
    bool m_playAll = false;
};

} // namespace zub::gift
