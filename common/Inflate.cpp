#include "common/Inflate.h"

#include <zlib.h>

#include <algorithm>
#include <condition_variable>
#include <limits>
#include <mutex>
#include <thread>

namespace common {

namespace {
constexpr qint64 kChunk = 256 * 1024;
// zlib counts in 32-bit units; feed and take at most this much per call.
constexpr qint64 kMaxStep = std::numeric_limits<uInt>::max() / 2;
} // namespace

namespace {

// Told of the inflated bytes as they grow, and around each move of the buffer that holds them.
class InflateFeed {
public:
    virtual ~InflateFeed() = default;
    virtual void produced(const char* base, qint64 bytes) = 0;
    // Returns once nothing reads the buffer any more, until moved().
    virtual void beforeMove() = 0;
    virtual void moved(const char* base) = 0;
    // The stream has ended; returns once nothing reads the buffer any more.
    virtual void ended() = 0;
};

// `expected`: the length the stream is known to inflate to, or -1.
InflateResult inflateInto(const QByteArray& in, QByteArray* out, qint64 cap, qint64 expected, InflateFeed* feed)
{
    out->clear();
    cap = std::max<qint64>(cap, 0);
    if (in.isEmpty())
        return InflateResult::Damaged;
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK)
        return InflateResult::Damaged;
    // Room for what such streams usually inflate to from the start (or for what this one is
    // known to inflate to, with room for the last step): growing the buffer step by step would
    // copy what it holds again and again. Pages never written cost nothing.
    const qint64 guess = expected >= 0 ? expected + kChunk : std::max(kChunk, qint64(in.size()) * 4);
    QByteArray buffer(cap < guess ? cap + 1 : guess, Qt::Uninitialized);
    if (feed)
        feed->moved(buffer.constData());
    qint64 produced = 0;
    qint64 consumed = 0;
    InflateResult result = InflateResult::Damaged;
    for (;;) {
        if (zs.avail_in == 0) {
            const qint64 step = std::min<qint64>(qint64(in.size()) - consumed, kMaxStep);
            zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.constData() + consumed));
            zs.avail_in = uInt(step);
            consumed += step;
        }
        // Room for one more byte than the cap allows, so that reaching it is told apart from
        // passing it.
        const qint64 room = std::min<qint64>(kChunk, cap + 1 - produced);
        if (buffer.size() < produced + room) {
            if (feed)
                feed->beforeMove();
            buffer.resize(std::max(produced + room, std::min(cap + 1, qint64(buffer.size()) * 2)));
            if (feed)
                feed->moved(buffer.constData());
        }
        zs.next_out = reinterpret_cast<Bytef*>(buffer.data() + produced);
        zs.avail_out = uInt(room);
        const int rc = inflate(&zs, Z_NO_FLUSH);
        produced += room - zs.avail_out;
        if (feed)
            feed->produced(buffer.constData(), produced);
        if (produced > cap) {
            result = InflateResult::TooLarge;
            break;
        }
        if (rc == Z_STREAM_END) {
            result = InflateResult::Ok;
            break;
        }
        if (rc == Z_BUF_ERROR && zs.avail_in == 0 && consumed >= in.size())
            break; // the input ended inside the stream
        if (rc != Z_OK && rc != Z_BUF_ERROR)
            break;
    }
    inflateEnd(&zs);
    if (feed)
        feed->ended();
    if (result == InflateResult::Ok) {
        buffer.resize(produced);
        *out = std::move(buffer);
    }
    return result;
}

// Hashes the payload of a signed file on a second thread while the file is inflated, never
// reading past what has been inflated nor past the payload.
class HashingFeed final : public InflateFeed {
public:
    HashingFeed(platform::signing::StreamedCheck& check, qint64 payload)
        : m_check(check), m_payload(payload), m_thread([this] { run(); })
    {
    }
    ~HashingFeed() override { finish(); }

    void produced(const char* base, qint64 bytes) override
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_base = base;
            m_produced = bytes;
        }
        m_wake.notify_all();
    }
    void beforeMove() override
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_moving = true;
        m_wake.wait(lock, [this] { return !m_busy; });
    }
    void moved(const char* base) override
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_base = base;
            m_moving = false;
        }
        m_wake.notify_all();
    }
    void ended() override { finish(); }
    qint64 hashed() const { return m_taken; }

private:
    // Hashes what is left of what was inflated and ends the thread.
    void finish()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_moving = false;
            m_done = true;
        }
        m_wake.notify_all();
        if (m_thread.joinable())
            m_thread.join();
    }

    void run()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [this] { return m_done || (!m_moving && m_taken < std::min(m_produced, m_payload)); });
            const qint64 limit = std::min(m_produced, m_payload);
            if (!m_moving && m_taken < limit) {
                const char* piece = m_base + m_taken;
                const qint64 length = std::min(limit - m_taken, kHashPiece);
                m_busy = true;
                lock.unlock();
                m_check.addPayload(piece, length);
                lock.lock();
                m_busy = false;
                m_taken += length;
                m_wake.notify_all();
                continue;
            }
            if (m_done)
                return;
        }
    }

    static constexpr qint64 kHashPiece = 256 * 1024;
    platform::signing::StreamedCheck& m_check;
    const qint64 m_payload;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    const char* m_base = nullptr;
    qint64 m_produced = 0;
    qint64 m_taken = 0;
    bool m_moving = false;
    bool m_busy = false;
    bool m_done = false;
    std::thread m_thread; // last: it starts once the rest is set up
};

} // namespace

