// The class the assistant library offers by programmatic identifier, with the library's windows
// behind the class's seams.
#include "assistant/core/PILOCLS.h"
#include "assistant/frame/LibrarySeams.h"
#include "platform/Component.h"

namespace {

class PiloClass : public pilo::PILOCLS {
public:
    PiloClass() { pilo::installLibrarySeams(); }
};

} // namespace

QEM_COMPONENT_FACTORY(QEM_COMPONENT_CLASS("PILOHELPER.PILOCLS", PiloClass))
