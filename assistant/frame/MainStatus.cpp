/*
 * Works out what the status bar and the sub-command strip play, measure and paint, as functions
 * over plain values. A sound goes from event name to number to wave file, and ASound starts it.
 * The strip functions share a TabStripState owned by the caller: scrollStrip and resetStrip move
 * it, stripView only reads it.
 */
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
    // Names are matched with case: "click" finds nothing and gives 0, which ASound takes as no
    // sound.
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
    // HideForms raises hiddenFlag and ReShowForms drops it. force gets past the mute only, not
    // past a hidden assistant or a missing audio output.
    if (globals().hiddenFlag || (g_muted && !force) || !HasWaveDevice())
        return false;
    const int n = soundNumber(event);
    return n > 0 && platform::playWave(soundFile(n));
}

// Clamping comes first, so 50 gives 1120 twips and 130 still gives 2240.
double progressBarWidth(double percent) { return std::clamp(percent, 0.0, 100.0) * 2240 / 100; }

QColor tabColour(int k, const QColor& templateColour)
{
    static const QColor palette[] = {{98, 156, 155}, {42, 141, 192}, {188, 98, 132}, {130, 151, 78}, {126, 165, 195},
                                     {126, 165, 195}, {188, 98, 132}, {79, 128, 149}, {98, 105, 179}, {109, 98, 156}};
    // Tabs count from 1 and the palette from 0: tab 10 reads entry 9, while 0 or 11 falls back to
    // the template's colour.
    return k >= 1 && k <= 10 ? palette[k - 1] : templateColour;
}

namespace {
QString rgb(const QColor& c) { return QStringLiteral("rgb(%1,%2,%3)").arg(c.red()).arg(c.green()).arg(c.blue()); }
} // namespace

QString tabFace(int k, const QColor& templateColour)
{
    // The icon of tabs 1 to 6 stands before the text.
    const QString pad = k >= 1 && k <= 6 ? QStringLiteral("padding-left:15px;") : QString();
    const QString back = rgb(tabColour(k, templateColour));
    return QStringLiteral("QPushButton{%1background:%2;color:rgb(240,255,240);border:1px solid rgb(240,240,240);"
                          "border-right-color:rgb(64,64,64);border-bottom-color:rgb(64,64,64)}"
                          "QPushButton:hover{color:white;border-color:rgb(250,250,250);border-right-color:rgb(64,64,64);"
                          "border-bottom-color:rgb(64,64,64)}"
                          "QPushButton:pressed{color:white;padding-left:%3px;border-color:%2;border-right-color:rgb(250,250,250);"
                          "border-bottom-color:rgb(250,250,250)}"
                          "QPushButton:disabled{background:rgb(240,233,233);color:rgb(180,0,0);border:1px solid black}")
        .arg(pad, back, QString::number(k >= 1 && k <= 6 ? 17 : 2));
}

QString subCommandFace()
{
    // The five grey marks at the left edge: a dotted grey left border.
    return QStringLiteral("QPushButton{background:transparent;color:rgb(90,40,0);border:none;border-left:1px dotted rgb(100,100,100);"
                          "padding:3px 9px}"
                          "QPushButton:hover{background:rgb(229,239,212);color:rgb(90,140,0)}"
                          "QPushButton:pressed{background:rgb(59,109,52);color:white}"
                          "QPushButton:disabled{background:rgb(50,150,220);color:rgb(250,250,200);border:1px solid rgb(207,207,177)}");
}

StripView stripView(const QList<double>& widths, const TabStripState& state)
{
    StripView v;
    v.scrolled = state.left < 0;
    double x = state.left;
    for (int i = 0; i < widths.size(); ++i) {
        // x is the right edge of button i within the strip. With three widths of 100 and 220
        // available, left 0 gives edges 100 and 200, both visible, and 300 sets more; left -100
        // gives 0 (not counted), 100 and 200.
        x += widths[i];
        if (x > state.available) {
            v.more = true;
            break;
        }
        if (x > 0)
            ++v.visible;
    }
    return v;
}

bool scrollStrip(TabStripState& state, const QList<double>& widths, int direction)
{
    double total = 0;
    for (double w : widths)
        total += w;
    state.total = total;
    if (total <= state.available)
        return false;
    // first may reach the number of buttons but not pass it, since the sum below reads widths[0]
    // to widths[first - 1]. If a strip gets fewer buttons, bring first back within them before the
    // next call, as resetStrip does.
    if (direction > 0 && state.first < widths.size())
        ++state.first;
    else if (direction < 0 && state.left < 0 && state.first > 0)
        --state.first;
    else
        return false;
    // Summed anew from the widths, so the offset lies exactly on a button's edge: first 2 with
    // widths 80 and 120 gives -200.
    double left = 0;
    for (int i = 0; i < state.first; ++i)
        left -= widths[i];
    state.left = left;
    return true;
}

void resetStrip(TabStripState& state)
{
    state.first = 0;
    state.left = 0;
}

} // namespace pilo
