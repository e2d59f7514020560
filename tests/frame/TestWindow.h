#pragma once

#include "platform/Form.h"

#include <QImage>
#include <QString>
#include <QVector>
#include <functional>

namespace platform {
class CommandButton;
class Label;
class PictureBox;
class Timer;
class WebPane;
} // namespace platform

namespace qemtest {

// The rule of a run's time budget: on the engine's budget timer (FrmFace's TmrLeft) or on a
// timer of the window's own, with the window's interval, decrement, allowance past the budget
// and the ways some windows count it.
struct BudgetRule {
    bool ownTimer = false;       // the window's TmrLeft instead of FrmFace's
    int intervalMs = 1000;       // 1000, 2000, 5000 or 10000 in use
    int decrementSeconds = -1;   // taken off at each tick; -1: the interval in whole seconds
    int overrunSeconds = 30;     // the run is abandoned below minus this
    bool onlyDuringItems = false; // ticks between items (gaps, tips) count nothing
    bool capByItemsLeft = false; // never more than the items left x seconds per item
    int capExtraItems = 1;       // the items the cap adds to those after the current one
    double displayFactor = 0;    // time-left percent = factor x budget / items; 0: budget's share
};

// A window's own budget timer, one second a tick, that counts only while an item runs.
inline BudgetRule ownItemBudget(int overrunSeconds, bool capByItemsLeft = false)
{
    BudgetRule rule;
    rule.ownTimer = true;
    rule.intervalMs = 1000;
    rule.decrementSeconds = 1;
    rule.onlyDuringItems = true;
    rule.overrunSeconds = overrunSeconds;
    rule.capByItemsLeft = capByItemsLeft;
    return rule;
}

// How a run ends (the answer step after the last item).
enum class RunEnd {
    Plain,        // "THE END", the strings, "END."
    PlainWithLog, // the same, with the window's run log sent to the service first
    ThetaAndLog,  // ability block, answers, "#", scrambled run log
    LogOnly,      // answers, "#", scrambled run log
};

// No limit on timed-out items (a window that never abandons a run for its time-outs).
inline constexpr int kNoTimeoutLimit = 0x7fffffff;

// The frame every test window shares: the controls the engine reaches by name, and the run
// discipline (load, start, item cycle, per-item countdown, budget, answer step, end of run,
// pause, quit, button looks, hover and key answers, the HTML item pane, the run log). A window
// derives from it, gives its parameters through the virtual hooks, draws its items in drawItem
// and answers through selectOption or SelDone; it plugs into the window table with
// QEM_TEST_WINDOW.
class TestWindow : public platform::Form {
    Q_OBJECT
public:
    explicit TestWindow(const QString& name);
    ~TestWindow() override;

    // --- Controls the engine reaches by name ---
    platform::PictureBox* PicShow() const { return m_picShow; }
    platform::PictureBox* PicPause() const { return m_picPause; }
    platform::PictureBox* PicClose() const { return m_picClose; }
    platform::PictureBox* PicTM() const { return m_picTM; }
    platform::PictureBox* PicItemNum() const { return m_picItemNum; }
    platform::Label* LblItemNumber() const { return m_lblItemNumber; }
    platform::PictureBox* PicTimeLeft() const { return m_picTimeLeft; }
    platform::PictureBox* PB() const { return m_pb; }
    platform::Label* lblTimeLeft() const { return m_lblTimeLeft; }
    platform::PictureBox* PicTimeCost() const { return m_picTimeCost; }
    platform::Label* LblTimeCost() const { return m_lblTimeCost; }
    platform::Label* lbltitle() const { return m_lbltitle; }
    platform::Timer* TmrStart() const { return m_tmrStart; }
    platform::Timer* TmrItemShow() const { return m_tmrItemShow; }
    platform::Timer* TmrItem() const { return m_tmrItem; }
    // The window's own budget timer (made for windows whose budget rule asks for it).
    platform::Timer* TmrLeft() const { return m_tmrLeft; }
    // The HTML item pane (windows that make it with addItemPane); nullptr otherwise.
    platform::WebPane* WBItem() const { return m_wbItem; }
    // The window's hidden run log: one line per entry, each followed by CR LF.
    QString txtInfo() const { return m_txtInfo; }
    void appendLog(const QString& line) { m_txtInfo += line + QStringLiteral("\r\n"); }
    // Answer buttons (made by addSelButton); nullptr for an index without one.
    platform::PictureBox* PicSel(int index) const;
    platform::Label* lblSel(int index) const;
    int selCount() const { return int(m_picSel.size()); }
    // Picture windows: the progress bar of the pack and its moving part, and the pictures.
    platform::PictureBox* PicPB() const { return m_picPB; }
    platform::PictureBox* PicSpeed() const { return m_picSpeed; }
    QVector<QImage>& Img() { return m_img; }

