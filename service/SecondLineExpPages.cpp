// The second line's pages before a test's items (every request is in the request log):
//   /test/quesdone.asp    (POST id, qlen, urinfo_value_1.., txtsex .. txtcompetency, txtjobname)
//                         the questionnaire: "True" when it names a test, else "False"
//   /test/zub_evadone.asp (POST id, txteva0 .. txteva8) the self-evaluation: "True" likewise
#include "service/Pages.h"
#include "service/Server.h"

namespace service {

void registerSecondLineExpPages(Server& server)
{
    for (const char* path : {"/test/quesdone.asp", "/test/zub_evadone.asp"}) {
        server.addPage(QLatin1String(path), [](Call& call) {
            call.answer(call.form(QStringLiteral("id")).toInt() > 0 ? QStringLiteral("True") : QStringLiteral("False"));
        });
    }
}

} // namespace service
