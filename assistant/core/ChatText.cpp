/*
 * Cleans typed text and converts private lines to their coded form and back. Coding shifts and
 * then applies Base64; decoding undoes these in reverse order, and both set up the key first.
 */
#include "assistant/core/ChatText.h"

#include "common/ChansFer.h"
#include "common/Scrambler.h"

namespace pilo {

namespace {
const QString kCrLf = QStringLiteral("\r\n");
const QString kMark = QStringLiteral("#$#");
} // namespace

QString ChatTextClean(const QString& text)
{
    QString t = text;
    // "#" and "$" must go before the mark is brought in, so that "#$#" can only mean a blank.
    t.replace(QLatin1Char('#'), QLatin1Char('@'));
    t.replace(QLatin1Char('$'), QChar(0xFFE5));
    t.replace(QLatin1Char('~'), QLatin1Char('^'));
    // Blanks are set aside as a mark while line breaks become blanks, so that both kinds of run
    // shrink to one of their own.
    t.replace(QLatin1Char(' '), kMark);
    t.replace(kCrLf, QStringLiteral(" "));
    t = t.trimmed();
    while (t.contains(QLatin1String("  ")))
        t.replace(QLatin1String("  "), QLatin1String(" "));
    while (t.contains(QLatin1String("#$##$#")))
        t.replace(QLatin1String("#$##$#"), kMark);
    t.replace(QLatin1Char(' '), kCrLf);
    t.replace(kMark, QStringLiteral(" "));
    // Cut last, so the limit counts cleaned text, with a line break as two characters.
    return t.trimmed().left(kChatLineLength);
}

std::optional<QString> codePrivateText(const QString& text)
{
    common::ChansKeyInit();
    const auto shifted = common::ChansFer(text.left(kChatLineLength), false);
    if (!shifted)
        return std::nullopt;
    QString coded = common::Basse64(*shifted);
    coded.remove(kCrLf);
    return coded;
}

QString decodePrivateText(const QString& coded)
{
    common::ChansKeyInit();
    const auto plain = common::ChansFer(common::DBasse64(coded).left(kChatLineLength), true);
    // A failed shift becomes empty text and so ends in the same placeholder as an empty line.
    QString t = plain.value_or(QString());
    t.replace(QStringLiteral("\x01\x01"), kCrLf);
    return t.isEmpty() ? QStringLiteral("… …") : t;
}

QString htmlEscaped(const QString& text) { return text.toHtmlEscaped(); }

} // namespace pilo
