/*
 * Runs one download at a time per object behind a table of named members. The values written are
 * kept in fields until OL is written; that write makes the whole transfer and returns when it has
 * ended. Address, target and caption must therefore be set before OL. AG reads the state word, and
 * ZL, written while a transfer is running, cancels the request through the pointer the two
 * routines share.
 */
#include "client/core/DownloadObject.h"

#include "common/CallerToken.h"
#include "common/MemberTable.h"
#include "platform/Inet.h"

#include <QPointer>

namespace qemm {

namespace {

// One download with the download library's members: the file is fetched whole and written to
// the target only when the transfer completed, so a broken transfer never leaves a partial file.
class InProcessDownload : public common::MemberTable {
public:
    InProcessDownload()
    {
        // Each setter holds a plain pointer to a field, so the object must stay where it is while
        // its members can be written.
        auto text = [this](QString* field) { return [field](const QVariant& v) { *field = v.toString(); }; };
        addSetter(QStringLiteral("AL"), text(&m_proxyAddress));
        addSetter(QStringLiteral("BL"), text(&m_proxyPort));
        addSetter(QStringLiteral("CL"), text(&m_target));
        addSetter(QStringLiteral("DL"), text(&m_address));
        // Accepted without effect, so a caller can write the library's full set of members.
        addSetter(QStringLiteral("EL"), [](const QVariant&) {});
        addSetter(QStringLiteral("FL"), [](const QVariant&) {});
        addSetter(QStringLiteral("GL"), [](const QVariant&) {});
        addSetter(QStringLiteral("HL"), [](const QVariant&) {});
        addSetter(QStringLiteral("LL"), [](const QVariant&) {});
        addSetter(QStringLiteral("ML"), text(&m_caption));
        addSetter(QStringLiteral("NL"), [](const QVariant&) {});
        addSetter(QStringLiteral("OL"), [this](const QVariant& v) { run(v.toString()); });
        addSetter(QStringLiteral("ZL"), [this](const QVariant&) { abort(); });
        addGetter(QStringLiteral("AG"), [this] { return m_state; });
    }

private:
    void run(const QString& token)
    {
        // The token is checked against the caption and target already written. A refusal leaves
        // the state word unchanged, which is empty on a new object.
        if (!common::token::checkDownloadToken(token, m_caption, m_target))
            return;
        // Clears an abort from before this run, so the object can be used again.
        m_aborted = false;
        m_state = QStringLiteral("0");
        platform::Inet inet;
        m_inet = &inet;
        inet.setRequestTimeout(15);
        inet.setProxy(m_proxyAddress + QLatin1Char(':') + m_proxyPort);
        // Failed requests, answers other than 200 and failed writes of the target each use up one
        // of the three tries.
        for (int attempt = 1; attempt <= 3 && !m_aborted; ++attempt) {
            const QByteArray bytes = inet.OpenURLBytes(m_address);
            // Tested before the write, so an aborted transfer does not replace the target.
            if (m_aborted)
                break;
            if (inet.outcome() == platform::Inet::Outcome::Completed && inet.responseCode() == 200 &&
                platform::replaceFile(m_target, bytes)) {
                m_inet = nullptr;
                m_state = QStringLiteral("END.");
                return;
            }
        }
        m_inet = nullptr;
        m_state = m_aborted ? QStringLiteral("ABORT.") : QStringLiteral("ERROR.");
    }

    void abort()
    {
        // Set before Cancel, so the loop in run sees the abort as soon as the request returns.
        m_aborted = true;
        if (m_inet)
            m_inet->Cancel();
        m_state = QStringLiteral("ABORT.");
    }

    QString m_proxyAddress, m_proxyPort, m_target, m_address, m_caption;
    // Empty at first, "0" while running, then "END.", "ERROR." or "ABORT.".
    QString m_state;
    bool m_aborted = false;
    // Points to a local of run, and is null outside a transfer.
    QPointer<platform::Inet> m_inet;
};

} // namespace

bool ensureDownloadLibrary() { return true; }

platform::ObjectRef createDownloadObject()
{
    return platform::ObjectRef::fromObject(std::make_unique<InProcessDownload>(), QStringLiteral("DLL_DOWNLOAD.DLL_DL"));
}

} // namespace qemm
