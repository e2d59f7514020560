#include "common/Inflate.h"

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <functional>
#include <optional>
#include <vector>
#include <limits>
#include <memory>
#include <thread>

namespace common {

namespace {
// Inflated per step; the followers see the output grow by this much at a time, so it bounds
// how far behind they can be when the stream ends.
constexpr qint64 kChunk = 64 * 1024;
// zlib counts in 32-bit units; feed and take at most this much per call.
constexpr qint64 kMaxStep = std::numeric_limits<uInt>::max() / 2;
} // namespace

namespace {

// Threads kept for the followers of the next inflation: starting a thread costs about as much
// as hashing a small file. A kept thread sleeps until it is given a job; the pool lives as long
// as the process (it is never destroyed, so no thread outlives what it waits on).
class FollowerThreads {
public:
    static void run(std::function<void()> job)
    {
        static FollowerThreads* threads = new FollowerThreads;
        threads->post(std::move(job));
    }

private:
    struct Kept {
        std::mutex mutex;
        std::condition_variable wake;
        std::function<void()> job;
    };

    void post(std::function<void()> job)
    {
        Kept* kept = nullptr;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (!m_idle.empty()) {
                kept = m_idle.back();
                m_idle.pop_back();
            }
        }
        if (!kept) {
            kept = new Kept;
            std::thread([this, kept] { serve(kept); }).detach();
        }
        {
            std::lock_guard<std::mutex> lock(kept->mutex);
            kept->job = std::move(job);
        }
        kept->wake.notify_one();
    }

    void serve(Kept* kept)
    {
        for (;;) {
            std::function<void()> job;
            {
                std::unique_lock<std::mutex> lock(kept->mutex);
                kept->wake.wait(lock, [kept] { return bool(kept->job); });
                job = std::move(kept->job);
                kept->job = nullptr;
            }
            job();
            std::lock_guard<std::mutex> lock(m_mutex);
            m_idle.push_back(kept);
        }
    }

    std::mutex m_mutex;
    std::vector<Kept*> m_idle;
};

void relax()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

// Follows the bytes as they are inflated into a buffer that does not move, on a thread of its
// own, and hands each new piece, in order, to `take`, up to `limit` bytes. The threads meet
// through atomics only: the follower keeps to its core while it waits for the next piece (a
// sleeping thread woken for each piece costs more than the piece takes to handle).
class Follower {
public:
    Follower(std::function<bool(const char*, qint64)> take, qint64 limit) : m_take(std::move(take)), m_limit(limit)
    {
        FollowerThreads::run([this] {
            follow();
            m_running.store(false, std::memory_order_release);
        });
    }
    ~Follower()
    {
        if (m_running.load(std::memory_order_acquire))
            stop(true);
    }
    Follower(const Follower&) = delete;
    Follower& operator=(const Follower&) = delete;

    // The buffer, before any byte of it is produced.
    void start(const char* base) { m_base.store(base, std::memory_order_release); }
    void produced(qint64 bytes) { m_produced.store(bytes, std::memory_order_release); }
    // `abandon`: the buffer is about to move or go, so the follower stops at once; else it
    // takes what is left first. Returns once it has stopped.
    void stop(bool abandon)
    {
        if (abandon)
            m_failed.store(true, std::memory_order_release);
        m_state.store(abandon ? kAbandon : kEnd, std::memory_order_release);
        for (int spins = 0; m_running.load(std::memory_order_acquire); ++spins) {
            if (spins < kSpins)
                relax();
            else
                std::this_thread::yield();
        }
    }
    // The bytes handed over, all taken; -1 when the follower gave up or `take` refused a piece.
    qint64 taken() const { return m_failed.load(std::memory_order_acquire) ? -1 : m_taken; }

private:
    void follow()
    {
        int idle = 0;
        for (;;) {
            const int state = m_state.load(std::memory_order_acquire);
            if (state == kAbandon)
                return;
            const char* base = m_base.load(std::memory_order_acquire);
            const qint64 limit = std::min(m_produced.load(std::memory_order_acquire), m_limit);
            if (base && m_taken < limit) {
                const qint64 length = std::min(limit - m_taken, kPiece);
                if (!m_take(base + m_taken, length)) {
                    m_failed.store(true, std::memory_order_release);
                    return;
                }
                m_taken += length;
                idle = 0;
                continue;
            }
            // Ended: what was produced before the end was seen above, so nothing is left.
            if (state == kEnd)
                return;
            if (++idle < kSpins)
                relax();
            else
                std::this_thread::yield();
        }
    }

