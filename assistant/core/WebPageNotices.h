#pragma once

#include <QString>

// What the one-page web window reads from the pages it completes: the question page's notice of
// unrated replies, and the card provider's payment result with the request that credits it.
namespace pilo {

// ">PSIDINFO:" + 22 characters + "<" in a question page: replies (characters 9 to 11), rated
// replies (12 to 14) and the asking member's index (15 to 22).
struct QuestionInfo {
    int replies = 0;
    int rated = 0;
    qint64 member = 0;
};
// False when the page carries no well-formed mark.
bool parseQuestionInfo(const QString& html, QuestionInfo& info);
// Whether the member is told: the question is the member's own, with replies not all rated.
bool questionNoticeDue(const QuestionInfo& info, qint64 ownIndex);
// The notice's HTML.
QString questionNoticeHtml(const QuestionInfo& info, const QString& baseUrl);

// The provider's result page ("CardPayResultUrl") and the operator's name it prints.
QString cardPayResultUrl();

struct CardResult {
    enum Outcome {
        NotCard,  // not a payment result: the page is handled as any other
        Refused,  // a result that does not hold: nothing more happens
        Paid,     // the member's own order: the service is asked to credit it
    };
    Outcome outcome = NotCard;
    QString order;
    QString amount;
    QString balance;
    int months = 0;
};
// Reads a result page's text for the member.
CardResult readCardResult(const QString& pageText, const QString& merchantName, qint64 ownIndex);
// The address that asks the service to credit the order.
QString monthAddUrl(const QString& baseUrl, const QString& memberName, const CardResult& result);

} // namespace pilo
