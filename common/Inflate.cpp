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
// Inflated per step of zlib.
constexpr qint64 kChunk = 64 * 1024;
// zlib counts in 32-bit units; feed and take at most this much per call.
constexpr qint64 kMaxStep = std::numeric_limits<uInt>::max() / 2;
} // namespace

namespace {

// Threads kept for the side jobs of the next inflation: starting a thread costs about as much
// as hashing a small file. A kept thread sleeps until it is given a job; the pool lives as long
// as the process (it is never destroyed, so no thread outlives what it waits on).
class KeptThreads {
public:
    static void run(std::function<void()> job)
    {
        static KeptThreads* threads = new KeptThreads;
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

// A job run on a kept thread beside this one; wait() returns once it has run. The end is
// waited for on this thread's core: waking a sleeping thread costs tens of microseconds.
class SideJob {
public:
    explicit SideJob(std::function<void()> job)
    {
        KeptThreads::run([this, job = std::move(job)] {
            job();
            m_done.store(true, std::memory_order_release);
        });
    }
    ~SideJob() { wait(); }
    SideJob(const SideJob&) = delete;
    SideJob& operator=(const SideJob&) = delete;

    void wait()
    {
        for (int spins = 0; !m_done.load(std::memory_order_acquire); ++spins) {
            if (spins < 4096) {
#if defined(__x86_64__) || defined(__i386__)
                __builtin_ia32_pause();
#endif
            } else {
                std::this_thread::yield();
            }
        }
    }

private:
    std::atomic<bool> m_done{false};
};

struct FreeInflater {
    void operator()(libdeflate_decompressor* d) const { libdeflate_free_decompressor(d); }
};

enum class WholeResult { Ok, Damaged, NotDone };

// Inflates a stream known to inflate to `expected` bytes in one call of the whole-buffer
// inflater, well over twice as fast as zlib's steps. NotDone when the stream turns out longer,
// or no inflater could be made.
WholeResult inflateWhole(const QByteArray& in, QByteArray* out, qint64 expected)
{
    thread_local const std::unique_ptr<libdeflate_decompressor, FreeInflater> inflater(libdeflate_alloc_decompressor());
    out->clear();
    if (!inflater || in.isEmpty())
        return inflater ? WholeResult::Damaged : WholeResult::NotDone;
    QByteArray buffer(expected, Qt::Uninitialized);
    size_t read = 0;
    size_t produced = 0;
    const libdeflate_result rc = libdeflate_zlib_decompress_ex(inflater.get(), in.constData(), size_t(in.size()), buffer.data(),
                                                               size_t(expected), &read, &produced);
    if (rc == LIBDEFLATE_INSUFFICIENT_SPACE)
        return WholeResult::NotDone;
    if (rc != LIBDEFLATE_SUCCESS)
        return WholeResult::Damaged;
    buffer.resize(qint64(produced));
    *out = std::move(buffer);
    return WholeResult::Ok;
}

// Inflates step by step with zlib. `expected`: the length the stream is known to inflate to,
// or -1.
InflateResult inflateInto(const QByteArray& in, QByteArray* out, qint64 cap, qint64 expected)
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
        if (buffer.size() < produced + room)
            buffer.resize(std::max(produced + room, std::min(cap + 1, qint64(buffer.size()) * 2)));
        zs.next_out = reinterpret_cast<Bytef*>(buffer.data() + produced);
        zs.avail_out = uInt(room);
        const int rc = inflate(&zs, Z_NO_FLUSH);
        produced += room - zs.avail_out;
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
    bool decided = false;
    // The head is not signed: a length it claims beyond the cap is not believed.
    const WholeResult whole = hinted >= 0 && hinted <= cap - signing::kTrailerBytes && key.size() == signing::kPublicKeyBytes
                                  ? inflateWhole(in, out, hinted + signing::kTrailerBytes)
                                  : WholeResult::NotDone;
    if (whole == WholeResult::Damaged)
        return InflateResult::Damaged;
    if (whole == WholeResult::NotDone) {
        const InflateResult result = inflateInto(in, out, cap, -1);
        if (result != InflateResult::Ok)
            return result;
    } else {
        // The file is handed to the sink beside while its payload is hashed here.
        bool taken = false;
        std::optional<SideJob> writing;
        if (sink)
            writing.emplace([&] { taken = sink(out->constData(), out->size()); });
        // The check holds for this file only when it carries the trailer the head announced.
        if (signing::trailerOf(*out) == trailerHint) {
            signing::StreamedCheck streamed(signing::trailerSignature(trailerHint), key);
            streamed.addPayload(out->constData(), hinted);
            *check = streamed.finish();
            decided = true;
        }
        if (writing) {
            writing->wait();
            if (sunk)
                *sunk = taken;
        }
    }
    if (!decided)
        *check = signing::checkBytes(*out, key.isEmpty() ? QByteArray(1, '\0') : key);
    if (*check == signing::Check::Valid)
        *checkedWithKey = key;
    return InflateResult::Ok;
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
