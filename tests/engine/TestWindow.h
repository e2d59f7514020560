#pragma once

#include "platform/Form.h"

#include <QImage>
#include <QString>
#include <QVector>
#include <functional>

namespace platform {
class Label;
class PictureBox;
class Timer;
} // namespace platform

namespace qemtest {

// The frame every test window shares: the controls the engine reaches by name, and the run
// discipline (load, start, item cycle, per-item countdown, answer step, end of run, pause,
// quit, button looks, hover and key answers). A window derives from it, gives its parameters
// through the virtual hooks, draws its items in drawItem and answers through selectOption or
// SelDone; it plugs into the window table with QEM_TEST_WINDOW.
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
    // Answer buttons (made by addSelButton); nullptr for an index without one.
    platform::PictureBox* PicSel(int index) const;
    platform::Label* lblSel(int index) const;
    int selCount() const { return int(m_picSel.size()); }
    // Picture windows: the progress bar of the pack and its moving part, and the pictures.
    platform::PictureBox* PicPB() const { return m_picPB; }
    platform::PictureBox* PicSpeed() const { return m_picSpeed; }
    QVector<QImage>& Img() { return m_img; }

    // --- The run's steps (timers and controls call them; so may tests) ---
    void TmrStartTick();
    void TmrItemShowTick();
    void TmrItemTick();
    // Draws an item and starts its countdown and its stopwatch.
    void ItemShow(const QString& text);
    // An answer button chosen by click or key: ignored unless it is visible and enabled.
    void selectOption(int option);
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
    virtual int firstGapMs() const { return 1000; }
    // The whole-run budget: FrmFace's TmrLeft with this interval (1000, 2000, 5000, 10000).
    virtual int budgetTimerMs() const { return 1000; }
    // Items in the engine's random order (recorded under the item's own number), or stored order.
    virtual bool itemsInEngineOrder() const { return true; }
    // Draws the item and its options; the countdown starts after it.
    virtual void drawItem(const QString& text) = 0;
    // The countdown's tick for this item; the item times out on the eleventh tick.
    virtual int tickIntervalMs(const QString& text) const
    {
        Q_UNUSED(text)
        return 1500;
    }
    virtual int timeoutCode() const { return 9; }
    virtual int timeoutLimit() const;
    // The code recorded for an answer option.
    virtual int answerCode(int option) const { return option; }
    // Hides the answered item's controls (default: every answer button hidden and disabled).
    virtual void clearItem();
    virtual int answerGapMs() const { return 400; }
    // The end of a run (plain: "THE END", SaveMyData, "END."); windows with an ability block
    // or a run log override it.
    virtual void finishRun();
    // TmrItemShow found the run over (most windows: nothing).
    virtual void onRunPastEnd() {}
    // Picture windows fetch their pack after the first start tick; they return true and start
    // the items themselves when the pack has been cut (startItems).
    virtual bool startsWithPicturePack() { return false; }
    // Where the item number stands during the run.
    virtual QPointF itemNumberPlace() const;
    // TmrItemShow is about to show the item at CurrentItem (before the run-over check).
    virtual void beforeItemShow() {}

    // Steps C.11 to C.14: item font, buttons enabled, first gap, budget timer.
    void startItems();
    // Makes answer button i (PicSel(i) with lblSel(i)) in PicShow (or in the container given),
    // with hover, press, click and key handling; its home position is remembered.
    void addSelButton(int index, const QString& caption, double left, double top, double width, double height,
                      QWidget* container = nullptr);
    QPointF selHome(int index) const;
    // The bar and the pictures of a picture window.
    void addPicturePackBar();
    // The start of a picture window: "Get Ready ..." on PicShow, the bar shown, and the pack
    // of the test index fetched (GetPicFile); the items begin when GetPic has cut it.
    void fetchPicturePack();

    void onLoad() override;
    void onQueryUnload(bool& cancel, platform::UnloadMode mode) override;
    void onUnload() override;
    void onKeyDown(int& keyCode, int shift) override;
    void onKeyUp(int& keyCode, int shift) override;

private:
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
    platform::PictureBox* m_picPB = nullptr;
    platform::PictureBox* m_picSpeed = nullptr;
    QVector<platform::PictureBox*> m_picSel;
    QVector<platform::Label*> m_lblSel;
    QVector<QPointF> m_selHome;
    QVector<QImage> m_img;
    bool m_itemLive = false;
};

// Makes a window of the table by its name.
using TestWindowFactory = std::function<TestWindow*()>;
// Adds a window to the table of windows this library carries; false (and the first one kept)
// for a name already taken.
bool registerTestWindow(const QString& name, TestWindowFactory factory);
bool isTestWindowRegistered(const QString& name);
// A new window of that name, or nullptr when the library carries none.
TestWindow* createTestWindow(const QString& name);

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
