#pragma once

#include "common/TipBox.h"

// The test library's message box: the shared HTML message box in the library's own look (a
// panel with the "Information Board" title band and the close picture, the button strip at the
// lower right, fixed captions), where a click in the page does nothing and every box opens anew.
namespace qemtest {

common::TipBoxStyle tipStyle();

} // namespace qemtest
