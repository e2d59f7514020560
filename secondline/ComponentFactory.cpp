// The class the second line offers by programmatic identifier.
#include "secondline/core/ZUB_DLL.h"
#include "platform/Component.h"

QEM_COMPONENT_FACTORY(QEM_COMPONENT_CLASS("ZUB.ZUB_DLL", zub::ZUB_DLL))
