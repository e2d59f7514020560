/*
 * Connects the extras and the main window in both directions without either calling the other
 * directly. Requests to the extras arrive by text name, as actions that give nothing back or
 * queries that give text. Requests from the extras run through the callbacks of installSeams,
 * which look up the main window at each call and so cope with its absence. installExtras has to
 * run before any of these names or callbacks is used.
 */
#include "secondline/frame/ExtrasActions.h"

#include "platform/Timer.h"
#include "platform/WebPane.h"
#include "secondline/core/Actions.h"
#include "secondline/core/CurrentRecords.h"
#include "secondline/core/MDL_MIDI.h"
#include "secondline/core/MainState.h"
#include "secondline/core/ZubGlobals.h"
#include "secondline/extras/Extras.h"
#include "secondline/frame/FrmMain.h"
#include "secondline/frame/FrmMsg.h"
#include "secondline/frame/PageElements.h"

#include <QGuiApplication>
#include <QScreen>

namespace zub {

namespace {

void installSeams()
{
    extras::Seams& s = extras::seams();
    s.currentUser = [] {
        extras::Member m;
        const CurrentUserRecord& user = currentUser();
        m.email = user.EMAIL;
        m.name = user.NAME;
        // Passed as text, and empty unless positive: 1 becomes "1", 0 becomes an empty string.
        m.sex = user.SEX > 0 ? QString::number(user.SEX) : QString();
        m.birth = user.YEAR;
        m.index = user.ID;
        return m;
    };
    s.mainGeometry = [] {
        FrmMain* main = FrmMain::current();
        // Without a main window the primary screen's rectangle is given, so the caller still has
        // an area to work with.
        return main ? main->frameGeometry() : QGuiApplication::primaryScreen()->geometry();
    };
    s.showMain = [](bool visible) {
        if (FrmMain* main = FrmMain::current()) {
            if (visible)
                main->Show();
            else
                main->hide();
        }
    };
    s.setElement = [](const QString& id, const QString& html) {
        FrmMain* main = FrmMain::current();
        if (!main)
            return;
        // Empty html means hide: the old contents stay in the element and only its display
        // changes. Otherwise the contents are set before it is shown.
        if (!html.isEmpty())
            SetByIDValue(main->WB(), id, html);
        DisplaySet(main->WB(), id, !html.isEmpty());
    };
    s.showLoginPage = [] {
        if (FrmMain* main = FrmMain::current())
            main->Show();
        runAction(QStringLiteral("LoginFormShow"));
    };
    s.msgPop = [](const QString& title, const QString& html, bool question, bool ok, int seconds) {
        // MsgPop leaves its answer in the shared state, so this is cleared first; otherwise the
        // answer to an earlier question could be returned.
        mainState().Msg.answer = 0;
        MsgPop(title, html, question, ok, seconds);
        return int(mainState().Msg.answer);
    };
}

} // namespace

void installExtras()
{
    extras::installNextSteps();
    installSeams();
    setAction(QStringLiteral("MazeShow"), [](const QString&) { extras::openMaze(); });
    setAction(QStringLiteral("BodyShow"), [](const QString&) { extras::openBody(); });
    // The music box paints its own notices and runs the one music timer (the main window's).
    setQuery(QStringLiteral("MidiUrlDeal"), [](const QString& link) {
        // Empty text tells the caller that the link was not played; otherwise it gets the music
        // box's current number.
        return extras::midiPlayLink(link) ? QString::number(extras::musicBox().current()) : QString();
    });
    setAction(QStringLiteral("MidiPlay"), [](const QString& on) {
        // Only "0" has an effect; starting a piece goes through MidiUrlDeal.
        if (on == QLatin1String("0"))
            extras::midiStop();
    });
    setQuery(QStringLiteral("MidiCheckEnd"), [](const QString&) { return QString::number(MidiCheckEnd()); });
    setAction(QStringLiteral("BookUrlDeal"), [](const QString& link) { extras::BookUrlDeal(link); });
    setAction(QStringLiteral("PiloClassUrlDeal"), [](const QString& link) { extras::PiloClassUrlDeal(link); });
    setAction(QStringLiteral("PiloClassList"), [](const QString& n) { extras::PiloClassList(n.toInt()); });
    setAction(QStringLiteral("PiloPaperUrlDeal"), [](const QString& link) { extras::PiloPaperUrlDeal(link); });
    setAction(QStringLiteral("GiftListSet"), [](const QString&) {
        // The text is handed over before the page is built. The cached page reflects BookText at
        // this moment, so the action must run again after that text changes.
        extras::setBooksText(mainState().BookText);
        mainState().Cache.gift = extras::giftPage(mainState().BookText);
    });
}

} // namespace zub
