#pragma once

#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace service {

class ClientContext;
class Server;

// The second line's latest run of one test by one member, as its test window left it: the
// answers so far after a temporary save, or the whole run after the final upload. The done
// check reads it to offer the resume (the answers, "-" where none) or to say the test is done.
struct SecondLineSave {
    QString member;       // the signed-in member's index, "0" for nobody
    int testId = 0;
    QString keys;         // one character per item, "-" unanswered
    QString times;        // milliseconds per item, "." separated
    int score = 0;        // the uploaded score (final uploads only)
    bool finished = false; // the final upload arrived
    QString savedAt;      // "yyyy-MM-dd hh:mm:ss" on the service's clock
};

// The run pages of the second line's test window (both recorded in the request log):
//   /test/datasave_temp.asp   (POST index, keylist, timelist) the answers so far; no answer
//   /test/save/save_<id>.asp  (POST txtscore, txtKeys, txtItems) the final upload: "True", or
//                             "False" while secondline.ini's Save/Refuse is "1" (or for a body
//                             without a score or keys)
void registerSecondLineRunPages(Server& server, const std::shared_ptr<ClientContext>& context);
// The latest run of a member's test on this server, if any.
std::optional<SecondLineSave> secondLineSave(const Server& server, const QString& member, int testId);
// Every run kept on this server, in the order first saved.
QList<SecondLineSave> secondLineSaves(const Server& server);

} // namespace service
