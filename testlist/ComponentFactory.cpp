// The class the test-list library offers by programmatic identifier.
#include "testlist/ResLibClass.h"
#include "testlist/ResourcePackClass.h"
#include "testlist/TestListItems.h"
#include "platform/Component.h"

namespace {

// Ties the general resource library to the test-list kind and item source, so its token is checked
// for that kind; the factory entry below makes it creatable by identifier.
class ZUB_CLS_TestList : public testlist::ResLibClass {
public:
    ZUB_CLS_TestList() : ResLibClass(common::token::ResLibKind::TestList, &testlist::testListItem) {}
};

} // namespace

QEM_COMPONENT_FACTORY(QEM_COMPONENT_CLASS("ZUB_TestList.ZUB_CLS_TestList", ZUB_CLS_TestList),
                      QEM_COMPONENT_CLASS("ZUB_TestList.ResourcePack", testlist::ResourcePackClass))
