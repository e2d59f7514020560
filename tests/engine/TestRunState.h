#pragma once

#include "common/TipBox.h"
#include "platform/Component.h"

#include <QFont>
#include <QPointer>
#include <QString>
#include <QVector>

// The test library: one test run per created object of its public class, driven by the main
// client through late-bound members, with the introduction page, the test windows and the run
// discipline they share.
namespace qemtest {

class TestWindow;
class FrmFace;

// The library's name as the owner of its windows.
inline constexpr const char* kOwner = "QEM2010";

// The library's states as the client reads them from AG.
namespace state {
inline const QString Doing = QStringLiteral("DOING.");
inline const QString End = QStringLiteral("END.");
inline const QString Error = QStringLiteral("ERROR.");
inline const QString Abort = QStringLiteral("ABORT.");
} // namespace state

// The one record of run data that the class, the introduction page, the engine procedures and
// every test window read and write. Arrays over the items are 1-based: element 0 is unused.
struct TestRunState {
    // Settings written through the class (member in brackets).
    QString ProxyHost;          // AL
    QString ProxyPort;          // BL
    QString WebBase;            // CL: scheme and host, no trailing slash
    QString ErrorPath;          // DL
    QString TestName;           // EL
    QString TitleText;          // FL
    qint32 TestIndex = 0;       // GL
    QString ResponseCodes;      // HL: two digits per item
    qint32 ItemCount = 0;       // IL
    QString ItemListText;       // jl
    QString Instructions;       // KL
    qint32 TimeoutLimit = 0;    // LL
    QString CaptionSuffix;      // ML
    QString ItemFont;           // NL
    QString FooterText;         // OL
    QString LicenseeName;       // OL
    bool HasLicensee = false;   // OL
    QString TokenText;          // PL
    QString UserId;             // QL
    bool IsAgent = false;       // QL
    QString OptionLetters;      // QL
    QString OIText;             // QL
    QString GIText;             // QL
    QString LoginName;          // RL

    // Results read through the class.
    QString StateText;          // AG
    qint32 CurrentItem = 0;     // BG
    QString AnswerString;       // CG
    QString TimeString;         // DG

    // Run data.
    qint32 Language = 1;        // 1 texts as written (GB), 2 Big5
    double PixelScale = 1.0;    // screen twips per pixel / 15
    QPointer<TestWindow> CurrentTestForm;
    QString CurrentTestFormName; // the window TestFormTable chose
    QString InstructionPage;
    QString StatementPage;
    QString TimeLeftLabel;
    QString DownloadBase;
    QVector<QString> ItemTexts;
    QVector<qint32> ItemOrder;
    QVector<qint32> ItemAnswers;
    QVector<double> ItemTimes;
    qint32 SecondsPerItem = 0;
    qint32 BudgetSeconds = 0;
    double ElapsedSeconds = 0;
    qint32 ItemMs = 0;
    qint32 TickCount = 0;
    qint32 TimeoutCount = 0;
    qint16 StartCountdown = 0;
    bool Paused = false;
    qint16 PauseCount = 0;
    qint32 QuitTries = 0;
    qint32 HoverCommand = 0;
    qint32 HoverOption = -1;
    double LastKeyUpTime = 0;
    qint16 KeyOption = 0;
    bool NoBackStripes = false;
    qint16 CharsPerRow = 0;
    qint16 RowGap = 0;
    qint32 GreyLevels[10] = {};
    QVector<qint32> WordX = QVector<qint32>(501, 0);
    QVector<qint32> WordY = QVector<qint32>(501, 0);
    qint32 LastErrorNumber = 0;
    bool InetDone = false;
    QString InetAnswer;
    common::TipInfo Tip;
    platform::ObjectRef Downloader; // the download library's object of the running job
    QString JobWord;
    QString JobFile;
    QString JobUrl;
    qint32 DownloadErrors = 0;

    // The language font built by SetAllFonts; windows and painters use it.
    QFont LanguageFont;
    // The introduction window, loaded for the whole run.
    QPointer<FrmFace> Face;
};

// The record of the loaded library.
TestRunState& runState();
// Puts the record back to its first state with StateText "DOING." (a new object of the class).
void resetRunState();

// The library's own version "a.b.c.d" and its revision number (the third part), which error
// reports and request headers carry.
QString libraryVersion();
qint32 libraryRevision();

} // namespace qemtest
