// The assistant's printer check over this system's PDF printer.
#include "assistant/frame/CAT_MDL_Printer.h"
#include "common/cRegerister.h"
#include "platform/Printers.h"
#include "platform/Timer.h"
#include "platform/WebPane.h"
#include "support/ScopedClock.h"
#include "platform/Settings.h"
#include "support/ScriptedBoxes.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// PrinterCHK runs against the live PDF printer first; after that, edited PrinterInfo records go
// straight to printerUsable, so each refusal comes from a field chosen here. Every expected
// refusal has its message box answer queued beforehand.
TEST(AssistantPrinter, ThePdfPrinterPassesARecordWithALocationOrPdfDoesNot)
{
    QFile::remove(platform::settingsFile());
    QTemporaryDir folder;
    platform::setSetting(QStringLiteral("Print/Folder"), folder.path());
    ScriptedBoxes boxes;
    // The PDF printer, whose port is its folder: usable.
    EXPECT_TRUE(pilo::PrinterCHK());
    EXPECT_EQ(common::printerInfo().PortName, platform::printers::printFolder());

    // This is a copy, so changing Location here leaves the record that printerInfo() returns later
    // untouched.
    common::PrinterInfo shared = common::printerInfo();
    shared.Location = QStringLiteral("3rd floor");
    boxes.answer(platform::mb::Ok, QStringLiteral("当前默认打印机：QEM PDF\r\n当前默认打印设备无法完成打印任务！\r\n\r\n请确认本系统内已经正确安装"));
    EXPECT_FALSE(pilo::printerUsable(shared, 1));
    common::PrinterInfo pdf = common::printerInfo();
    pdf.Location = QStringLiteral("pdf");
    boxes.answer(platform::mb::Ok, QStringLiteral("建议到控制面板重新设置打印机！"));
    EXPECT_FALSE(pilo::printerUsable(pdf, 2));
    // The initialisers are positional, so reordering the fields of PrinterInfo would shift them.
    // This record passes with driver "PCL"; below, only DriverName changes, and the PDF driver
    // name alone gets it refused.
    common::PrinterInfo usb{QString(), QStringLiteral("Office"), QString(), QStringLiteral("USB001"), QStringLiteral("PCL"), {}, {}};
    EXPECT_TRUE(pilo::printerUsable(usb, 2));
    usb.DriverName = QStringLiteral("Adobe PDF Converter");
    boxes.answer(platform::mb::Ok, QStringLiteral("当前默认打印机：Office"));
    EXPECT_FALSE(pilo::printerUsable(usb, 2));

    // No printer at all: the first message.
    platform::setSetting(QStringLiteral("Print/PdfPrinter"), false);
    boxes.answer(platform::mb::Ok, QStringLiteral("当前系统尚未安装任何打印机！"));
    EXPECT_FALSE(pilo::PrinterCHK());
    QFile::remove(platform::settingsFile());
}

} // namespace

namespace {

// The second print is attempted from a timer that fires inside the first PrintMe call. Stored page
// settings are read before, during and after, which shows that they are replaced for the print and
// then put back.
TEST(AssistantPrinter, PrintMeWritesAPdfRefusesASecondPrintAndRestoresTheSettings)
{
    QFile::remove(platform::settingsFile());
    QTemporaryDir folder;
    platform::setSetting(QStringLiteral("Print/Folder"), folder.path());
    ScopedManualClock clock;
    // This comes before the two writes below, so nothing it stores can overwrite the header and
    // background chosen there.
    common::ensureBrowserPageSetup();
    common::cRegerister reg;
    ASSERT_TRUE(reg.SetStringValue(QLatin1String(common::kPageSetupKey), "header", "member's header"));
    ASSERT_TRUE(reg.SetStringValue(QLatin1String(common::kBrowserMainKey), "Print_Background", "no"));

    platform::WebPane pane;
    pane.resize(400, 300);
    pane.show();
    ASSERT_TRUE(pane.writeDocument(QStringLiteral("<html><body><h1>打印</h1></body></html>")));
    // Starting at true means the later check fails if the timer never fires.
    bool second = true;
    QString headerDuring;
    platform::Timer timer;
    QObject::connect(&timer, &platform::Timer::timeout, [&] {
        // Stopping first keeps the handler from running again while the nested PrintMe is active.
        // The header is read before that nested call, so it shows what the outer print has set.
        timer.stop();
        reg.GetStringValue(QLatin1String(common::kPageSetupKey), "header", headerDuring);
        second = pilo::PrintMe(&pane, nullptr);
    });
    timer.start(5000);
    // PrintMe has to process events before it returns, otherwise the handler could not run in the
    // middle of the print.
    EXPECT_TRUE(pilo::PrintMe(&pane, nullptr));
    EXPECT_FALSE(second);
    EXPECT_EQ(headerDuring, "");
    EXPECT_TRUE(QFile::exists(pilo::lastPrintFile()));
    EXPECT_TRUE(pilo::lastPrintFile().startsWith(folder.path()));
    QString header, background, left;
    reg.GetStringValue(QLatin1String(common::kPageSetupKey), "header", header);
    reg.GetStringValue(QLatin1String(common::kBrowserMainKey), "Print_Background", background);
    reg.GetStringValue(QLatin1String(common::kPageSetupKey), "margin_left", left);
    EXPECT_EQ(header, "member's header");
    EXPECT_EQ(background, "no");
    // The test never writes margin_left itself, so this value comes from the code it calls.
    EXPECT_EQ(left, "0.750000");
    QFile::remove(platform::settingsFile());
}

} // namespace
