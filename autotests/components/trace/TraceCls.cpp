// A test component that leaves a trace the moment any of its code runs: its load appends
// a line to the file named by QEM_COMPONENT_TRACE. Tests show with it that registering a
// file, and refusing one, never runs it.
#include "common/MemberTable.h"
#include "platform/Component.h"

#include <cstdio>
#include <cstdlib>

namespace {

__attribute__((constructor)) void leaveTrace()
{
    if (const char* path = std::getenv("QEM_COMPONENT_TRACE")) {
        if (FILE* f = std::fopen(path, "a")) {
            std::fputs("loaded\n", f);
            std::fclose(f);
        }
    }
}

class TraceCls : public common::MemberTable {
public:
    TraceCls()
    {
        addMethod(QStringLiteral("Ping"), 0, [](QVariantList&) -> QVariant { return QStringLiteral("pong"); });
    }
};

} // namespace

QEM_COMPONENT_FACTORY(QEM_COMPONENT_CLASS("QEMTRACE.TraceCls", TraceCls))
