// The class the second line offers by programmatic identifier; its windows stand behind the
// core's seams from the moment the class is made (never from the library's static start-up,
// whose order against the core's own statics is not defined).
#include "secondline/core/ZUB_DLL.h"
#include "secondline/frame/Windows.h"
#include "platform/Component.h"

namespace {

class ZubClass : public zub::ZUB_DLL {
public:
    ZubClass() { zub::installWindows(); }
};

} // namespace

QEM_COMPONENT_FACTORY(QEM_COMPONENT_CLASS("ZUB.ZUB_DLL", ZubClass))
