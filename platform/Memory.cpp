/*
 * Returns freed heap memory to the system through glibc's malloc_trim and mallopt; with another C
 * library both functions do nothing.
 */
#include "platform/Memory.h"

#include <QCoreApplication>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace platform {

namespace {
bool g_pending = false;
}

void giveBackFreedMemory()
{
#ifdef __GLIBC__
    if (g_pending || !QCoreApplication::instance())
        return;
    g_pending = true;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [] {
            // Cleared once the queued call runs, so later requests can queue another trim.
            g_pending = false;
            malloc_trim(0);
        },
        Qt::QueuedConnection);
#endif
}

void returnLargeBlocksWhenFreed()
{
#ifdef __GLIBC__
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
#endif
}

} // namespace platform