    static constexpr qint64 kPiece = 64 * 1024;
    static constexpr int kSpins = 4096;
    static constexpr int kRun = 0, kEnd = 1, kAbandon = 2;
    const std::function<bool(const char*, qint64)> m_take;
    const qint64 m_limit;
    std::atomic<const char*> m_base{nullptr};
    std::atomic<qint64> m_produced{0};
    std::atomic<int> m_state{kRun};
    std::atomic<bool> m_failed{false};
    std::atomic<bool> m_running{true};
    qint64 m_taken = 0; // the follower's own until it has stopped
};

struct FreeInflater {
    void operator()(libdeflate_decompressor* d) const { libdeflate_free_decompressor(d); }
};

// The whole-buffer inflater of this thread (null when it could not be made).
libdeflate_decompressor* wholeBufferInflater()
{
    thread_local const std::unique_ptr<libdeflate_decompressor, FreeInflater> inflater(libdeflate_alloc_decompressor());
    return inflater.get();
}

// `expected`: the length the stream is known to inflate to, or -1. `followers` follow the
// output while it stays in its first buffer; should it have to move (the stream is longer than
// expected), they are given up.
InflateResult inflateInto(const QByteArray& in, QByteArray* out, qint64 cap, qint64 expected,
                          std::vector<Follower*> followers = {})
{
    out->clear();
    cap = std::max<qint64>(cap, 0);
    if (in.isEmpty())
        return InflateResult::Damaged;
    // A stream of known length is inflated in one call of the whole-buffer inflater, well over
    // twice as fast as zlib's steps; the followers then take the output all at once, side by side.
    // A stream that turns out longer than announced is inflated again below, step by step, with
    // the followers given up.
    libdeflate_decompressor* whole = expected >= 0 && expected <= cap ? wholeBufferInflater() : nullptr;
    if (whole) {
        QByteArray buffer(expected, Qt::Uninitialized);
        for (Follower* f : followers)
            f->start(buffer.constData());
        size_t read = 0;
        size_t produced = 0;
        const libdeflate_result rc =
            libdeflate_zlib_decompress_ex(whole, in.constData(), size_t(in.size()), buffer.data(), size_t(expected), &read, &produced);
        if (rc == LIBDEFLATE_SUCCESS) {
            for (Follower* f : followers)
                f->produced(qint64(produced));
            for (Follower* f : followers)
                f->stop(false);
            buffer.resize(qint64(produced));
            *out = std::move(buffer);
            return InflateResult::Ok;
        }
        for (Follower* f : followers)
            f->stop(true);
        if (rc != LIBDEFLATE_INSUFFICIENT_SPACE)
            return InflateResult::Damaged;
        followers.clear();
    }
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK)
        return InflateResult::Damaged;
    // Room for what such streams usually inflate to from the start (or for what this one is
    // known to inflate to, with room for the last step): growing the buffer step by step would
    // copy what it holds again and again. Pages never written cost nothing.
    const qint64 guess = expected >= 0 ? expected + kChunk : std::max(kChunk, qint64(in.size()) * 4);
    QByteArray buffer(cap < guess ? cap + 1 : guess, Qt::Uninitialized);
    for (Follower* f : followers)
        f->start(buffer.constData());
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
            for (Follower* f : followers)
                f->stop(true);
            followers.clear();
            buffer.resize(std::max(produced + room, std::min(cap + 1, qint64(buffer.size()) * 2)));
        }
        zs.next_out = reinterpret_cast<Bytef*>(buffer.data() + produced);
        zs.avail_out = uInt(room);
        const int rc = inflate(&zs, Z_NO_FLUSH);
        produced += room - zs.avail_out;
        for (Follower* f : followers)
            f->produced(produced);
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
    for (Follower* f : followers)
        f->stop(result != InflateResult::Ok);
    if (result == InflateResult::Ok) {
        buffer.resize(produced);
        *out = std::move(buffer);
    }
    return result;
}

} // namespace

InflateResult inflateZlib(const QByteArray& in, QByteArray* out, qint64 cap) { return inflateInto(in, out, cap, -1); }

InflateResult inflateSigned(const QByteArray& in, QByteArray* out, qint64 cap, const QByteArray& trailerHint,
                            platform::signing::Check* check, QByteArray* checkedWithKey, const ByteSink& sink, bool* sunk)
{
    namespace signing = platform::signing;
    *check = signing::Check::Missing;
    checkedWithKey->clear();
    if (sunk)
        *sunk = false;
    const QByteArray key = signing::publicKey();
    const qint64 hinted = signing::trailerPayloadLength(trailerHint);
    InflateResult result = InflateResult::Damaged;
    bool decided = false;
    // The head is not signed: a length it claims beyond the cap is not believed.
    if (hinted >= 0 && hinted <= cap && key.size() == signing::kPublicKeyBytes) {
        signing::StreamedCheck streamed(signing::trailerSignature(trailerHint), key);
        Follower hashing(
            [&streamed](const char* piece, qint64 length) {
                streamed.addPayload(piece, length);
                return true;
            },
            hinted);
        std::optional<Follower> writing;
        if (sink)
            writing.emplace(sink, cap + 1);
        std::vector<Follower*> followers{&hashing};
        if (writing)
            followers.push_back(&*writing);
        result = inflateInto(in, out, cap, hinted + signing::kTrailerBytes, followers);
        // The check holds for this file only when it carries the trailer the head announced.
        if (result == InflateResult::Ok && hashing.taken() == hinted && signing::trailerOf(*out) == trailerHint) {
            *check = streamed.finish();
            decided = true;
        }
        if (sunk && writing)
            *sunk = result == InflateResult::Ok && writing->taken() == out->size();
    } else {
        result = inflateInto(in, out, cap, -1);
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
