#pragma once

#include "ClientSession.h"
#include "service/Store.h"
#include "support/ReviewScreen.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace platform {
class Form;
}

// A member's whole road to a test's result, for the test windows: the member logs in, the
// test's row of the catalogue is opened, its introduction paid for and its question page sent,
// the client hands the test over to the build's own test library, the library's introduction
// page starts the window the window table picks, the answering script plays the member on the
// manual clock, and after "END." the client's watch uploads the result, which the service
// stores. The item screen can be kept as a PNG for review.
class TestRoadTest : public clienttest::ClientSessionTest {
protected:
    TestRoadTest();
    void TearDown() override;

    // The library's window of the run and the moves of the member on it.
    struct Run {
        platform::Form* window = nullptr;
        QString windowName;
    };

    // Logs the sample member in and starts test testId up to its window's first tick; the
    // window (nullptr, with the failure recorded, when the road broke off before it).
    platform::Form* startTest(qint32 testId);
    // The run's window, by its name in the library.
    platform::Form* window(const QString& name) const;
    // A member of the library's class (AG, BG, CG, DG).
    QVariant library(const QString& member);
    QString libraryState() { return library(QStringLiteral("AG")).toString(); }

    // Moves the manual clock on, firing the window's timers on the way.
    void advance(qint64 ms);
    // Clicks a control of the window by its name ("PicSel(2)").
    void click(platform::Form* window, const QString& control);
    // Types a key into the window.
    void key(platform::Form* window, int qtKey);

    // Waits until the watch has uploaded the result and the service has stored it; the stored
    // record of the member's run of the test.
    std::optional<service::ResultRow> storedResult(qint32 testId);
    // Every code text that reached the log page, decoded.
    QStringList runLogCodes();

    // A member who answers whatever the window offers, until the run has ended ("END." or
    // another end state) or `maxMs` of the clock have passed: every HTML box is confirmed, a
    // start screen's practice is skipped and its formal run started, the next button taken,
    // and otherwise, every `stepMs`, the first answer control on the screen that is enabled
    // (the answer boxes, buttons and pictures the windows name PicSel, CmdSel, ImgSel, PicAim,
    // OPT) is clicked; a window with a move of its own makes it instead (true when it did
    // something). The first screen that offers an answer is kept as "<screenName>-item", the
    // screen a step after the first answer (a window's feedback) as "<screenName>-answered" and
    // the run's end screen, as every road test's, as "test<id>-end" when the test ends. The
    // end state.
    struct Member {
        int stepMs = 700;
        qint64 maxMs = 4 * 3600 * 1000;
        std::function<bool(platform::Form*)> move;
    };
    QString answerToTheEnd(platform::Form* window, const QString& screenName, const Member& member);
    QString answerToTheEnd(platform::Form* window, const QString& screenName) { return answerToTheEnd(window, screenName, Member()); }
    // The first answer control of the window's screen that is visible and enabled.
    static QWidget* offeredAnswer(platform::Form* window);
    static QWidget* enabledControl(platform::Form* window, const QString& name);

    // Keeps the window's screen as "<name>.png" in the review folder (saveReviewScreen: a blank
    // picture or pane fails the test unless meant); the file's path.
    QString saveScreen(platform::Form* window, const QString& name, const MeantOneColour& meant = {});
    qint64 memberIndex() const;

private:
    qint32 m_testId = 0;

};
