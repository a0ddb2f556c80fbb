/*
 * Serves requests that arrive as one JSON object per line on standard input and answers each on
 * the LineWriter with its id, an ok flag and either a result or an error. run hands input chunks
 * to a LineReader, handleLine checks the envelope, and handleRequest dispatches through m_handlers
 * to member functions that either return a Reply at once or return nullopt and answer later from a
 * task on m_scheduler. respond and writeReply apply the switches (silent, bare, delay, wrongId,
 * doubleReply, crashAfter) on the way out. Configuration, trashed paths and doctor state sit
 * behind m_stateMutex, which scheduled tasks also take. At most one SyncRun lives in m_sync, and
 * it is cancelled and joined before being replaced or torn down.
 */
#include "Server.h"

#include "RequestError.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <unistd.h>

namespace mivo::standin {

namespace {

// The only sources listPlaylists, getPlaylistTracks and selection accept; any other word fails as
// invalid_params.
const std::set<std::string, std::less<>> kPlaylistSources { "apple", "spotify" };
// The services storeAccountToken and disconnectAccount accept.
const std::set<std::string, std::less<>> kAccountServices { "spotify", "soundcloud", "acoustid", "applemusic",
    "proxy" };
// The read methods whose result is a one-key wrapper object that the bare switch removes.
const std::map<std::string, std::string, std::less<>> kWrapperKeys { { "getConfig", "config" },
    { "listPlaylists", "playlists" }, { "getPlaylistTracks", "tracks" }, { "listOrphans", "paths" },
    { "runDoctor", "checks" } };

// Returns a shared static null when params is not an object or lacks the key. Callers therefore
// treat absent, JSON null and non-object params alike with one is_null test.
const nlohmann::json& member(const nlohmann::json& params, const char* key)
{
    static const nlohmann::json kNull;
    if (!params.is_object())
        return kNull;
    const auto it = params.find(key);
    return it == params.end() ? kNull : *it;
}

// Absent, null and non-string values all fail with invalid_params naming the key. An empty string
// passes, so storeAccountToken checks emptiness itself.
std::string requiredString(const nlohmann::json& params, const char* key)
{
    const auto& value = member(params, key);
    if (!value.is_string())
        throw RequestError::invalidParams(std::string(key) + " must be a string");
    return value.get<std::string>();
}

// Absent or null gives nullopt; any other non-string type is an error. getPlaylistTracks and
// selection call it only to reject a non-string name and drop the result.
std::optional<std::string> optionalString(const nlohmann::json& params, const char* key)
{
    const auto& value = member(params, key);
    if (value.is_null())
        return std::nullopt;
    if (!value.is_string())
        throw RequestError::invalidParams(std::string(key) + " must be a string");
    return value.get<std::string>();
}

// A requiredString whose value must also be one of words; the error repeats the rejected value.
std::string requiredWord(
    const nlohmann::json& params, const char* key, const std::set<std::string, std::less<>>& words)
{
    std::string value = requiredString(params, key);
    if (!words.contains(value))
        throw RequestError::invalidParams(std::string(key) + " has an unknown value: " + value);
    return value;
}

// Only validates; nothing here reaches the plan. Absent or null options pass, and each flag may be
// absent, null or boolean. qualityFloor must be one of three words, and concurrency must be an
// integer, with no range check.
void checkOptions(const nlohmann::json& options)
{
    if (options.is_null())
        return;
    if (!options.is_object())
        throw RequestError::invalidParams("options must be an object");
    for (const char* key : { "dryRun", "review", "cleanup", "upgrade" }) {
        const auto& v = member(options, key);
        if (!v.is_null() && !v.is_boolean())
            throw RequestError::invalidParams(std::string("options.") + key + " must be a boolean");
    }
    const auto& concurrency = member(options, "concurrency");
    if (!concurrency.is_null() && !concurrency.is_number_integer())
        throw RequestError::invalidParams("options.concurrency must be an integer");
    const auto& floor = member(options, "qualityFloor");
    if (!floor.is_null() && (!floor.is_string() || (floor != "flac" && floor != "mp3-320" && floor != "any")))
        throw RequestError::invalidParams("options.qualityFloor has an unknown value");
}

// Builds one tool entry of the provisionTools answer; the id doubles as the name, and the status
// is always "ok".
Json toolStatus(const char* id, const char* detail)
{
    Json tool = Json::object();
    tool["id"] = id;
    tool["name"] = id;
    tool["status"] = "ok";
    tool["detail"] = detail;
    return tool;
}

} // namespace

// The library is chosen once: generated when the library switch is set, the built-in sample
// otherwise. A configuration load problem is only reported as a diagnostic, and the server still
// starts.
Server::Server(const Switches& switches, LineWriter& out)
    : m_switches(switches)
    , m_out(out)
    , m_library(switches.library ? SampleLibrary::generated(switches.library->playlists, switches.library->tracksEach)
                                 : SampleLibrary::sample())
    , m_handlers {
        { "getConfig", &Server::getConfig },
        { "setConfig", &Server::setConfig },
        { "storeAccountToken", &Server::storeAccountToken },
        { "getSpotifyAuthParams", &Server::getSpotifyAuthParams },
        { "disconnectAccount", &Server::disconnectAccount },
        { "connectSpotify", &Server::connectSpotify },
        { "listPlaylists", &Server::listPlaylists },
        { "getPlaylistTracks", &Server::getPlaylistTracks },
        { "startSync", &Server::startSync },
        { "listOrphans", &Server::listOrphans },
        { "trashOrphans", &Server::trashOrphans },
        { "runDoctor", &Server::runDoctor },
        { "doctorFix", &Server::doctorFix },
        { "provisionTools", &Server::provisionTools },
        { "testProxy", &Server::testProxy },
        { "proxyInfo", &Server::proxyInfo },
    }
    , m_config(switches.configPath)
{
    if (!m_config.loadProblem().empty())
        diagnostic("configuration " + m_config.path() + ": " + m_config.loadProblem());
}

Server::~Server()
{
    // The scheduler stops first so that no queued reply or event fires while the sync is cancelled
    // and joined.
    m_scheduler.stop();
    if (m_sync)
        m_sync->cancelAndWait();
}

int Server::run()
{
    // The second callback handles a line over maxLineBytes; the reply carries an empty id and
    // method because nothing of the line is kept.
    LineReader reader(
        m_switches.maxLineBytes, [this](std::string_view line) { handleLine(line); },
        [this] {
            // Nothing of it is kept, not even its id.
            const std::string most = std::to_string(m_switches.maxLineBytes);
            diagnostic("request line longer than " + most + " bytes");
            respond("", "", Reply::failure("bad_request", "The request is longer than " + most + " bytes"));
        });
    // Input is read in 64 KiB chunks, and the reader splits them into lines however they fall.
    char chunk[65536];
    while (true) {
        const ssize_t got = ::read(STDIN_FILENO, chunk, sizeof chunk);
        // An interrupted read is retried; end of input (0) or any other error ends the loop.
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        reader.feed(std::string_view(chunk, static_cast<size_t>(got)));
    }
    reader.finish();
    diagnostic("standard input closed; stopping");
    // Same shutdown order as the destructor: scheduled tasks stop before the sync is cancelled and
    // waited for.
    m_scheduler.stop();
    if (m_sync)
        m_sync->cancelAndWait();
    return 0;
}

void Server::handleLine(std::string_view line)
{
    // One trailing carriage return is dropped so CRLF input parses like LF input.
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    // Blank or whitespace-only lines are skipped without any reply.
    if (line.find_first_not_of(" \t") == std::string_view::npos)
        return;
    // Parsing without exceptions turns malformed JSON into a discarded value instead of throwing.
    const nlohmann::json request = nlohmann::json::parse(line, nullptr, false);
    if (request.is_discarded() || !request.is_object()) {
        diagnostic("bad request line");
        respond("", "", Reply::failure("bad_request", "The request is not a JSON object"));
        return;
    }
    const auto id = request.find("id");
    if (id == request.end() || !id->is_string()) {
        respond("", "", Reply::failure("bad_request", "The request has no string id"));
        return;
    }
    const auto method = request.find("method");
    if (method == request.end() || !method->is_string()) {
        // The id is known here, so this failure echoes it, unlike the two checks above.
        respond(*id, "", Reply::failure("bad_request", "The request has no string method"));
        return;
    }
    const auto params = request.find("params");
    // An absent params becomes JSON null, which the handlers read like an empty object.
    handleRequest(*id, *method, params == request.end() ? nlohmann::json() : *params);
}

void Server::handleRequest(const std::string& id, const std::string& method, const nlohmann::json& params)
{
    diagnostic("request " + id + " " + method);
    // The crash switch fires before anything else, even for notifications and unknown methods.
    if (m_switches.crashOn && m_switches.crashOn->method == method)
        die(m_switches.crashOn->how);

    // These two are notifications: they never get a reply, and their errors become diagnostics
    // only.
    if (method == "cancelSync" || method == "reviewDecision") {
        if (!params.is_null() && !params.is_object()) {
            diagnostic("ignored " + method + ": params is not an object");
            return;
        }
        try {
            method == "cancelSync" ? cancelSync(params) : reviewDecision(params);
        } catch (const RequestError& error) {
            diagnostic("ignored " + method + ": " + error.what());
        }
        return;
    }

    // The fail switch comes before the handler lookup, so a simulated failure answers even for a
    // method name with no handler.
    if (const auto fail = m_switches.fail.find(method); fail != m_switches.fail.end()) {
        respond(id, method, Reply::failure(fail->second, "Simulated failure of " + method));
        return;
    }
    const auto handler = m_handlers.find(method);
    if (handler == m_handlers.end()) {
        respond(id, method, Reply::failure("unknown_method", "Unknown method: " + method));
        return;
    }
    if (!params.is_null() && !params.is_object()) {
        respond(id, method, Reply::failure("invalid_params", "params must be an object"));
        return;
    }
    // An empty reply means the handler answers on its own later, from a scheduled task or by
    // calling respond itself.
    std::optional<Reply> reply;
    try {
        reply = (this->*handler->second)(id, params);
    } catch (const RequestError& error) {
        reply = Reply::failure(error.code, error.what());
    } catch (const std::exception& error) {
        // Any other exception, such as a JSON access error inside a handler, is answered with the
        // code "internal".
        reply = Reply::failure("internal", error.what());
    }
    if (reply)
        respond(id, method, std::move(*reply));
}

void Server::respond(const std::string& id, const std::string& method, Reply reply)
{
    // A silenced method drops even delayed and self-answered replies, since they all pass through
    // here.
    if (m_switches.silent.contains(method)) {
        diagnostic("not answering " + id + " " + method);
        return;
    }
    // Only successful replies are unwrapped, and only for methods listed in kWrapperKeys.
    if (reply.ok && m_switches.bare.contains(method)) {
        if (const auto key = kWrapperKeys.find(method); key != kWrapperKeys.end()) {
            if (reply.resultText) {
                // The text of the one-key wrapper {"<key>":...}: its value alone.
                std::string& text = *reply.resultText;
                const std::string head = "{\"" + std::string(key->second) + "\":";
                // E.g. {"tracks":[…]} with head {"tracks": keeps only […]. Text of another shape
                // is left as it is.
                if (text.starts_with(head) && text.ends_with('}'))
                    text = text.substr(head.size(), text.size() - head.size() - 1);
            } else {
                Json bare = std::move(reply.result[key->second]);
                reply.result = std::move(bare);
            }
        }
    }
    const auto delay = m_switches.delay.find(method);
    // The reply is moved into the task; a zero or negative delay writes at once.
    if (delay != m_switches.delay.end() && delay->second.count() > 0) {
        m_scheduler.after(
            delay->second, [this, id, method, reply = std::move(reply)] { writeReply(id, method, reply); });
        return;
    }
    writeReply(id, method, std::move(reply));
}

void Server::writeReply(const std::string& id, const std::string& method, Reply reply)
{
    Json line = Json::object();
    // The wrongId switch swaps in an id no request used.
    line["id"] = m_switches.wrongId.contains(method) ? std::string("x-unknown") : id;
    line["ok"] = reply.ok;
    const int times = m_switches.doubleReply.contains(method) ? 2 : 1;
    if (reply.ok && reply.resultText) {
        // The same line as writeLine would write with the result in place.
        const std::string text
            = "{\"id\":" + dumpJson(line["id"]) + ",\"ok\":true,\"result\":" + *reply.resultText + "}\n";
        for (int i = 0; i < times; ++i)
            m_out.writeRaw(text);
    } else {
        if (reply.ok) {
            line["result"] = std::move(reply.result);
        } else {
            Json error = Json::object();
            error["code"] = reply.code;
            error["message"] = reply.message;
            line["error"] = std::move(error);
        }
        for (int i = 0; i < times; ++i)
            m_out.writeLine(line);
    }
    // Counts one per writeReply, even when doubleReply writes the line twice.
    const long answered = ++m_answered;
    // The test is equality, so the crash fires exactly once, right after answer number count.
    if (m_switches.crashAfter && answered == m_switches.crashAfter->count) {
        diagnostic("crashing after " + std::to_string(answered) + " answers");
        die(m_switches.crashAfter->how);
    }
}

void Server::diagnostic(const std::string& text) const
{
    // Diagnostics go to standard error only when the switch asks for them; standard output carries
    // the protocol.
    if (!m_switches.stderrDiagnostics)
        return;
    const std::string line = "mivo stand-in[" + std::to_string(::getpid()) + "]: " + text + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
    // Flushed per line so diagnostics appear in order even if the process dies right after.
    std::fflush(stderr);
}

// MARK: configuration and accounts

std::optional<Server::Reply> Server::getConfig(const std::string&, const nlohmann::json&)
{
    std::lock_guard lock(m_stateMutex);
    // A RequestError thrown here reaches handleRequest and becomes the failure reply.
    m_config.requireReadable();
    // Said once, before the reply, as a warning the application shows in its log.
    if (const std::string notice = m_config.takeNotice(); !notice.empty()) {
        Json data = Json::object();
        data["level"] = "warn";
        data["message"] = notice;
        // The log event has no run id and is written before the reply it precedes.
        m_out.event("log", std::nullopt, std::move(data));
    }
    Json result = Json::object();
    result["config"] = m_config.safeConfig();
    return Reply::success(std::move(result));
}

std::optional<Server::Reply> Server::setConfig(const std::string&, const nlohmann::json& params)
{
    // The patch is checked before the lock is taken; applyPatch errors unwind through the
    // lock_guard.
    const auto& patch = member(params, "patch");
    if (!patch.is_object())
        throw RequestError::invalidParams("patch must be an object");
    std::lock_guard lock(m_stateMutex);
    m_config.applyPatch(patch);
    return Reply::success(Json::object());
}

std::optional<Server::Reply> Server::storeAccountToken(const std::string&, const nlohmann::json& params)
{
    // Validation order decides which error is reported first: service, token, clientId, then
    // emptiness.
    const std::string service = requiredWord(params, "service", kAccountServices);
    const std::string token = requiredString(params, "token");
    const auto clientId = optionalString(params, "clientId");
    if (token.empty())
        throw RequestError::invalidParams("token must not be empty");
    std::lock_guard lock(m_stateMutex);
    // Only the connected flag and the optional clientId are kept; the token itself is dropped.
    m_config.setAccount(service, true, clientId);
    return Reply::success(Json::object());
}

std::optional<Server::Reply> Server::getSpotifyAuthParams(const std::string&, const nlohmann::json&)
{
    std::lock_guard lock(m_stateMutex);
    Json result = Json::object();
    // The clientId comes from the effective id in the safe configuration, or is empty when that
    // key is missing.
    result["clientId"] = m_config.safeConfig().value("effectiveSpotifyClientId", "");
    result["redirectUri"] = "http://127.0.0.1:43821/callback";
    result["scopes"]
        = Json::array({ "playlist-read-private", "playlist-read-collaborative", "user-library-read" });
    result["authorizeUrl"] = "https://accounts.spotify.invalid/authorize";
    return Reply::success(std::move(result));
}

std::optional<Server::Reply> Server::disconnectAccount(const std::string&, const nlohmann::json& params)
{
    const std::string service = requiredWord(params, "service", kAccountServices);
    std::lock_guard lock(m_stateMutex);
    m_config.setAccount(service, false);
    return Reply::success(Json::object());
}

std::optional<Server::Reply> Server::connectSpotify(const std::string& id, const nlohmann::json&)
{
    // The browser sign-in takes a moment; then the account counts as connected.
    const auto pause
        = m_switches.eventRate > 0 ? std::chrono::milliseconds(400) : std::chrono::milliseconds(0);
    m_scheduler.after(pause, [this, id] {
        Reply reply = Reply::success(Json::object());
        try {
            std::lock_guard lock(m_stateMutex);
            // A RequestError from setAccount turns the success into a failure reply instead of
            // escaping the task.
            m_config.setAccount("spotify", true);
        } catch (const RequestError& error) {
            reply = Reply::failure(error.code, error.what());
        }
        respond(id, "connectSpotify", std::move(reply));
    });
    // The answer is sent by the scheduled task, so handleRequest must not reply now.
    return std::nullopt;
}

// MARK: library

std::optional<Server::Reply> Server::listPlaylists(const std::string&, const nlohmann::json& params)
{
    std::optional<std::string> source;
    // A null source counts as absent and lists both sources; folders are included, in library
    // order.
    if (!member(params, "source").is_null())
        source = requiredWord(params, "source", kPlaylistSources);
    Json playlists = Json::array();
    for (const auto& playlist : m_library.playlists())
        if (!source || playlist.source == *source)
            playlists.push_back(SampleLibrary::playlistJson(playlist));
    Json result = Json::object();
    result["playlists"] = std::move(playlists);
    return Reply::success(std::move(result));
}

std::optional<Server::Reply> Server::getPlaylistTracks(const std::string&, const nlohmann::json& params)
{
    // Unlike selection, a folder id is accepted here, and its preview holds trackCount rows.
    const std::string source = requiredWord(params, "source", kPlaylistSources);
    const std::string id = requiredString(params, "id");
    optionalString(params, "name");
    // An id found under the other source is reported as not found.
    const PlaylistInfo* playlist = m_library.find(id);
    if (!playlist || playlist->source != source)
        throw RequestError::invalidParams("No " + source + " playlist with the id " + id);
    // Written as text row by row: a playlist of 100,000 tracks would otherwise
    // be built as one JSON tree first.
    std::string text = "{\"tracks\":[";
    for (std::int64_t row = 0; row < playlist->trackCount; ++row) {
        // A comma goes before each row but the first; a playlist of zero tracks gives
        // {"tracks":[]}.
        if (row > 0)
            text += ',';
        SampleLibrary::appendPreviewTrack(m_library.track(*playlist, row), text);
    }
    text += "]}";
    // Returned as text so respond can strip the wrapper and writeReply can splice it without
    // parsing.
    return Reply::successText(std::move(text));
}

std::vector<const PlaylistInfo*> Server::selection(const nlohmann::json& params) const
{
    // Any bad entry rejects the whole selection; duplicate entries are kept as given.
    const auto& list = member(params, "selection");
    if (!list.is_array())
        throw RequestError::invalidParams("selection must be an array");
    std::vector<const PlaylistInfo*> playlists;
    for (const auto& entry : list) {
        if (!entry.is_object())
            throw RequestError::invalidParams("selection entries must be objects");
        const std::string source = requiredWord(entry, "source", kPlaylistSources);
        const std::string id = requiredString(entry, "id");
        optionalString(entry, "name");
        const PlaylistInfo* playlist = m_library.find(id);
        if (!playlist || playlist->source != source)
            throw RequestError::invalidParams("No " + source + " playlist with the id " + id);
        if (playlist->isFolder)
            throw RequestError::invalidParams(id + " is a folder, not a playlist");
        playlists.push_back(playlist);
    }
    return playlists;
}

// MARK: sync

std::optional<Server::Reply> Server::startSync(const std::string& id, const nlohmann::json& params)
{
    // Only a run still going is refused; a finished one is replaced below.
    if (m_sync && !m_sync->isFinished())
        return Reply::failure("sync_in_progress", "A sync is already running");
    SyncRun::Plan plan;
    // The selection and options are checked before the run counter moves, so rejected requests use
    // no run number.
    plan.playlists = selection(params);
    if (plan.playlists.empty())
        throw RequestError::invalidParams("selection is empty");
    checkOptions(member(params, "options"));
    {
        std::lock_guard lock(m_stateMutex);
        plan.config = m_config.safeConfig();
        plan.trashed = m_trashed;
    }
    const auto stamp = std::chrono::duration_cast<std::chrono::seconds>(
        std::chrono::system_clock::now().time_since_epoch())
                           .count();
    char runId[48];
    // The hex seconds and a counter keep ids distinct within one second; e.g. stamp 255 and the
    // third run give "run-ff-3". 48 bytes hold the widest case.
    std::snprintf(runId, sizeof runId, "run-%llx-%ld", static_cast<long long>(stamp), ++m_runCounter);
    plan.runId = runId;

    if (m_sync)
        m_sync->cancelAndWait(); // joins the finished thread
    m_sync = std::make_unique<SyncRun>(m_out, m_library, std::move(plan), m_switches.eventInterval());
    Json result = Json::object();
    result["runId"] = m_sync->runId();
    // The reply goes out before the run's first event (unless a delay holds it back).
    respond(id, "startSync", Reply::success(std::move(result)));
    // Started only after the reply has been handed to respond.
    m_sync->start();
    return std::nullopt;
}

void Server::cancelSync(const nlohmann::json& params)
{
    // A missing runId cancels whatever is running; a different one is ignored with a diagnostic.
    const auto runId = optionalString(params, "runId");
    if (!m_sync || m_sync->isFinished()) {
        diagnostic("cancelSync: no sync is running");
        return;
    }
    if (runId && *runId != m_sync->runId()) {
        diagnostic("cancelSync: run " + *runId + " is not the running one");
        return;
    }
    // Blocks this request loop until the run has stopped.
    m_sync->cancelAndWait();
}

void Server::reviewDecision(const nlohmann::json& params)
{
    // Kinds: candidate needs candidateId, url needs url, accept and skip need nothing else. Thrown
    // errors become diagnostics in handleRequest.
    const auto runId = optionalString(params, "runId");
    const std::string trackId = requiredString(params, "trackId");
    const auto& decision = member(params, "decision");
    if (!decision.is_object())
        throw RequestError::invalidParams("decision must be an object");
    SyncRun::Decision d;
    d.kind = requiredString(decision, "kind");
    if (d.kind == "candidate")
        d.value = requiredString(decision, "candidateId");
    else if (d.kind == "url")
        d.value = requiredString(decision, "url");
    else if (d.kind != "accept" && d.kind != "skip")
        throw RequestError::invalidParams("Unknown ReviewDecision kind: " + d.kind);
    // An unknown run, a foreign runId or a track that is not waiting all end as the same
    // diagnostic.
    if (!m_sync || (runId && *runId != m_sync->runId()) || !m_sync->decide(trackId, d))
        diagnostic("reviewDecision: no track waits under " + trackId);
}

// MARK: orphans

std::optional<Server::Reply> Server::listOrphans(const std::string&, const nlohmann::json& params)
{
    // The selection is checked before the lock; a missing outputDir reads as an empty string.
    const auto playlists = selection(params);
    std::lock_guard lock(m_stateMutex);
    const std::string outputDir = m_config.safeConfig().value("outputDir", "");
    Json paths = Json::array();
    for (const auto* playlist : playlists)
        for (auto& path : m_library.orphanPaths(*playlist, outputDir))
            if (!m_trashed.contains(path))
                paths.push_back(std::move(path));
    Json result = Json::object();
    result["paths"] = std::move(paths);
    return Reply::success(std::move(result));
}

std::optional<Server::Reply> Server::trashOrphans(const std::string&, const nlohmann::json& params)
{
    const auto& paths = member(params, "paths");
    if (!paths.is_array())
        throw RequestError::invalidParams("paths must be an array");
    // Every entry is checked before any is remembered, so a bad entry leaves m_trashed unchanged.
    for (const auto& path : paths)
        if (!path.is_string())
            throw RequestError::invalidParams("paths must hold strings");
    // Nothing on disk is touched: the paths are only remembered as gone.
    std::lock_guard lock(m_stateMutex);
    // Duplicates count toward trashed but are stored once: ["a","a"] answers 2 and remembers one
    // path.
    for (const auto& path : paths)
        m_trashed.insert(path.get<std::string>());
    Json result = Json::object();
    result["trashed"] = static_cast<std::int64_t>(paths.size());
    return Reply::success(std::move(result));
}

// MARK: doctor and tools

std::optional<Server::Reply> Server::runDoctor(const std::string&, const nlohmann::json&)
{
    std::lock_guard lock(m_stateMutex);
    Json result = Json::object();
    // The checks come from the doctor state and the current safe configuration.
    result["checks"] = m_doctor.checks(m_config.safeConfig());
    return Reply::success(std::move(result));
}

std::optional<Server::Reply> Server::doctorFix(const std::string&, const nlohmann::json& params)
{
    // The checkId is not checked against known checks here; m_doctor.fix decides what it does with
    // it.
    const std::string checkId = requiredString(params, "checkId");
    std::lock_guard lock(m_stateMutex);
    m_doctor.fix(checkId);
    return Reply::success(Json::object());
}

std::optional<Server::Reply> Server::provisionTools(const std::string& id, const nlohmann::json&)
{
    // Each tool goes through download (with percent), verify, install and done; the
    // answer follows the last event.
    const auto interval = m_switches.eventInterval();
    auto due = Scheduler::Clock::now();
    // push captures by reference safely because it runs only within this call; each event is
    // scheduled at due, then due advances.
    auto push = [&](Json data) {
        m_scheduler.at(
            due, [this, data = std::move(data)] { m_out.event("toolProgress", std::nullopt, data); });
        due += interval;
    };
    for (const char* tool : { "yt-dlp", "ffmpeg" }) {
        for (const double percent : { 0.0, 18.5, 42.0, 67.5, 91.0, 100.0 }) {
            Json data = Json::object();
            data["tool"] = tool;
            data["phase"] = "download";
            data["percent"] = percent;
            data["detail"] = std::string("Downloading ") + tool;
            push(std::move(data));
        }
        for (const char* phase : { "verify", "install", "done" }) {
            Json data = Json::object();
            data["tool"] = tool;
            data["phase"] = phase;
            // Only the done phase carries a percent besides the download steps; verify and install
            // have none.
            if (std::string_view(phase) == "done")
                data["percent"] = 100.0;
            data["detail"] = std::string_view(phase) == "verify" ? "Checking the signature"
                : std::string_view(phase) == "install"           ? "Installing"
                                                                 : "Ready";
            push(std::move(data));
        }
    }
    // due has moved past the last event, so the answer comes one interval after it, once the
    // doctor records the tools as installed.
    m_scheduler.at(due, [this, id] {
        {
            std::lock_guard lock(m_stateMutex);
            m_doctor.toolsInstalled();
        }
        Json result = Json::object();
        result["ok"] = true;
        result["tools"] = Json::array({ toolStatus("yt-dlp", "yt-dlp 2024.08.06 installed"),
            toolStatus("ffmpeg", "ffmpeg 6.1 installed") });
        respond(id, "provisionTools", Reply::success(std::move(result)));
    });
    return std::nullopt;
}

std::optional<Server::Reply> Server::testProxy(const std::string&, const nlohmann::json&)
{
    std::lock_guard lock(m_stateMutex);
    // at throws when the configuration has no proxy entry, which handleRequest answers as
    // "internal".
    const bool configured = m_config.safeConfig().at("proxy").value("configured", false);
    Json result = Json::object();
    result["ok"] = configured;
    result["detail"] = configured ? "Connected through nl-ams-04 in 84 ms" : "No VPN subscription is stored";
    return Reply::success(std::move(result));
}

std::optional<Server::Reply> Server::proxyInfo(const std::string&, const nlohmann::json&)
{
    std::lock_guard lock(m_stateMutex);
    // Same proxy test as testProxy; the node count is 12 when configured and 0 otherwise.
    const bool configured = m_config.safeConfig().at("proxy").value("configured", false);
    Json result = Json::object();
    result["ok"] = configured;
    result["nodeCount"] = configured ? 12 : 0;
    return Reply::success(std::move(result));
}

} // namespace mivo::standin
