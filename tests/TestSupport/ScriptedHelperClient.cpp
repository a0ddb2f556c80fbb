/*
 * Answers each request from the outcome queue of its method, after recording the request or
 * notification and emitting requestReceived. A reply is deferred through a Completion. That
 * Completion is resolved by a queued call on the application object, or it waits in m_held while
 * replies are held, until release() resolves it. A QPointer and m_gone make a request fail as
 * helper unavailable when its client is gone.
 */
#include "TestSupport/ScriptedHelperClient.h"

#include "Base/Completion.h"
#include "Transport/WireCoding.h"

#include <QCoreApplication>
#include <QPointer>

namespace mivo::test {

ScriptedHelperClient::Outcome ScriptedHelperClient::Outcome::result(JSONValue json)
{
    // Built in place: GCC at -O1 takes a moved-from temporary's destruction
    // for a read of uninitialised memory.
    Outcome outcome = absent();
    std::get<std::optional<JSONValue>>(outcome.value).emplace(std::move(json));
    return outcome;
}

ScriptedHelperClient::Outcome ScriptedHelperClient::Outcome::result(const char* json)
{
    return result(JSONValue::fromJson(parseJsonLine(QByteArrayView(json))));
}

ScriptedHelperClient::ScriptedHelperClient(QObject* parent)
    : HelperClienting(parent)
    , m_events(new HelperEventStream(this))
{
}

ScriptedHelperClient::~ScriptedHelperClient()
{
    // Requests still held end with the client.
    m_gone = true;
    // m_gone is set first because the QPointer is still non-null inside this destructor. Each
    // request resumed by release() therefore throws instead of reading members.
    release();
}

void ScriptedHelperClient::release()
{
    // std::exchange empties m_held before any resolve, so a resumed request that adds a new held
    // reply does not change the list being walked.
    for (auto& [method, held] : std::exchange(m_held, {}))
        held.resolve();
}

bool ScriptedHelperClient::release(Method method)
{
    // The scan runs from the front, so the oldest held request of the method is released. takeAt
    // removes it before it is resolved.
    for (qsizetype i = 0; i < m_held.size(); ++i) {
        if (m_held[i].first == method) {
            Completion<void> held = m_held.takeAt(i).second;
            held.resolve();
            return true;
        }
    }
    return false;
}

void ScriptedHelperClient::enqueue(Method method, Outcome outcome)
{
    // QMap's operator[] creates the method's queue on first use.
    m_outcomes[method].enqueue(std::move(outcome));
}

void ScriptedHelperClient::enqueue(Method method, QList<Outcome> outcomes)
{
    for (Outcome& outcome : outcomes)
        enqueue(method, std::move(outcome));
}

QList<Method> ScriptedHelperClient::sentMethods() const
{
    QList<Method> methods;
    for (const Sent& sent : m_sent)
        methods.append(sent.request.method());
    return methods;
}

QCoro::Task<std::optional<JSONValue>> ScriptedHelperClient::requestRaw(
    Request request, std::chrono::milliseconds timeout)
{
    const Method method = request.method();
    m_sent.append(Sent { std::move(request), timeout });
    emit requestReceived(method);

    // The outcome is taken now, at send time. Outcomes therefore go to requests in sending order,
    // even when held replies are released out of order.
    QQueue<Outcome>& queue = m_outcomes[method];
    std::optional<Outcome> outcome;
    if (!queue.isEmpty())
        outcome = queue.dequeue();

    const QPointer<ScriptedHelperClient> self(this);
    ++m_waiting;
    // Replies on a later turn of the event loop, like a helper would; a held
    // reply once it is released.
    Completion<void> turn;
    if (m_hold)
        m_held.append({ method, turn });
    else
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [turn]() mutable { turn.resolve(); }, Qt::QueuedConnection);
    co_await turn;
    if (!self || self->m_gone)
        throw HelperError::helperUnavailable();
    --m_waiting;

    // An empty queue becomes an engine error with the code "unscripted".
    if (!outcome)
        throw HelperError::engineError(
            QStringLiteral("unscripted"), QStringLiteral("no scripted outcome for ") + rawString(method));
    if (const auto* error = std::get_if<HelperError>(&outcome->value))
        throw *error;
    // An absent() outcome yields std::nullopt here.
    co_return std::get<std::optional<JSONValue>>(outcome->value);
}

QCoro::Task<void> ScriptedHelperClient::notify(Request request)
{
    const Method method = request.method();
    m_sent.append(Sent { std::move(request), std::nullopt });
    emit requestReceived(method);
    co_return;
}

} // namespace mivo::test
