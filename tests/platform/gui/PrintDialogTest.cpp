// The print dialogs: the default printer without a window, print setup answered by the robot
// (printer, paper, orientation; OK and Cancel), a DEVNAMES block built by hand as the starting
// printer, and the errors of bad calls.

#include <cstring>

#include "platform/gui/Dialogs.h"
#include "platform/gui/PrintDialog.h"
#include "platform/gui/Robot.h"
#include "tests/platform/PrinterTestSupport.h"

using namespace platform;

namespace {

// Each test fills a PRINTDLGA, calls PrintDlgA and checks the result or the error code. The
// printer's names and settings come back in two global memory blocks, which namesOf and modeOf
// copy into plain values for comparison. The fixture defines a second printer, Office Laser, so
// that a choice can differ from the default Shop PDF. Setup dialogs are modal, so the robot is
// prepared before the call. Blocks left in hDevNames and hDevMode belong to the test, which frees
// them with GlobalFree.
struct Names {
    std::string driver, device, port;
    WORD flags = 0;
};

Names namesOf(HGLOBAL block)
{
    auto* bytes = static_cast<const char*>(GlobalLock(block));
    DEVNAMES header;
    std::memcpy(&header, bytes, sizeof header);
    // The offsets count from the start of the block, each leading to a zero-terminated string. The
    // strings are copied before the unlock, as the pointer holds only while the block is locked.
    Names n{bytes + header.wDriverOffset, bytes + header.wDeviceOffset,
            bytes + header.wOutputOffset, header.wDefault};
    GlobalUnlock(block);
    return n;
}

DEVMODEA modeOf(HGLOBAL block)
{
    DEVMODEA mode{};
    // Copies the public part only; a block must be at least this large, and driver data behind it
    // is left out.
    std::memcpy(&mode, GlobalLock(block), sizeof mode);
    GlobalUnlock(block);
    return mode;
}

class PrintDialogTest : public kez::test::PrinterTest {
protected:
    void SetUp() override
    {
        PrinterTest::SetUp();
        PrinterInfo office;
        office.name = "Office Laser";
        office.port = "LPT1:";
        office.spoolFolder = dir.file("office");
        office.paperSize = DMPAPER_A4;
        Printers::define(office);
    }
    void TearDown() override
    {
        // Drops a callback that a test may have left unused, so that it cannot answer a dialog of
        // the next test.
        Robot::onModal({});
        Printers::remove("Office Laser");
        PrinterTest::TearDown();
    }