    // --- The start screen (windows whose run waits for the member's buttons) ---
    // Usage panel, practice item, formal start and next item; nullptr in other windows.
    platform::CommandButton* CmdPreface() const { return m_cmdPreface; }
    platform::CommandButton* CmdExample() const { return m_cmdExample; }
    platform::CommandButton* CmdStart() const { return m_cmdStart; }
    platform::CommandButton* CmdNext() const { return m_cmdNext; }
    // True from the practice button until the formal run starts: nothing is recorded.
    bool isPractice() const { return m_practice; }
    void CmdPrefaceClick();
    void CmdExampleClick();
    void CmdStartClick();
    void CmdNextClick();
    // The status text in the item-number box, with the budget bar centred across the screen
    // (or beside the item number where the window places it) and the item countdown beside it.
    void StatusLineShow(const QString& text);

    // --- The run's steps (timers and controls call them; so may tests) ---
    void TmrStartTick();
    void TmrItemShowTick();
    void TmrItemTick();
    // One tick of the budget timer of the window's rule (its own or FrmFace's).
    void budgetTick(int intervalMs);
    // Draws an item and starts its countdown and its stopwatch. An item that fails to draw is
    // reported and still counts down, so the run goes on with its time-out.
    void ItemShow(const QString& text);
    // Replaces the item pane's document by the HTML (the pane's look: nothing in it reacts).
    void WBItemShow(const QString& html);
    // The HTML last written into the item pane.
    QString itemHtml() const { return m_itemHtml; }
    // An answer button chosen by click or key: ignored (false) unless it is visible and
    // enabled and the input reached the program after the item was on the screen.
    bool selectOption(int option);
    // An item is on screen and the event being handled came after it appeared.
    bool takesInputNow() const;
    // The answer step with the code to record (an option's code or the time-out code).
    void SelDone(int answerCode);
    // True while an item is on screen and not yet answered.
    bool isItemLive() const { return m_itemLive; }
    // The picture pack of the run has arrived (inflated) in the file: the poller hands it over.
    // By default the pack is cut into Img(1..ItemCount) by the end offsets in the item texts
    // and the items begin; a failure is reported under the window's name and "_GetPic" and
    // ends the run with "ABORT.".
    virtual void GetPic(QString& fileName);
    // The index under which the item at a position is read and recorded.
    virtual int itemIndex(int position) const;

protected:
    // --- Parameters of the frame (each window gives its own) ---
    // Seconds of budget per item (Form_Load sets SecondsPerItem from it).
    virtual int secondsPerItem() const = 0;
    // The window's own layout in Form_Load, after the common set-up (answer controls, the
    // character grid's CharsPerRow and RowGap, ...).
    virtual void loadWindow() {}
    // A plain background: the stripes are not painted behind the controls.
    virtual bool plainBackground() const { return false; }
    // The name part of Form_Load's error report ("_Form_Load"; some windows send "_From_Load").
    virtual QString loadReportSuffix() const { return QStringLiteral("_Form_Load"); }
    // Top of PicShow, centred across the screen.
    virtual double showTop() const { return 1500; }
    // Seconds of the start countdown shown as 5 to 1; 0 starts on the first tick.
    virtual int startCountdownSeconds() const { return 0; }
    // The ring and the digit of the start countdown in PicShow.
    struct CountdownLook {
        QPointF centre{4000, 2000};
        double radius = 1000;
        int lineWidth = 40;
        QPointF digit{3470, 1470};
        QColor digitColor{220, 220, 220};
        bool ring = true;
    };
    virtual CountdownLook countdownLook() const { return {}; }
    // The white band the first start tick paints over the window.
    virtual void paintStartBackground();
    // The status boxes as the first start tick leaves them (budget bar, elapsed time and the
    // item-number box with its first text); by default hidden, with "Item: Ready.".
    virtual void placeStartStatus();
    // During the items: the gap from the item number to the budget bar, and from the budget
    // bar to the countdown.
    virtual QPointF statusRowGaps() const { return QPointF(360, 360); }
    // The first start tick builds what the run needs before its budget is set; false (after
    // reporting) stops the start: the run cannot go on.
    virtual bool prepareRun() { return true; }
    // How many times a failing start step is tried before the run ends "ERROR."; 0: no limit.
    virtual int maxStartTries() const { return 0; }
    // False for a test index the window does not run: it unloads itself instead of loading.
    virtual bool runsTest(qint32 testIndex) const
    {
        Q_UNUSED(testIndex)
        return true;
    }
    virtual int firstGapMs() const { return 1000; }
    // The whole-run budget: FrmFace's TmrLeft with this interval (1000, 2000, 5000, 10000).
    virtual int budgetTimerMs() const { return 1000; }
    // The budget's whole rule; by default FrmFace's timer at budgetTimerMs.
    virtual BudgetRule budgetRule() const;
    // The budget at the start: item count x seconds per item.
    virtual qint32 initialBudget() const;
    // Items in the engine's random order (recorded under the item's own number), or stored order.
    virtual bool itemsInEngineOrder() const { return true; }
    // Draws the item and its options; the countdown starts after it unless it returns false. A
    // failure raised here is reported under "_ItemShow" and the countdown still runs.
    virtual bool drawItem(const QString& text) = 0;
    // The countdown's tick for this item; the item times out on the eleventh tick.
    virtual int tickIntervalMs(const QString& text) const
    {
        Q_UNUSED(text)
        return 1500;
    }
    virtual int timeoutCode() const { return 9; }
    // The countdown's tick after its ten cells have emptied: true when the window's own rules
    // handled it (the frame's time-out step then does nothing).
    virtual bool itemTimeout() { return false; }
    virtual int timeoutLimit() const;
    // A time-out on the last item still records it and ends the run normally (whatever the
    // limit); false applies the limit there too.
    virtual bool lastTimeoutEndsRun() const { return true; }
    // A time-out answers the item with the time-out code; false: it only counts towards the
    // limit and the item stays on screen until it is answered.
    virtual bool timeoutAnswers() const { return true; }
    // The countdown ends the item with a time-out; false: it only turns its ten cells off (a
    // window whose phases end by timers of their own).
    virtual bool itemTimesOut() const { return true; }
    // The code recorded for an answer option.
    virtual int answerCode(int option) const { return option; }
    // Hides the answered item's controls (default: every answer button hidden and disabled).
    virtual void clearItem();
    virtual int answerGapMs() const { return 400; }
    // The end of a run by runEnd(); windows with more to do override it.
    virtual void finishRun();
    virtual RunEnd runEnd() const { return RunEnd::Plain; }
    // The plain end draws "THE END" in PicShow (false: the item area is left as it is).
    virtual bool showsTheEnd() const { return true; }
    // The ability block's numbers (ThetaAndLog); false writes zeros.
    virtual bool abilityEstimate(double& theta, double& information, double& standardError)
    {
        Q_UNUSED(theta) Q_UNUSED(information) Q_UNUSED(standardError)
        return false;
    }
    // The run log's text (the log lines without their line ends).
    virtual QString logText() const;
    // The code text of the window's run-log upload (PlainWithLog); empty sends nothing.
    virtual QString runLogCode() const { return {}; }
    // The text in the item-number box at a logged end.
    virtual QString finishedText() const { return QStringLiteral("Finished."); }
    // The answer buttons keep room for a key-letter picture (their caption further right).
    virtual bool selKeyRoom() const { return true; }
    // Keys answer the item (letters A to G name the answer buttons).
    virtual bool takesKeyAnswers() const { return true; }
    // TmrItemShow found the run over (most windows: nothing).
    virtual void onRunPastEnd() {}
    // Picture windows fetch their pack after the first start tick; they return true and start
    // the items themselves when the pack has been cut (startItems).
    virtual bool startsWithPicturePack() { return false; }
    // Where the item number stands during the run.
    virtual QPointF itemNumberPlace() const;
    // TmrItemShow is about to show the item at CurrentItem (before the run-over check).
    virtual void beforeItemShow() {}
    // The steps of the run: items, or the screens of a window that merges items into screens.
    virtual int stepCount() const;
    // The text shown at a step (by default the item text under itemIndex).
    virtual QString stepText(int position) const;
    // The item-number box's text during the run.
    virtual QString itemNumberText(int position) const;
    // Writes the answer of the step on screen (by default to the item under itemIndex).
    virtual void recordAnswer(int answerCode, qint32 ms);
    // A click on answer button i (by default the answer with that option).
    virtual void selClicked(int index) { selectOption(index); }
    // A key answer holds the next key off for 1.5 s.
    virtual bool holdsKeysAfterAnswer() const { return true; }
    // The item on show is a practice item of the window's own run (shown before the formal
    // items, without the start screen): its answer goes to practiceAnswered and is never
    // recorded, it never times out, and the budget does not count meanwhile.
    virtual bool isPracticeStep() const { return false; }
    virtual void practiceAnswered(int answerCode) { Q_UNUSED(answerCode) }
    // The eleventh countdown tick, after the countdown stopped: true when the window handled
    // it (a phase of the item that goes on), false for the usual time-out with timeoutCode.
    virtual bool handleTimeout() { return false; }
    // The name part under which an item that fails to draw is reported.
    virtual QString itemShowReportSuffix() const { return QStringLiteral("_ItemShow"); }

