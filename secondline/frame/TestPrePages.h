#pragma once

#include <QString>

namespace platform {
class WebPane;
}

// The pages of the test window before the items: the personal-information questionnaire
// (QUES), the self-evaluation sliders (EVA), the instruction page and the item-information
// page. The test window builds them into its one page when the blank page has loaded and routes
// their buttons here; they read and fill currentUser() and currentTest().
namespace zub {

// The page texts, built once when the test page is built (each empty when it cannot be built).
QString CreateQuesHtml();        // also sets the current test's question count
QString CreateEvaHtml();         // also sets the current test's extra evaluation count
QString CreateInstructionHtml(); // hidden unless the current test's step is 3

// The buttons the test window's click dispatcher hands over, with the window's pane.
void QuesNext(platform::WebPane* browser);       // "cmdnext_ques": check, post, go to EVA
void EvaNext(platform::WebPane* browser);        // "cmdeva_next": check, post, go to instruction
void WebTestInfoShow(platform::WebPane* browser); // "cmdteststart_iteminfo"

} // namespace zub
