#include "tests/engine/TestRunState.h"

#include <QStringList>

// The record the build embeds in the component file; absent when the engine is linked into
// something else (a test program), hence weak.
extern "C" __attribute__((weak)) const char qem_component_record[];

namespace qemtest {

TestRunState& runState()
{
    static TestRunState state;
    return state;
}

void resetRunState()
{
    TestRunState& s = runState();
    // Windows of an earlier run are gone by now; the new record starts empty.
    s = TestRunState();
    s.StateText = state::Doing;
}

QString libraryVersion()
{
    const char* volatile text = qem_component_record;
    if (!text)
        return QStringLiteral("1.0.0.0");
    const QString record = QString::fromLatin1(text);
    for (const QString& line : record.split(QLatin1Char('\n'))) {
        const qsizetype at = line.indexOf(QLatin1String("version="));
        if (at >= 0)
            return line.mid(at + 8).trimmed();
    }
    return QStringLiteral("1.0.0.0");
}

qint32 libraryRevision()
{
    const QStringList parts = libraryVersion().split(QLatin1Char('.'));
    return parts.size() >= 3 ? parts.at(2).toInt() : 0;
}

} // namespace qemtest