InflateResult inflateZlib(const QByteArray& in, QByteArray* out, qint64 cap) { return inflateInto(in, out, cap, -1, nullptr); }

InflateResult inflateSigned(const QByteArray& in, QByteArray* out, qint64 cap, const QByteArray& trailerHint,
                            platform::signing::Check* check, QByteArray* checkedWithKey)
{
    namespace signing = platform::signing;
    *check = signing::Check::Missing;
    checkedWithKey->clear();
    const QByteArray key = signing::publicKey();
    const qint64 hinted = signing::trailerPayloadLength(trailerHint);
    InflateResult result = InflateResult::Damaged;
    bool decided = false;
    // The head is not signed: a length it claims beyond the cap is not believed.
    if (hinted >= 0 && hinted <= cap && key.size() == signing::kPublicKeyBytes) {
        signing::StreamedCheck streamed(signing::trailerSignature(trailerHint), key);
        HashingFeed feed(streamed, hinted);
        result = inflateInto(in, out, cap, hinted + signing::kTrailerBytes, &feed);
        const qint64 hashed = feed.hashed();
        // The check holds for this file only when it carries the trailer the head announced.
        if (result == InflateResult::Ok && hashed == hinted && signing::trailerOf(*out) == trailerHint) {
            *check = streamed.finish();
            decided = true;
        }
    } else {
        result = inflateInto(in, out, cap, -1, nullptr);
    }
    if (result != InflateResult::Ok)
        return result;
    if (!decided)
        *check = signing::checkBytes(*out, key.isEmpty() ? QByteArray(1, '\0') : key);
    if (*check == signing::Check::Valid)
        *checkedWithKey = key;
    return result;
}

QByteArray deflateZlib(const QByteArray& in, int level)
{
    z_stream zs{};
    if (deflateInit(&zs, level) != Z_OK)
        return {};
    QByteArray out;
    qint64 consumed = 0;
    int rc = Z_OK;
    do {
        if (zs.avail_in == 0 && consumed < in.size()) {
            const qint64 step = std::min<qint64>(qint64(in.size()) - consumed, kMaxStep);
            zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.constData() + consumed));
            zs.avail_in = uInt(step);
            consumed += step;
        }
        const int flush = consumed >= in.size() ? Z_FINISH : Z_NO_FLUSH;
        const qint64 before = out.size();
        out.resize(before + kChunk);
        zs.next_out = reinterpret_cast<Bytef*>(out.data() + before);
        zs.avail_out = uInt(kChunk);
        rc = deflate(&zs, flush);
        out.resize(before + kChunk - zs.avail_out);
    } while (rc == Z_OK || rc == Z_BUF_ERROR);
    deflateEnd(&zs);
    return rc == Z_STREAM_END ? out : QByteArray();
}

namespace {
// Where the trailer stands in a head: the comment's text begins with this label and the
// trailer in hexadecimal.
constexpr char kTrailerLabel[] = "qem signed file trailer ";
constexpr int kCommentText = 24;
} // namespace

QByteArray pictureHead(const QByteArray& trailer)
{
    // Start of image, a JFIF application segment, then one comment segment filling the rest.
    QByteArray head = QByteArray::fromHex("ffd8ffe000104a46494600010100000100010000");
    const int commentLength = kPictureHeadBytes - int(head.size()) - 2; // with its length field
    head += char(0xff);
    head += char(0xfe);
    head += char(commentLength >> 8);
    head += char(commentLength & 0xff);
    if (platform::signing::trailerPayloadLength(trailer) >= 0)
        head += kTrailerLabel + trailer.toHex() + ' ';
    const QByteArray text = "qem wrapped file ";
    while (head.size() < kPictureHeadBytes)
        head += text.at(head.size() % text.size());
    return head;
}

QByteArray trailerInHead(const QByteArray& head)
{
    const QByteArray label = QByteArray::fromRawData(kTrailerLabel, int(sizeof(kTrailerLabel)) - 1);
    const int hexDigits = platform::signing::kTrailerBytes * 2;
    if (head.size() < kCommentText + label.size() + hexDigits || head.mid(kCommentText, label.size()) != label)
        return {};
    const QByteArray trailer =
        platform::signing::fromHex(head.mid(kCommentText + label.size(), hexDigits), platform::signing::kTrailerBytes);
    return platform::signing::trailerPayloadLength(trailer) >= 0 ? trailer : QByteArray();
}

QByteArray wrapForDownload(const QByteArray& file)
{
    return pictureHead(platform::signing::trailerOf(file)) + deflateZlib(file);
}

} // namespace common