    // --- The start screen ---
    // The run starts from the member's buttons (usage, practice, start, next) instead of by
    // itself; the budget then runs on the window's own timer and only while an item runs.
    virtual bool hasStartScreen() const { return false; }
    // After an answer the next item waits for the next button (made also in a window without
    // the start screen); false goes on after the answer gap. A window with the start screen or
    // the next button shows its feedback after every answer.
    virtual bool waitsForNextButton() const { return hasStartScreen(); }
    // The usage list shown under the usage panel's heading.
    virtual QString usageHtml() const { return {}; }
    // The text the practice item is shown with.
    virtual QString practiceItem() const { return {}; }
    // The formal start asks for confirmation first (the start stays put when it is cancelled).
    virtual bool confirmsStart() const { return true; }
    // The next formal item follows by itself after answerGapMs (the next button stays off).
    virtual bool advancesByItself() const { return false; }
    // The gap before the first formal item.
    virtual int startGapMs() const { return 500; }
    // Places PicShow, the four buttons and the white band of the start screen.
    virtual void layoutStartScreen();
    // Where a start-screen window's status row begins (the item-number box's top left); a
    // negative x centres the budget bar across the screen instead.
    virtual QPointF statusItemNumberPlace() const { return QPointF(-1, 0); }
    // The status row's texts on the start screen: waiting for the buttons, and at a formal
    // item ("- 3/20 -" by default).
    virtual QString statusReadyText() const { return QStringLiteral("Ready to Start."); }
    virtual QString statusItemText(int position) const;
    // The practice button's caption at load, and after the usage panel.
    virtual QString practiceCaption() const { return QStringLiteral("练习题(&M)"); }
    virtual QString practiceCaptionAfterUsage() const { return QStringLiteral("我要练习(&M)"); }
    // Where the status row's budget bar is centred across (by default the screen's middle).
    virtual double statusCentreX() const;
    // The window closes when the quit check (UnloadTip) fails, after reporting it; by default
    // the close is cancelled then.
    virtual bool closesWhenQuitCheckFails() const { return false; }
    // The close and pause pictures stay usable after the run has ended.
    virtual bool keepsCloseAfterEnd() const { return false; }
    // How far below PicShow the start screen's buttons stand and its white band reaches.
    virtual double startButtonsBelow() const { return 900; }
    virtual double startBandBelow() const { return 620; }
    // The feedback after an answer (practice and formal), before the buttons come back.
    virtual void showFeedback(int answerCode, qint64 ms)
    {
        Q_UNUSED(answerCode) Q_UNUSED(ms)
    }
    // The practice begins or the formal run begins (a window resets its own state here).
    virtual void onPracticeStart() {}
    virtual void onRunStart() {}

