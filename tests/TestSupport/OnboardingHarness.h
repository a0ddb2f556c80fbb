/*
 * Builds an application model for onboarding tests from scripted parts. These are a probe that
 * answers automation consent with a fixed code, a permission monitor over it, user defaults in a
 * temporary folder, and optionally a scripted helper client owned by the model, to which the
 * harness keeps a raw pointer. loadConfig and answerSampleReads queue replies before the model
 * asks for them, and sentRequests reads back what the model sent.
 */
#pragma once

#include "App/AppModel.h"
#include "Services/AppleMusicLocalAccess.h"
#include "Services/AutomationPermissionMonitor.h"
#include "Support/SampleData.h"
#include "Support/UserDefaults.h"
#include "TestSupport/ScriptedHelperClient.h"
#include "Transport/ResultRecords.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QWidget>
#include <QtTest>
#include <memory>

namespace mivo::test {

// Answers every automation consent question with the code the test set.
class FixedProbe : public AutomationProbe {
public:
    explicit FixedProbe(qint32 code, bool supported = true)
        : m_code(code)
        , m_supported(supported)
    {
    }
    // Both arguments are ignored, so every question gets the same code.
    std::optional<qint32> determinePermission(const QString&, bool) override { return m_code; }
    bool isSupported() const override { return m_supported; }

    // Denied gives kNotPermitted and authorized gives kPermitted; undetermined leaves the switch
    // and gets kWouldRequireConsent.
    static qint32 codeFor(AppleMusicLocalAccess::Status status)
    {
        switch (status) {
        case AppleMusicLocalAccess::Status::authorized:
            return kPermitted;
        case AppleMusicLocalAccess::Status::denied:
            return kNotPermitted;
        case AppleMusicLocalAccess::Status::undetermined:
            break;
        }
        return kWouldRequireConsent;
    }

private:
    qint32 m_code;
    bool m_supported;
};

// An application model over a scripted helper client, or over none, with the
// Music app's automation consent the test chose and user defaults of its own.
struct OnboardingHarness {
    explicit OnboardingHarness(bool attached = true,
        AppleMusicLocalAccess::Status automationStatus = AppleMusicLocalAccess::Status::undetermined,
        bool automationSupported = true)
        : automation(std::make_unique<AutomationPermissionMonitor>(AppleMusicLocalAccess(
            std::make_shared<FixedProbe>(FixedProbe::codeFor(automationStatus), automationSupported))))
        , defaults(std::make_unique<QSettingsUserDefaults>(folder.filePath(QStringLiteral("defaults.ini"))))
    {
        AppModel::Options options;
        options.automationPermission = automation.get();
        options.defaults = defaults.get();
        // Without a helper client the model is built from the options alone and client stays null,
        // so loadConfig, answerSampleReads and sentRequests must not be called.
        if (!attached) {
            model = std::make_unique<AppModel>(options);
            return;
        }
        auto scripted = std::make_unique<ScriptedHelperClient>();
        // The raw pointer is taken before ownership moves into the model; it stays valid only
        // while the model lives.
        client = scripted.get();
        model = std::make_unique<AppModel>(std::move(scripted), options);
    }

    void loadConfig(const SafeConfig& config)
    {
        client->enqueue(Method::getConfig, ScriptedHelperClient::Outcome::encoded(ConfigResult { config }));
        // waitFor runs the refresh to completion against the queued reply; the sent log is then
        // cleared, so later checks see only requests made after loading.
        QCoro::waitFor(model->settings()->refresh());
        client->clearSent();
    }

    // Reads the sample configuration, and answers the reads that opening and
    // finishing the wizard (or Settings) make with it and an empty library.
    void answerSampleReads()
    {
        loadConfig(SampleData::sampleConfig());
        // Queues four rounds of replies, each a getConfig with the sample configuration followed
        // by a listPlaylists listing no playlists.
        for (int i = 0; i < 4; ++i) {
            client->enqueue(Method::getConfig,
                ScriptedHelperClient::Outcome::encoded(ConfigResult { SampleData::sampleConfig() }));
            client->enqueue(
                Method::listPlaylists, ScriptedHelperClient::Outcome::result(R"({"playlists":[]})"));
        }
    }

    QList<Request> sentRequests() const
    {
        QList<Request> requests;
        for (const ScriptedHelperClient::Sent& sent : client->sent())
            requests.append(sent.request);
        return requests;
    }

    // Declaration order matters. folder is built before defaults takes a path inside it, and model
    // is declared last, so it is destroyed before the monitor and defaults it points to.
    QTemporaryDir folder;
    std::unique_ptr<AutomationPermissionMonitor> automation;
    std::unique_ptr<UserDefaults> defaults;
    ScriptedHelperClient* client = nullptr;
    std::unique_ptr<AppModel> model;
};

// The top-level windows on screen now.
inline QList<QWidget*> shownWindows()
{
    QList<QWidget*> shown;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible())
            shown.append(widget);
    }
    return shown;
}

} // namespace mivo::test
