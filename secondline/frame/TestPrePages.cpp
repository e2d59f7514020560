#include "secondline/frame/TestPrePages.h"

namespace zub {

QString CreateQuesHtml() { return {}; }
QString CreateEvaHtml() { return {}; }
QString CreateInstructionHtml() { return {}; }

void QuesNext(platform::WebPane*) {}
void EvaNext(platform::WebPane*) {}
void WebTestInfoShow(platform::WebPane*) {}

} // namespace zub
