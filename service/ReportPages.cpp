// The second line's report window pages (every request is in the request log):
//   /test/note/noteadd.asp     (POST ID, txtNote, txteva0..2, txtreply) a comment on a test:
//                              "<info>1</info>" when it has a test id and a note, else
//                              "<info>0</info>"
//   /test/myscoreset.asp       (POST txtindex, txtvalue) the rating of the score's place: "OK"
//   /test/2008/0092_more.asp   (POST) the extra block of test 92, with "{" and "}" for "<" and ">"
#include "service/ReportPages.h"

#include "service/Server.h"

namespace service {

void registerReportPages(Server& server)
{
    server.addPage(QStringLiteral("/test/note/noteadd.asp"), [](Call& call) {
        const bool taken = call.form(QStringLiteral("ID")).toInt() > 0 && !call.form(QStringLiteral("txtNote")).isEmpty();
        call.answer(taken ? QStringLiteral("<info>1</info>") : QStringLiteral("<info>0</info>"));
    });
    server.addPage(QStringLiteral("/test/myscoreset.asp"), [](Call& call) { call.answer(QStringLiteral("OK")); });
    server.addPage(QStringLiteral("/test/2008/0092_more.asp"), [](Call& call) {
        call.answer(QStringLiteral("{div class='out_saylist'}{div class='out_title'}你的情绪节律{/div}"
                                   "{div}近一周里，你的情绪起伏较小，适合安排需要耐心的事情。{/div}{/div}"));
    });
}

} // namespace service
