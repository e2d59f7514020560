// The classes the main client library offers by programmatic identifier.
#include "client/core/Cls_Md5.h"
#include "client/core/QEMMCLS.h"
#include "platform/Component.h"

QEM_COMPONENT_FACTORY(QEM_COMPONENT_CLASS("QEMM.QEMMCLS", qemm::QEMMCLS),
                      QEM_COMPONENT_CLASS("QEMM.Cls_Md5", qemm::Cls_Md5))
