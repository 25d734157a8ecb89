#pragma once
// Kez running headless in a test's own installation over a data base the test writes (the
// sample's main data base unless told otherwise), with the features and the repair pages
// registered: a vehicle chosen and a feature opened go through the program's own commands.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "data/AtoZList.h"
#include "data/CurrentVehicle.h"
#include "data/DataFolders.h"
#include "data/KezDbFile.h"
#include "html/print/PrinterManager.h"
#include "pages/views/AtoZ.h"
#include "pages/views/RepairPages.h"
#include "platform/gdi/Print.h"
#include "platform/gui/Robot.h"
#include "platform/os/MessageBox.h"
#include "platform/resources/Modules.h"
#include "shell/app/KezApp.h"
#include "shell/features/DbFeature.h"
#include "shell/features/Feature.h"
#include "shell/features/KezSplitter.h"
#include "shell/features/PageFactory.h"
#include "shell/frame/MainFrame.h"
#include "shell/services/AppCommandSeams.h"
#include "shell/services/ShellServices.h"
#include "tests/platform/GuiTestSupport.h"
#include "tests/platform/PrinterTestSupport.h"
#include "tests/shell/KezInstallation.h"
#include "tests/support/TempDir.h"
#include "tools/sample/SampleDataBase.h"
#include "tools/sample/SampleVehicles.h"

namespace kez::test {

class KezOverDataBase : public GuiTest {
protected:
    class App : public KezApp {
    public:
        [[noreturn]] void endProcess(int exitCode) override { throw exitCode; }
        std::unique_ptr<KezDb> openDbConnection(int, Car*) override
        {
            return std::make_unique<KezDbFile>(dbPath);
        }
        std::string dbPath;
    };

    void SetUp() override
    {
        GuiTest::SetUp();
        platform::MessageBoxes::clearLog();
        platform::ResourceModules::setProgramPack(std::string(KEZ_BIN) + "/kez.res");
        prepareKezInstallation(dir_, "11/15/2026");
        dir_.write("main.adb", sample::sampleMainDataBase());
        registerFeatureServices();
        registerRepairPages();
        registerMore();
        app_ = std::make_unique<App>();
        app_->dbPath = dir_.file("main.adb");
        std::string vehicles = dataFilePath(LocalDataFolder, "brimolt.car");
        std::filesystem::create_directories(std::filesystem::path(vehicles).parent_path());
        sample::sampleVehicleFile().write(vehicles);
        app_->InitApplication();
        ASSERT_TRUE(app_->InitInstance());
    }

    void TearDown() override
    {
        AtoZFull::release();
        stopKezApp(app_);
        shellServices() = ShellServices{};
        appCommandSeams() = AppCommandSeams{};
        setAtoZReports({});
        clearRegisteredFeatures();
        for (int type : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 15, 16, 17, 18, 19, 21, 22})
            PageFactory::instance().unregisterPage(type);
        platform::MessageBoxes::clearScript();
        GuiTest::TearDown();
    }

    // What a test registers beside the repair pages before Kez starts.
    virtual void registerMore() {}

    // A printer of PDF files into the "spool" folder, the default from now on.
    void usePdfPrinter(const std::string& name)
    {
        ASSERT_TRUE(useDefaultPdfPrinter(name, dir_.file("spool")));
    }
    // The data base the program opens from now on.
    void useDataBase(const std::string& bytes) { dir_.write("main.adb", bytes); }
    // The vehicle chosen, then the feature of the command opened on it.
    void open(std::int32_t carId, UINT featureCommand)
    {
        CurrentVehicle& vehicle = *app_->currentVehicle();
        vehicle.setCar(vehicle.carDb().find(carId, true), nullptr, false);
        app_->setCurrentCar(carId, nullptr);
        command(featureCommand);
        platform::Robot::pump();
    }
    void command(UINT id) { app_->mainFrame()->SendMessage(WM_COMMAND, id); }
    // The single view and the panes of the splitters there are now (asking `paneView` for a
    // pane would make the splitters and hide the single view).
    std::vector<GuiView*> views()
    {
        std::vector<GuiView*> out{app_->panes().currentView()};
        for (PaneSplitter which : {PaneSplitter::Main, PaneSplitter::Sub})
            if (KezSplitter* splitter = app_->panes().splitter(which))
                for (int pane : {0, 1})
                    if (GuiView* view = splitter->pane(pane))
                        out.push_back(view);
        return out;
    }
    DbFeature* feature() { return dynamic_cast<DbFeature*>(app_->features().currentFeature()); }
    // What the program's printer was sent while `print` printed with it (the device's
    // transcript), the queue emptied afterwards; and how many figure pieces that holds.
    struct Printed {
        std::string transcript;
        size_t figurePieces = 0;
    };
    Printed printed(const std::function<void(PrinterManager*)>& print)
    {
        Printed out;
        app_->printer()->printer()->keepTranscript(&out.transcript);
        print(app_->printer());
        app_->printer()->printer()->keepTranscript(nullptr);
        app_->printer()->clearQueue();
        for (size_t at = out.transcript.find("[figure"); at != std::string::npos;
             at = out.transcript.find("[figure", at + 1))
            ++out.figurePieces;
        return out;
    }

    TempDir dir_;
    std::unique_ptr<App> app_;
};

}  // namespace kez::test