    // The zeroed structure has null block handles, which leaves it to PrintDlgA to allocate both
    // blocks.
    static PRINTDLGA request(DWORD flags)
    {
        PRINTDLGA pd{};
        pd.lStructSize = sizeof pd;
        pd.Flags = flags;
        pd.nCopies = 1;
        return pd;
    }
};

TEST_F(PrintDialogTest, TheDefaultPrinterComesWithoutAWindow)
{
    PRINTDLGA pd = request(PD_RETURNDEFAULT);
    ASSERT_TRUE(PrintDlgA(&pd));
    Names names = namesOf(pd.hDevNames);
    EXPECT_EQ(names.device, "Shop PDF");
    EXPECT_EQ(names.driver, "winspool");
    EXPECT_EQ(names.port, "PDF:");
    EXPECT_EQ(names.flags, DN_DEFAULTPRN);
    EXPECT_STREQ(modeOf(pd.hDevMode).dmDeviceName, "Shop PDF");
    GlobalFree(pd.hDevNames);
    GlobalFree(pd.hDevMode);
}

TEST_F(PrintDialogTest, PrintSetupAnsweredByTheRobot)
{
    Robot::answerPrintSetup("Office Laser", DMPAPER_LETTER, true, true);
    PRINTDLGA pd = request(PD_PRINTSETUP | PD_RETURNDC);
    ASSERT_TRUE(PrintDlgA(&pd));
    Names names = namesOf(pd.hDevNames);
    EXPECT_EQ(names.device, "Office Laser");
    EXPECT_EQ(names.port, "LPT1:");
    EXPECT_EQ(names.flags, 0);
    DEVMODEA mode = modeOf(pd.hDevMode);
    EXPECT_EQ(mode.dmOrientation, DMORIENT_LANDSCAPE);
    EXPECT_EQ(mode.dmPaperSize, DMPAPER_LETTER);
    ASSERT_TRUE(pd.hDC);
    // Letter is 11 inches long, and landscape makes that the width: 11 * 300 = 3300. Portrait
    // would give 2550.
    EXPECT_EQ(GetDeviceCaps(pd.hDC, PHYSICALWIDTH), 3300);  // letter, landscape, 300 dpi
    DeleteDC(pd.hDC);

    // Cancel leaves the blocks as they were and reports no error.
    Robot::answerPrintSetup("Shop PDF", 0, false, false);
    // The handle is kept to show that Cancel neither replaces nor clears the caller's block.
    HGLOBAL names0 = pd.hDevNames;
    pd.Flags = PD_PRINTSETUP;
    EXPECT_FALSE(PrintDlgA(&pd));
    EXPECT_EQ(CommDlgExtendedError(), 0u);
    EXPECT_EQ(pd.hDevNames, names0);
    EXPECT_EQ(namesOf(pd.hDevNames).device, "Office Laser");
    GlobalFree(pd.hDevNames);
    GlobalFree(pd.hDevMode);
}

TEST_F(PrintDialogTest, SetupStartsFromTheDevNamesTheCallerBuilt)
{
    // As a program builds the block by hand: the device name first, at offset 8.
    std::string device = "Office Laser", driver = "winspool", port = "LPT1:";
    // The 11 is the 8-byte header plus three terminators. Here 12 + 8 + 5 + 11 = 36: the device is
    // at 8, the driver at 21 and the port at 30, ending at 36.
    size_t size = device.size() + driver.size() + port.size() + 11;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
    auto* bytes = static_cast<char*>(GlobalLock(block));
    DEVNAMES header{static_cast<WORD>(8 + device.size() + 1), 8,
                    static_cast<WORD>(8 + device.size() + 1 + driver.size() + 1), 0};
    std::memcpy(bytes, &header, sizeof header);
    std::strcpy(bytes + header.wDeviceOffset, device.c_str());
    std::strcpy(bytes + header.wDriverOffset, driver.c_str());
    std::strcpy(bytes + header.wOutputOffset, port.c_str());
    GlobalUnlock(block);

    bool officeChecked = false;
    Robot::onModal([&](HWND dialog) {
        // The printers' buttons have consecutive ids, so the search goes up until the text matches
        // or an id has no control. In the latter case the button does not count as checked and
        // officeChecked stays false.
        int office = print_setup::kPrinterFirst;
        while (GetDlgItem(dialog, office) &&
               windowText(GetDlgItem(dialog, office)) != "Office Laser")
            ++office;
        officeChecked = IsDlgButtonChecked(dialog, office) &&
                        IsDlgButtonChecked(dialog, print_setup::kA4) &&
                        IsDlgButtonChecked(dialog, print_setup::kPortrait);
        Robot::click(dialog, IDOK);
    });
    PRINTDLGA pd = request(PD_PRINTSETUP);
    pd.lStructSize = 66;  // the size 32-bit programs give
    pd.hDevNames = block;
    ASSERT_TRUE(PrintDlgA(&pd));
    EXPECT_TRUE(officeChecked);
    // Reads the handle from pd and not from block, since the dialog may have put another block in
    // its place.
    EXPECT_EQ(namesOf(pd.hDevNames).device, "Office Laser");
    EXPECT_EQ(modeOf(pd.hDevMode).dmPaperSize, DMPAPER_A4);
    GlobalFree(pd.hDevNames);
    GlobalFree(pd.hDevMode);
}

TEST_F(PrintDialogTest, BadCallsAndNoPrinters)
{
    PRINTDLGA pd = request(PD_RETURNDEFAULT);
    pd.lStructSize = 12;
    EXPECT_FALSE(PrintDlgA(&pd));
    EXPECT_EQ(CommDlgExtendedError(), CDERR_STRUCTSIZE);

    pd = request(PD_RETURNDEFAULT);
    // PD_RETURNDEFAULT demands that both handles be null, so even an unused block makes the call
    // fail. The block stays the caller's to free.
    pd.hDevNames = GlobalAlloc(GHND, 16);
    EXPECT_FALSE(PrintDlgA(&pd));
    EXPECT_EQ(CommDlgExtendedError(), PDERR_RETDEFFAILURE);
    GlobalFree(pd.hDevNames);

    // With both printers gone there is no default to return. TearDown removes Office Laser once
    // more, so removing an absent name has to be harmless.
    Printers::remove("Office Laser");
    Printers::remove("Shop PDF");
    pd = request(PD_RETURNDEFAULT);
    EXPECT_FALSE(PrintDlgA(&pd));
    EXPECT_EQ(CommDlgExtendedError(), PDERR_NODEFAULTPRN);
}

}  // namespace
