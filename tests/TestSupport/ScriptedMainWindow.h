#pragma once

#include "App/AppModel.h"
#include "Services/UpdaterModel.h"
#include "Support/UserDefaults.h"
#include "TestSupport/FixedAccessibility.h"
#include "TestSupport/ScriptedHelperClient.h"
#include "Views/MainWindow.h"

#include <QTemporaryDir>
#include <QtTest>
#include <memory>

namespace mivo::test {

// The main window as main() builds it, over a scripted helper client and user
// defaults of its own in which the user has been through the wizard. Not
// shown until showActive().
struct ScriptedMainWindow {
    QTemporaryDir folder;
    QSettingsUserDefaults defaults { folder.filePath(QStringLiteral("defaults.ini")) };
    FixedAccessibility accessibility;
    ScriptedHelperClient* client = nullptr;
    std::unique_ptr<AppModel> model;
    std::unique_ptr<UpdaterModel> updater;
    std::unique_ptr<MainWindow> window;

    ScriptedMainWindow()
    {
        auto owned = std::make_unique<ScriptedHelperClient>();
        client = owned.get();
        // The model reads the window's defaults, not the user's own.
        AppModel::Options options;
        options.defaults = &defaults;
        model = std::make_unique<AppModel>(std::move(owned), options);
        model->defaults().setDidOnboard(true);
        updater = std::make_unique<UpdaterModel>(&model->sync());
        window = std::make_unique<MainWindow>(
            *model, *updater, MainWindow::Environment { &accessibility, &defaults, [](AppModel&) {} });
    }

    // Shows the window and waits until it is active.
    void showActive()
    {
        window->show();
        window->activateWindow();
        if (!QTest::qWaitForWindowActive(window.get()))
            qFatal("the window did not become active");
    }
};

} // namespace mivo::test
