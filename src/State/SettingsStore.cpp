/*
 * Holds the helper's configuration as last read (m_held) and shows it with every change still on
 * its way, or of unknown outcome, patched over it in the order the changes were made. One counter,
 * m_stamp, orders sends, reads and helper restarts against each other. A write lost to a crash or
 * timeout becomes an uncertain change. The next read begun after that write was sent settles it as
 * saved or refused; helperGone leaves it stranded and unconfirmed. refresh applies only the newest
 * read's answer, and superseded refreshes wait for that answer.
 */
#include "State/SettingsStore.h"

#include "Base/Log.h"
#include "State/StoreRequests.h"
#include "Transport/HelperError.h"
#include "Transport/ResultRecords.h"

#include <algorithm>

namespace mivo {

namespace {

// The record with the patch's fields written over it.
void patch(SafeConfig& config, const ConfigPatch& change)
{
    // proxyEnabled writes only the proxy's enabled flag, leaving the rest of the proxy record as
    // read.
    if (change.sources)
        config.sources = *change.sources;
    if (change.quality)
        config.quality = *change.quality;
    if (change.run)
        config.run = *change.run;
    if (change.ui)
        config.ui = *change.ui;
    if (change.outputDir)
        config.outputDir = *change.outputDir;
    if (change.identity)
        config.identity = *change.identity;
    if (change.proxyEnabled)
        config.proxy.enabled = *change.proxyEnabled;
}

// The configuration fields `change` sets, by their wire keys.
QStringList fieldNames(const ConfigPatch& change)
{
    QStringList names;
    // The names are the keys toJson writes for the patch, which are also the keys stillOwn erases.
    const nlohmann::ordered_json fields = toJson(change);
    for (const auto& [key, value] : fields.items())
        names.append(QString::fromStdString(key));
    return names;
}

// What a change of unknown outcome is about, for the log: its fields, or the
// account for an account request.
QString lostChangeSubject(const ConfigPatch& change, bool account)
{
    return account ? QStringLiteral("an account") : fieldNames(change).join(QStringLiteral(", "));
}

// A write that failed so may have been taken: it reached the helper, or may
// have, and its answer was lost.
bool outcomeUnknown(const HelperError& error)
{
    // Any other kind counts as a refusal: the helper answered, or the request never left.
    return error.kind() == HelperError::Kind::helperCrashed
        || error.kind() == HelperError::Kind::requestTimedOut;
}

} // namespace

SettingsStore::SettingsStore(HelperClienting& client, QObject* parent)
    : QObject(parent)
    , m_client(&client)
    , m_changed(this, [this] { emit changed(); })
{
}

SettingsStore::~SettingsStore()
{
    // A refresh waiting for a newer read ends with the store, and so does a
    // change waiting to learn whether the helper holds it.
    readEnded();
    for (UncertainChange& change : m_uncertain)
        change.outcome.resolve(Outcome::unconfirmed);
}

bool SettingsStore::appleMusicConnected() const
{
    // Each of these flags reads false until a configuration has been read.
    return m_config && m_config->appleMusicConnected;
}
bool SettingsStore::spotifyConnected() const
{
    return m_config && m_config->spotifyConnected;
}
bool SettingsStore::soundcloudConnected() const
{
    return m_config && m_config->soundcloudConnected;
}
bool SettingsStore::acoustidConfigured() const
{
    return m_config && m_config->acoustidConfigured;
}
bool SettingsStore::proxyConfigured() const
{
    return m_config && m_config->proxy.configured;
}
bool SettingsStore::proxyEnabled() const
{
    return m_config && m_config->proxy.enabled;
}

std::optional<QString> SettingsStore::effectiveSpotifyClientId() const
{
    return m_config ? m_config->effectiveSpotifyClientId : std::nullopt;
}

void SettingsStore::recompose()
{
    // Without a read configuration nothing is shown, not even changes in flight.
    std::optional<SafeConfig> composed = m_held;
    if (composed) {
        // In the order they were made, whether still on their way or of unknown outcome.
        QList<std::pair<quint64, const ConfigPatch*>> changes;
        for (const PendingChange& change : m_pending)
            changes.append({ change.id, &change.patch });
        for (const UncertainChange& change : m_uncertain)
            changes.append({ change.id, &change.patch });
        // Ids come from m_nextChange and only grow, so sorting by id gives creation order and a
        // later change to a field wins. If change 3 sets quality to high and change 5 sets it to
        // low, low is shown.
        std::sort(
            changes.begin(), changes.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& [id, change] : changes)
            patch(*composed, *change);
    }
    setConfig(std::move(composed));
}

QStringList SettingsStore::fieldsInFlight() const
{
    QStringList fields;
    QList<std::pair<quint64, QStringList>> changes;
    for (const PendingChange& change : m_pending)
        changes.append({ change.id, fieldNames(change.patch) });
    for (const UncertainChange& change : m_uncertain)
        changes.append({ change.id, fieldNames(change.patch) });
    std::sort(changes.begin(), changes.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    // Each field is listed once, in the order of the first change that set it.
    for (const auto& [id, names] : changes) {
        for (const QString& name : names) {
            if (!fields.contains(name))
                fields.append(name);
        }
    }
    return fields;
}

ConfigPatch SettingsStore::stillOwn(const ConfigPatch& change, quint64 id) const
{
    // Keeps only the fields this change was the last to set. If change 4 sets quality and ui and
    // change 6 then sets ui, the result holds quality alone.
    nlohmann::json fields = toJson(change);
    for (const QString& name : fieldNames(change)) {
        if (m_newestChange.value(name) != id)
            fields.erase(name.toStdString());
    }
    ConfigPatch own;
    fromJson(fields, own);
    return own;
}

void SettingsStore::settleUncertain(const SafeConfig& read, quint64 begun)
{
    // Walking backwards keeps the indexes still to visit valid when settle removes an entry.
    for (qsizetype i = m_uncertain.size() - 1; i >= 0; --i) {
        const UncertainChange& change = m_uncertain.at(i);
        // A read begun before the change was sent cannot tell.
        if (change.sent >= begun)
            continue;
        // Account changes carry a test of the read configuration instead of a patch.
        if (change.taken) {
            settle(i, change.taken(read));
            continue;
        }
        // What a later change set again is that change's to answer for.
        SafeConfig withChange = read;
        patch(withChange, stillOwn(change.patch, change.id));
        // Unchanged by the patch means the read already holds every field the change still answers
        // for.
        settle(i, withChange == read);
    }
}

void SettingsStore::settle(qsizetype index, bool held)
{
    // Taken out of the list before its outcome is resolved, so code resumed by the outcome no
    // longer finds it.
    UncertainChange change = m_uncertain.takeAt(index);
    if (held) {
        qCInfo(lcApp, "a settings change whose answer was lost is held by the helper: %s",
            qUtf8Printable(lostChangeSubject(change.patch, bool(change.taken))));
    } else {
        qCWarning(lcApp, "a settings change whose answer was lost was not saved (%s): %s",
            qUtf8Printable(change.reason.userText()),
            qUtf8Printable(lostChangeSubject(change.patch, bool(change.taken))));
        recordFailure(change.reason.userText());
    }
    change.outcome.resolve(held ? Outcome::saved : Outcome::refused);
    emit writeSettled();
}

void SettingsStore::strand(UncertainChange& change)
{
    // A stranded change stays in m_uncertain, so recompose keeps showing it.
    change.stranded = true;
    qCWarning(lcApp, "a settings change whose answer was lost is not confirmed (%s): %s",
        qUtf8Printable(change.reason.userText()),
        qUtf8Printable(lostChangeSubject(change.patch, bool(change.taken))));
    change.outcome.resolve(Outcome::unconfirmed);
}

void SettingsStore::helperReady()
{
    // readBack compares a change's send stamp with this one: a change sent before the helper
    // became ready is read back at once.
    m_readyStamp = ++m_stamp;
    m_gone = false;
    if (!m_uncertain.isEmpty())
        refresh();
}

void SettingsStore::helperGone()
{
    m_gone = true;
    // Still shown as made: nothing says the helper does not hold them.
    bool stranded = false;
    // Only changes not stranded yet are logged and resolved, so each is stranded once, and the
    // signal fires only if one was.
    for (UncertainChange& change : m_uncertain) {
        if (!change.stranded) {
            strand(change);
            stranded = true;
        }
    }
    if (stranded)
        emit writeSettled();
}

QCoro::Task<SettingsStore::Outcome> SettingsStore::readBack(UncertainChange change, HelperError::Kind lost)
{
    const quint64 sentAt = change.sent;
    Completion<Outcome> outcome = change.outcome;
    m_uncertain.append(std::move(change));
    if (m_gone) {
        // The helper went away for good before the answer was lost.
        strand(m_uncertain.last());
    } else if (lost == HelperError::Kind::requestTimedOut || m_readyStamp > sentAt) {
        // A helper that only answered late is there to be asked now; one that
        // went away, once it is ready again.
        refresh();
    }
    emit writeSettled();
    // Awaits the change's completion, which settle, strand or the destructor resolves.
    co_return co_await outcome;
}

void SettingsStore::setConfig(std::optional<SafeConfig> config)
{
    // Setting an equal configuration emits nothing.
    if (m_config == config)
        return;
    m_config = std::move(config);
    emit configChanged();
    m_changed.schedule();
}

void SettingsStore::setReadState(ReadState state)
{
    if (m_readState == state)
        return;
    m_readState = state;
    emit readStateChanged();
}

void SettingsStore::setReadError(std::optional<QString> error)
{
    if (m_readError == error)
        return;
    m_readError = std::move(error);
    emit readErrorChanged();
}

void SettingsStore::readEnded()
{
    // The list is emptied before any waiter resumes, so a wait begun by a resumed waiter joins a
    // fresh list.
    for (Completion<void> waiter : std::exchange(m_readWaiters, {}))
        waiter.resolve();
}

void SettingsStore::setLastError(std::optional<QString> error)
{
    if (m_lastError == error)
        return;
    m_lastError = std::move(error);
    emit lastErrorChanged();
}

void SettingsStore::recordFailure(const QString& text)
{
    m_reads.recordFailure();
    setLastError(text);
}

QCoro::Task<void> SettingsStore::refresh()
{
    // The store may be destroyed while this coroutine waits; self is checked after each wait
    // before any member is touched.
    const QPointer<SettingsStore> self(this);
    const ReadSequence::Ticket ticket = m_reads.begin();
    // This stamp tells later code which changes were sent or confirmed after this read began.
    const quint64 begun = ++m_stamp;
    setReadState(ReadState::reading);

    std::optional<SafeConfig> config;
    QString failure;
    try {
        // A newer read makes this one's fallback request pointless.
        const std::function<bool()> stillWanted
            = [self, ticket] { return self && self->m_reads.isCurrent(ticket); };
        QCoro::Task<SafeConfig> read = readWithFallback(
            StoreRequests::requireClient(m_client), Request::getConfig(), &ConfigResult::config, stillWanted);
        config = co_await std::move(read);
    } catch (const std::exception& error) {
        failure = StoreRequests::errorText(error);
    }
    if (!self)
        co_return;
    if (!m_reads.isCurrent(ticket)) {
        // Superseded: what this read got is older than what the newest one
        // brings, and whoever awaits this refresh wants that outcome.
        Completion<void> newest;
        m_readWaiters.append(newest);
        co_await newest;
        co_return;
    }
    // On failure the previously held configuration stays shown.
    if (!config) {
        recordFailure(failure);
        setReadError(failure);
        setReadState(ReadState::failed);
        readEnded();
        co_return;
    }
    // The helper may have answered this read before it took a change that it
    // confirmed since; such a change goes on top again.
    for (const ConfirmedChange& change : std::exchange(m_confirmed, {})) {
        if (change.stamp > begun)
            patch(*config, change.patch);
    }
    // Settled against the raw answer before it replaces m_held and recompose runs.
    settleUncertain(*config, begun);
    m_held = std::move(config);
    recompose();
    setReadError(std::nullopt);
    setReadState(ReadState::loaded);
    if (m_reads.mayClearError(ticket))
        setLastError(std::nullopt);
    readEnded();
}

QCoro::Task<bool> SettingsStore::apply(ConfigPatch change)
{
    QCoro::Task<WriteOutcome> applied = applyChange(std::move(change));
    co_return (co_await std::move(applied)).outcome == Outcome::saved;
}

QCoro::Task<SettingsStore::WriteOutcome> SettingsStore::applyChange(ConfigPatch change)
{
    const QPointer<SettingsStore> self(this);
    // The field → id map records this change as the newest for each field it sets, which stillOwn
    // later checks.
    const quint64 id = ++m_nextChange;
    for (const QString& name : fieldNames(change))
        m_newestChange.insert(name, id);
    m_pending.append(PendingChange { id, change });
    const quint64 sentAt = ++m_stamp;

    std::optional<QString> failure;
    std::optional<HelperError> lost;
    std::optional<QCoro::Task<void>> sent;
    try {
        // send may throw before anything is sent, for example when requireClient finds no client;
        // sent then stays empty and the failure is kept.
        sent.emplace(
            StoreRequests::requireClient(m_client).send(Request::setConfig(change), StoreRequests::kTimeout));
    } catch (const std::exception& error) {
        failure = StoreRequests::errorText(error);
    }
    // Shown once sent, so that whatever the change sets off (the VPN control
    // asking for its servers) reaches the helper after it.
    recompose();
    if (sent) {
        try {
            co_await std::move(*sent);
        } catch (const HelperError& error) {
            failure = error.userText();
            if (outcomeUnknown(error))
                lost = error;
        } catch (const std::exception& error) {
            failure = StoreRequests::errorText(error);
        }
    }
    // With the store gone, the outcome comes from the error alone.
    if (!self)
        co_return WriteOutcome { lost ? Outcome::unconfirmed
                : failure             ? Outcome::refused
                                      : Outcome::saved,
            lost };
    // Leaves m_pending before becoming uncertain, so it is never composed twice.
    m_pending.removeIf([id](const PendingChange& pending) { return pending.id == id; });
    if (lost) {
        // Perhaps taken: it stays shown until a read tells.
        QCoro::Task<Outcome> told
            = readBack(UncertainChange { id, sentAt, std::move(change), *lost, {}, {}, false }, lost->kind());
        const Outcome outcome = co_await std::move(told);
        // The error is returned unless the read-back found the change saved.
        co_return WriteOutcome { outcome, outcome == Outcome::saved ? std::nullopt : lost };
    }
    if (failure) {
        // Its fields go back to what the helper holds, with newer changes still on top.
        recompose();
        recordFailure(*failure);
        emit writeSettled();
        co_return WriteOutcome { Outcome::refused, HelperError::engineError({}, *failure) };
    }
    // Patching m_held keeps the value shown once the pending entry is gone; m_confirmed reapplies
    // it over a read already under way.
    if (m_held)
        patch(*m_held, change);
    m_confirmed.append(ConfirmedChange { ++m_stamp, std::move(change) });
    recompose();
    emit writeSettled();
    // The returned task ends only after a fresh read.
    co_await refresh();
    co_return WriteOutcome {};
}

QCoro::Task<bool> SettingsStore::setProxyEnabled(bool enabled)
{
    ConfigPatch patch;
    patch.proxyEnabled = enabled;
    return apply(std::move(patch));
}

QCoro::Task<SettingsStore::WriteOutcome> SettingsStore::changeAccount(Request request,
    std::chrono::milliseconds timeout, std::function<bool(const SafeConfig&)> taken, bool readAfter)
{
    const QPointer<SettingsStore> self(this);
    // Account changes are not added to m_pending or m_newestChange; their outcome is judged only
    // by the taken test.
    const quint64 id = ++m_nextChange;
    const quint64 sentAt = ++m_stamp;
    std::optional<HelperError> failure;
    try {
        QCoro::Task<void> sent = StoreRequests::requireClient(m_client).send(std::move(request), timeout);
        co_await std::move(sent);
    } catch (const HelperError& error) {
        failure = error;
    } catch (const std::exception& error) {
        // Other errors are wrapped, so the outcome always carries a HelperError.
        failure = HelperError::engineError(QStringLiteral("internal"), StoreRequests::errorText(error));
    }
    if (!failure) {
        if (self && readAfter)
            co_await self->refresh();
        co_return WriteOutcome {};
    }
    if (!self)
        co_return WriteOutcome { outcomeUnknown(*failure) ? Outcome::unconfirmed : Outcome::refused,
            failure };
    if (outcomeUnknown(*failure)) {
        QCoro::Task<Outcome> told = readBack(
            UncertainChange { id, sentAt, {}, *failure, {}, std::move(taken), false }, failure->kind());
        const Outcome outcome = co_await std::move(told);
        co_return WriteOutcome { outcome, outcome == Outcome::saved ? std::nullopt : failure };
    }
    recordFailure(failure->userText());
    co_return WriteOutcome { Outcome::refused, failure };
}

QCoro::Task<SettingsStore::WriteOutcome> SettingsStore::storeAccountToken(
    AccountService service, QString token, std::optional<QString> clientId, bool readAfter)
{
    // The token counts as taken once the read configuration shows the service connected.
    return changeAccount(
        Request::storeAccountToken(service, std::move(token), std::move(clientId)), StoreRequests::kTimeout,
        [service](const SafeConfig& config) { return holdsAccount(config, service); }, readAfter);
}

QCoro::Task<SettingsStore::WriteOutcome> SettingsStore::disconnectAccount(AccountService service)
{
    // Disconnection counts as taken once the service no longer shows connected.
    return changeAccount(Request::disconnectAccount(service), StoreRequests::kTimeout,
        [service](const SafeConfig& config) { return !holdsAccount(config, service); });
}

bool SettingsStore::holdsAccount(const SafeConfig& config, AccountService service)
{
    switch (service) {
    case AccountService::spotify:
        return config.spotifyConnected;
    case AccountService::soundcloud:
        return config.soundcloudConnected;
    case AccountService::acoustid:
        return config.acoustidConfigured;
    case AccountService::applemusic:
        return config.appleMusicConnected;
    case AccountService::proxy:
        return config.proxy.configured;
    }
    // Reached only for a value outside the listed services.
    return false;
}

QCoro::Task<SettingsStore::WriteOutcome> SettingsStore::setProxySubscription(QString subscription)
{
    // The subscription is stored as the proxy service's token.
    return storeAccountToken(AccountService::proxy, std::move(subscription));
}

QCoro::Task<SettingsStore::WriteOutcome> SettingsStore::disconnectProxy()
{
    return disconnectAccount(AccountService::proxy);
}

QCoro::Task<SettingsStore::ProxyTest> SettingsStore::testProxy()
{
    // Never throws: any error becomes a failed test whose detail is the error's text.
    try {
        QCoro::Task<TestProxyResult> test = StoreRequests::requireClient(m_client).request<TestProxyResult>(
            Request::testProxy(), StoreRequests::kTimeout);
        const TestProxyResult result = co_await std::move(test);
        co_return ProxyTest { result.ok, result.detail };
    } catch (const std::exception& error) {
        co_return ProxyTest { false, StoreRequests::errorText(error) };
    }
}

QCoro::Task<std::optional<qint64>> SettingsStore::proxyNodeCount()
{
    try {
        QCoro::Task<ProxyInfoResult> info = StoreRequests::requireClient(m_client).request<ProxyInfoResult>(
            Request::proxyInfo(), StoreRequests::kTimeout);
        const ProxyInfoResult result = co_await std::move(info);
        // Gives none both when the helper reports not ok and when the request fails; only the
        // failure is logged.
        co_return result.ok ? std::optional<qint64>(result.nodeCount) : std::nullopt;
    } catch (const std::exception& error) {
        qCDebug(lcApp).noquote() << "proxyInfo failed:" << StoreRequests::errorText(error);
        co_return std::nullopt;
    }
}

} // namespace mivo
