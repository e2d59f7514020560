// The class the second line offers by programmatic identifier; its windows stand behind the
// core's seams from the moment the library is loaded.
#include "secondline/core/ZUB_DLL.h"
#include "secondline/frame/Windows.h"
#include "platform/Component.h"

namespace {
const bool g_windows = (zub::installWindows(), true);
} // namespace

QEM_COMPONENT_FACTORY(QEM_COMPONENT_CLASS("ZUB.ZUB_DLL", zub::ZUB_DLL))
