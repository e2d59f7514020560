#pragma once

#include "tests/frame/TestWindow.h"

#include <QStringList>
#include <QVector>

namespace platform {
class CommandButton;
}

namespace qemtest {

// --- The window's rules, callable without it ---

// The flags of a finished set: keys[r - 1] is the key of the photo in slot r (1 to 10); a
// photo's flag is 1 when the number of slots holding a smaller key differs from 10 - r by 2 or
// less (the largest key belongs in slot 1, the smallest in slot 10).
QVector<int> rankingFlags(const QVector<qint64>& keys);
// The rank code of a photo: ten times the set, ".", the slot as two digits ("30.07").
QString rankCode(int set, int slot);

// The photo ranking window (tests 175 and 182): six sets of ten photos, shown turned over as
// the pack stores them turned over; the member selects a photo and gives it a rank 1 to 10,
// may take a rank back, and finishes the set when all ten are ranked. Each photo records its
// flag (its rank within 2 of the rank its key gives) and a tenth of the set's time; the rank
// codes and times go to the service's log page at the end, and once when the window is closed
// during sets 2 to 5.
class FrmTest175 : public TestWindow {
    Q_OBJECT
public:
    FrmTest175();

    static constexpr int kPhotos = 60;
    static constexpr int kPerSet = 10;

    platform::PictureBox* thumbnail(int i) const { return i >= 1 && i <= kPerSet ? m_thumbs[i] : nullptr; }
    platform::PictureBox* slot(int r) const { return r >= 1 && r <= kPerSet ? m_slots[r] : nullptr; }
    platform::CommandButton* rankButton(int r) const { return r >= 1 && r <= kPerSet ? m_cmdSel[r] : nullptr; }
    platform::PictureBox* PicTarget() const { return m_picTarget; }
    platform::CommandButton* CmdNext() const { return m_cmdNextSet; }
    bool finishShown() const;
    int selectedPhoto() const { return m_selPhoto; }
    // The item number of the photo on thumbnail i of the set on screen.
    int thumbnailItem(int i) const { return i >= 1 && i <= kPerSet ? m_thumbItem[i] : 0; }
    QString rankCodeOf(int item) const { return m_rankCode.value(item); }
    qint64 keyValue(int item) const { return m_keyValue.value(item); }

    // Select, rank, take back and finish (the clicks call these).
    void PicSelClick(int i);
    void CmdSelClick(int r);
    void PicImgDblClick(int r);
    void CmdNextClick();

    void GetPic(QString& fileName) override;

protected:
    int secondsPerItem() const override { return 60; }
    void loadWindow() override;
    bool plainBackground() const override { return true; }
    double showTop() const override { return 2100; }
    bool prepareRun() override;
    bool startsWithPicturePack() override;
    int firstGapMs() const override { return 400; }
    int budgetTimerMs() const override { return 5000; }
    QPointF itemNumberPlace() const override;
    QString itemNumberText(int position) const override;
    bool drawItem(const QString& text) override;
    QString runLogCode() const override;
    bool takesKeyAnswers() const override { return false; }
    void onQueryUnload(bool& cancel, platform::UnloadMode mode) override;

private:
    bool IniKey();
    void IniPic();
    void ShowPicTips();
    void paintPhoto(int item, platform::PictureBox* box);
    void setRankButtons(bool enabled);
    void endRun();

    platform::PictureBox* m_picPBBG = nullptr;
    platform::PictureBox* m_picTarget = nullptr;
    platform::PictureBox* m_picNext = nullptr;
    platform::CommandButton* m_cmdNextSet = nullptr;
    platform::Label* m_lblAsk0 = nullptr;
    QVector<platform::PictureBox*> m_thumbs;      // 1..10
    QVector<platform::PictureBox*> m_slots;       // 1..10
    QVector<platform::CommandButton*> m_cmdSel;   // 1..10 (rank r)
    QVector<int> m_thumbItem;  // 1..10: the item of each thumbnail
    QVector<int> m_slotThumb;  // 1..10: the thumbnail placed in each slot
    QVector<int> m_cmdItem;    // 1..10: the item each rank button ranked
    int m_targetThumb = 0;
    int m_selPhoto = 0;
    QVector<qint64> m_keyValue; // 1..item count
    QStringList m_rankCode;     // 1..item count
};

} // namespace qemtest