    // Steps C.11 to C.14: item font, buttons enabled, first gap, budget timer.
    void startItems();
    // The plain end: quit counter 99, item number blanked, buttons off, "THE END" (unless
    // showsTheEnd is false), the strings, "END.".
    void plainEnd();
    // The end with a run log: timers off, "Finished.", the log scrambled behind the answers
    // (with the ability block in front for ThetaAndLog), "END." last.
    void loggedEnd(bool withAbility);
    // Stops whichever budget timer the window's rule runs.
    void stopBudget();
    // Starts the item's countdown anew (a later phase of an item drawn without one).
    void startCountdown(int tickMs);
    // The item runs from now on (a window whose drawItem starts no countdown): its answers are
    // taken and its budget counts.
    void markItemLive();
    // Makes the HTML item pane in PicShow, hidden, at about:blank.
    void addItemPane();
    // The window full screen and the item area at `area`, hidden, in the window's colour, with
    // the item pane in it: its edges and scroll bars outside the area (30 twips to the left and
    // top, 360 wider and `extraHeight` higher).
    void placeItemPane(const QRectF& area, double extraHeight);
    // The run-log upload of the window: the code text to the service's log page; a failure is
    // reported as "_SaveLog" and the run goes on.
    void SaveLog(const QString& code);
    // The end of a run that sends its run log (runLogCode) first: the budget stopped while the
    // upload waits for the service; false when the window was closed meanwhile.
    bool sendRunLog();
    // An instruction tip before a part of the run: modal, 300 s, the budget stopped meanwhile.
    void instructionTip(const QString& html);
    // Makes answer button i (PicSel(i) with lblSel(i)) in PicShow (or in the container given),
    // with hover, press, click and key handling; its home position is remembered.
    void addSelButton(int index, const QString& caption, double left, double top, double width, double height,
                      QWidget* container = nullptr);
    QPointF selHome(int index) const;
    // Shows and enables every answer button in its normal look.
    void showSelButtons();
    // The bar and the pictures of a picture window.
    void addPicturePackBar();
    // The start of a picture window: "Get Ready ..." on PicShow, the bar shown, and the pack
    // of the test index fetched (GetPicFile); the items begin when GetPic has cut it.
    void fetchPicturePack();
    // The same with the picture windows' own waiting look in `box`: "Get Ready ..." in large
    // light grey Arial at (1470, 1470).
    void fetchPicturePackInto(platform::PictureBox* box);
    // A window that holds from `least` to `most` items: any other count is reported under
    // "_TmrStart" and the run ends "ERROR." (false).
    bool checkItemCount(int least, int most);

