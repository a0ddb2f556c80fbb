#include "App/AppModel.h"
#include "App/Translations.h"
#include "Base/Log.h"
#include "Base/WorkerThread.h"
#include "BuildConfig.h"
#include "Services/AutomationPermissionMonitor.h"
#include "Services/CLIInstaller.h"
#include "Services/SingleInstance.h"
#include "Services/UpdaterModel.h"
#include "Styling/AppStyle.h"
#include "Views/MainWindow.h"
#include "Views/ViewAccessibility.h"

#include <QApplication>
#include <QIcon>
#include <cstdio>

using namespace mivo;

// One running mivo per desktop session: a later launch hands over to the
// running one, which brings its main window forward, and ends at once; when
// the running one does not answer, the later one says so and ends.
// One application model and one updater for the life of the process, and the
// main window over them; the model gets the platform's command-line installer
// and automation consent. The window starts the model the first time it shows;
// closing the last window quits. On the way out, a command-line tool
// installation still waiting for the administrator's answer is given up and
// writes nothing; with the window gone, the helper gets its end of input and a
// few seconds to end by itself before it is terminated.
int main(int argc, char** argv)
{
    mivo::shareAllocatorHeap();
    installLogEscaping();
    QApplication app(argc, argv);
    // The X11 class of every window is the application's name when the first
    // window is made: until the main window exists, the name is the
    // application id, which the desktop entry names; then it is "mivo", the
    // name users and screen readers see.
    QApplication::setApplicationName(QString::fromUtf8(build::kAppId));
    // The desktop entry's name: the Wayland app id and the X11 desktop file
    // the windows report, so the desktop shows them under mivo's name and icon.
    QGuiApplication::setDesktopFileName(QString::fromUtf8(build::kAppId));
    QApplication::setWindowIcon(QIcon::fromTheme(
        QString::fromUtf8(build::kAppId), QIcon(QStringLiteral(":/mivo/icon/app-icon.svg"))));
    Translations::install();

    SingleInstance instance(SingleInstance::Context::system());
    switch (instance.claim()) {
    case SingleInstance::Claim::first:
        break;
    case SingleInstance::Claim::handedOver:
        return 0;
    case SingleInstance::Claim::unanswered:
        std::fprintf(stderr, "%s\n", qUtf8Printable(SingleInstance::unansweredText()));
        return 1;
    }
    QApplication::setStyle(new AppStyle);
    ViewAccessibility::install();
    QApplication::setQuitOnLastWindowClosed(true);

    // The model reaches the platform's services through what it is given here.
    AppModel::Options options;
    options.cliTool.readVersion = [](const QString& path) { return CLIInstaller::shared().versionOf(path); };
    options.automationPermission = &AutomationPermissionMonitor::shared();
    AppModel model(std::move(options));
    UpdaterModel updater(&model.sync());
    MainWindow window(model, updater);
    window.winId();
    QApplication::setApplicationName(QStringLiteral("mivo"));
    QObject::connect(&instance, &SingleInstance::activationRequested, &window, &MainWindow::present);
    window.show();
    const int code = app.exec();
    // Before anything else: the process waits for its workers as it ends.
    CLIInstaller::shared().abandon();
    window.hide();
    model.stopHelper();
    return code;
}
