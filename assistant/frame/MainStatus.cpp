#include "assistant/frame/MainStatus.h"

#include "assistant/core/PiloGlobals.h"
#include "assistant/frame/PILO_XW_MDL_SETTING.h"
#include "platform/Settings.h"
#include "platform/Sound.h"

#include <algorithm>

namespace pilo {

namespace {
bool g_muted = false;
} // namespace

int soundNumber(const QString& event)
{
    static const QList<QPair<QString, int>> sounds = {{QStringLiteral("message"), 3}, {QStringLiteral("new"), 5},
                                                      {QStringLiteral("CONNECTED"), 6}, {QStringLiteral("CLICK"), 9},
                                                      {QStringLiteral("REQUEST"), 11}, {QStringLiteral("exit"), 13}};
    for (const auto& s : sounds)
        if (s.first == event)
            return s.second;
    return 0;
}

QString soundFile(int number)
{
    return platform::programFolder() + QStringLiteral("/pilowav/%1.wav").arg(number);
}

bool& soundMuted() { return g_muted; }

bool ASound(const QString& event, bool force)
{
    if (globals().hiddenFlag || (g_muted && !force) || !HasWaveDevice())
        return false;
    const int n = soundNumber(event);
    return n > 0 && platform::playWave(soundFile(n));
}

double progressBarWidth(double percent) { return std::clamp(percent, 0.0, 100.0) * 2240 / 100; }

QColor tabColour(int k, const QColor& templateColour)
{
    static const QColor palette[] = {{98, 156, 155}, {42, 141, 192}, {188, 98, 132}, {130, 151, 78}, {126, 165, 195},
                                     {126, 165, 195}, {188, 98, 132}, {79, 128, 149}, {98, 105, 179}, {109, 98, 156}};
    return k >= 1 && k <= 10 ? palette[k - 1] : templateColour;
}

} // namespace pilo