    void onLoad() override;
    void onQueryUnload(bool& cancel, platform::UnloadMode mode) override;
    void onUnload() override;
    void onKeyDown(int& keyCode, int shift) override;
    void onKeyUp(int& keyCode, int shift) override;

private:
    void makeStartButtons();
    void startScreenTick();
    void backToStartScreen();
    void pauseClicked();
    void runBudgetTimer();
    void drawCountdown(int shown);
    void selMove(int index);
    void paintButton(platform::PictureBox* box, const QImage& picture);

    platform::PictureBox* m_picShow = nullptr;
    platform::PictureBox* m_picPause = nullptr;
    platform::PictureBox* m_picClose = nullptr;
    platform::PictureBox* m_picTM = nullptr;
    platform::PictureBox* m_picItemNum = nullptr;
    platform::Label* m_lblItemNumber = nullptr;
    platform::PictureBox* m_picTimeLeft = nullptr;
    platform::PictureBox* m_pb = nullptr;
    platform::Label* m_lblTimeLeft = nullptr;
    platform::PictureBox* m_picTimeCost = nullptr;
    platform::Label* m_lblTimeCost = nullptr;
    platform::Label* m_lbltitle = nullptr;
    platform::Timer* m_tmrStart = nullptr;
    platform::Timer* m_tmrItemShow = nullptr;
    platform::Timer* m_tmrItem = nullptr;
    platform::Timer* m_tmrLeft = nullptr;
    platform::WebPane* m_wbItem = nullptr;
    QString m_itemHtml;
    QString m_txtInfo;
    platform::PictureBox* m_picPB = nullptr;
    platform::PictureBox* m_picSpeed = nullptr;
    QVector<platform::PictureBox*> m_picSel;
    QVector<platform::Label*> m_lblSel;
    QVector<QPointF> m_selHome;
    QVector<QImage> m_img;
    bool m_itemLive = false;
    qint64 m_itemStartMs = 0;
    platform::CommandButton* m_cmdPreface = nullptr;
    platform::CommandButton* m_cmdExample = nullptr;
    platform::CommandButton* m_cmdStart = nullptr;
    platform::CommandButton* m_cmdNext = nullptr;
    bool m_practice = false;
    int m_startFailures = 0;
};

// Makes a window of the table by its name.
using TestWindowFactory = std::function<TestWindow*()>;
// Adds a window to the table of windows this library carries; false (and the first one kept)
// for a name already taken.
bool registerTestWindow(const QString& name, TestWindowFactory factory);
bool isTestWindowRegistered(const QString& name);
// A new window of that name, or nullptr when the library carries none.
TestWindow* createTestWindow(const QString& name);
// A window that stands for a test index before the window table (a library built for tests
// runs its probe windows this way); false for an index already taken.
bool registerTestWindowRow(qint32 testIndex, const QString& name);
// The window of a test index: a registered row, else the window table's choice.
QString testWindowName(qint32 testIndex);

// The code text of a run-log upload: with the header, the login, "(", the user index, ") ",
// the test index, " ", the item count and " " before the item fields (each ending in "a").
QString runLogCodeText(bool withHeader, const QStringList& itemFields);

// Draws until the draw gives a stimulus not yet in `used` (kept as "#" & stimulus & "#"), adds
// it and returns it; after maxTries draws the last one is taken as it is.
QString drawUnused(const std::function<QString()>& draw, QString& used, int maxTries = 1000);

} // namespace qemtest

// Registers a window class under its window name, in the source file that defines it:
//   QEM_TEST_WINDOW(FrmTest021, qemtest::FrmTest021)
// The file must be linked into the library as an object (not from a static archive, which
// would drop the registration).
#define QEM_TEST_WINDOW(Name, Type)                                                                      \
    namespace {                                                                                          \
    const bool qemTestWindowRegistered_##Name =                                                          \
        ::qemtest::registerTestWindow(QStringLiteral(#Name), [] { return static_cast<::qemtest::TestWindow*>(new Type()); }); \
    }

// The same for a probe window of a test build that stands for a test index.
#define QEM_TEST_WINDOW_ROW(Name, Type, Index)                                                           \
    QEM_TEST_WINDOW(Name, Type)                                                                          \
    namespace {                                                                                          \
    const bool qemTestWindowRow_##Name = ::qemtest::registerTestWindowRow(Index, QStringLiteral(#Name)); \
    }
