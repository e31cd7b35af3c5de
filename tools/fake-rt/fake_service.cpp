#include "fake-rt/fake_service.h"

#include "fake-rt/gzip.h"
#include "fake-rt/padded_body.h"

#include <fmt/format.h>
#include <httplib.h>

#include <array>
#include <condition_variable>
#include <iostream>
#include <map>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>

namespace ovr::fakert
{

namespace
{

// Only these five paths get a handler; any other request matches no route.
constexpr std::array<std::string_view, 5> kPaths = {kAuthPath, kDeauthPath, kTrafficPath, kNearestMetarPath,
                                                    kWeatherPath};
constexpr std::size_t kServerThreads = 8;
constexpr auto kStartTimeout = std::chrono::seconds(5);
// Request bodies larger than 1 MiB (1 << 20 bytes) are rejected by the server.
constexpr std::size_t kMaxRequestBody = 1 << 20;
// What a trickling body sends per pause.
constexpr std::size_t kTrickleBytes = 16;

// What a scripted fault turns the endpoint's reply into.
struct Outgoing
{
    std::string body;
    std::string contentType = "application/json";
    int httpStatus = 200;
};

// set overwrites or adds keys before omit removes them, so a key in both ends up absent.
// statusAsText turns a number status into its text, e.g. 403 into "403". An httpStatus of 0 keeps
// 200. entry.status is filled only when the final status is still an integer. invalidJson keeps
// the first half of the text, e.g. 40 bytes become 20.
Outgoing shapeReply(const std::optional<Fault>& fault, nlohmann::json reply, LogEntry& entry)
{
    Outgoing out;
    if (fault)
    {
        for (const auto& [key, value] : fault->set.items())
        {
            reply[key] = value;
        }
        for (const std::string& key : fault->omit)
        {
            reply.erase(key);
        }
        if (fault->statusAsText && reply.contains("status"))
        {
            const nlohmann::json& status = reply["status"];
            reply["status"] = status.is_string() ? status.get<std::string>() : status.dump();
        }
        if (fault->httpStatus != 0)
        {
            out.httpStatus = fault->httpStatus;
        }
    }
    if (reply.contains("status") && reply["status"].is_number_integer())
    {
        entry.status = reply["status"].get<int>();
    }
    out.body = reply.dump();
    if (fault && fault->invalidJson)
    {
        // a prefix of an object never closes it
        out.body.resize(out.body.size() / 2);
    }
    return out;
}

} // namespace

// Default clock: wall time in seconds since the epoch, as a double.
double systemClock()
{
    using namespace std::chrono;
    return duration_cast<duration<double>>(system_clock::now().time_since_epoch()).count();
}

struct FakeRtService::Impl
{
    explicit Impl(Scenario scenario, Clock c) : clock(std::move(c)), core(std::move(scenario)) {}

    void serve(const httplib::Request& req, httplib::Response& res);
    std::optional<Fault> takeFault(const std::string& path, const FormFields& fields, double now);
    void queueFault(std::string path, Fault fault);
    void waitOrStop(std::chrono::milliseconds delay);
    bool stoppingNow();
    // A reply padded with blanks, or followed by blanks for ever.
    void sendPadded(const Fault& fault, bool compress, const Outgoing& out, httplib::Response& res);

    Clock clock;

    // guards the core, the faults and the observer
    mutable std::mutex mutex;
    ServiceCore core;
    // A fault with when it was queued and first used (the clock's seconds).
    struct QueuedFault
    {
        Fault fault;
        double added = 0.0;
        std::optional<double> firstUse{};
    };
    // One queue per path, plus the kEveryPath queue for any path. std::less<> allows lookup
    // without building a key string.
    std::map<std::string, std::vector<QueuedFault>, std::less<>> faults;
    std::function<void(const LogEntry&)> observer;
    RequestLog log;

    std::mutex stopMutex;
    std::condition_variable stopCv;
    bool stopping = false;

    // start and stop
    mutable std::mutex lifeMutex;
    std::unique_ptr<httplib::Server> server;
    std::thread listener;
    int port = 0;
};

// The caller must hold mutex. The exact path is searched before the wildcard queue, and each queue
// in insertion order. Entries whose lasting window ran out since their first use are erased:
// lasting 2 s first used at t = 10 is gone at the first request with now ≥ 12. Entries whose
// predicate rejects the fields, or whose after delay since queuing has not passed, are skipped. A
// positive times counts down, and the entry is erased at zero.
std::optional<Fault> FakeRtService::Impl::takeFault(const std::string& path, const FormFields& fields,
                                                    double now)
{
    for (const std::string& key : {path, std::string(kEveryPath)})
    {
        const auto queue = faults.find(key);
        if (queue == faults.end())
        {
            continue;
        }
        for (auto it = queue->second.begin(); it != queue->second.end();)
        {
            const Fault& f = it->fault;
            const double seconds = std::chrono::duration<double>(f.lasting).count();
            if (f.lasting.count() > 0 && it->firstUse && now >= *it->firstUse + seconds)
            {
                it = queue->second.erase(it);
                continue;
            }
            if ((f.when && !f.when(fields)) ||
                now < it->added + std::chrono::duration<double>(f.after).count())
            {
                ++it;
                continue;
            }
            if (!it->firstUse)
            {
                it->firstUse = now;
            }
            // Copied before the erase below, because f refers into the vector element being
            // removed.
            Fault taken = f;
            if (it->fault.times > 0 && --it->fault.times == 0)
            {
                queue->second.erase(it);
            }
            return taken;
        }
    }
    return std::nullopt;
}

// Gzip is applied when the fault asks for it or the client accepted it. The content provider stops
// the transfer once the service is stopping or the padded body has no bytes left at the offset.
void FakeRtService::Impl::sendPadded(const Fault& fault, bool compress, const Outgoing& out,
                                     httplib::Response& res)
{
    const bool gzip = fault.gzip || compress;
    auto body = std::make_shared<PaddedBody>(out.body, fault.padMiB, fault.endless, gzip);
    if (gzip)
    {
        res.set_header("Content-Encoding", "gzip");
    }
    const auto piece = [this, body](std::size_t offset, std::size_t length, httplib::DataSink& sink)
    {
        if (stoppingNow())
        {
            return false;
        }
        const std::string_view bytes = body->at(offset, length);
        return !bytes.empty() && sink.write(bytes.data(), bytes.size());
    };
    if (body->endless())
    {
        // No length: the client reads until it gives up or the service stops.
        res.set_chunked_content_provider(out.contentType, [piece](std::size_t offset, httplib::DataSink& sink)
                                         { return piece(offset, kMebibyte, sink); });
        return;
    }
    res.set_content_provider(static_cast<std::size_t>(body->size()), out.contentType, piece);
}

bool FakeRtService::Impl::stoppingNow()
{
    const std::scoped_lock lock(stopMutex);
    return stopping;
}

// Sleeps at most kMaxFaultDelay, and wakes early once stop() sets stopping.
void FakeRtService::Impl::waitOrStop(std::chrono::milliseconds delay)
{
    std::unique_lock lock(stopMutex);
    stopCv.wait_for(lock, std::min(delay, kMaxFaultDelay), [&] { return stopping; });
}

// Fault lookup, the core's answer and the reply text are all produced under mutex. The observer is
// copied there and called after the lock is released, together with the log entry. The delay is
// served after logging, so the request is recorded before the client sees anything.
void FakeRtService::Impl::serve(const httplib::Request& req, httplib::Response& res)
{
    LogEntry entry;
    entry.path = req.path;
    entry.body = req.body;
    entry.fields = parseFormBody(req.body);
    entry.contentType = req.get_header_value("Content-Type");
    entry.acceptEncoding = req.get_header_value("Accept-Encoding");

    std::optional<Fault> fault;
    Outgoing out;
    std::function<void(const LogEntry&)> notify;
    bool compress = false;
    {
        std::lock_guard lock(mutex);
        // The documented service compresses whenever the client accepts it.
        compress = core.scenario().strict && entry.acceptEncoding.find("gzip") != std::string::npos;
        entry.time = clock();
        fault = takeFault(entry.path, entry.fields, entry.time);
        entry.faulted = fault.has_value();
        // A raw body bypasses both JSON and the core; it defaults to text/html and HTTP 200.
        if (fault && fault->rawBody)
        {
            out.body = *fault->rawBody;
            out.contentType = fault->contentType.empty() ? "text/html" : fault->contentType;
            out.httpStatus = fault->httpStatus != 0 ? fault->httpStatus : 200;
        }
        else if (fault && fault->status)
        {
            const nlohmann::json refusal{{"status", *fault->status},
                                         {"message", fault->message.value_or(statusMessage(*fault->status))}};
            out = shapeReply(fault, refusal, entry);
        }
        else
        {
            // Only requests without a raw or refusal fault reach the core, so faulted requests do
            // not change its state.
            ServiceReply reply = core.handle(entry.path, entry.fields, entry.time);
            entry.aircraft = std::move(reply.aircraft);
            out = shapeReply(fault, std::move(reply.body), entry);
        }
        entry.httpStatus = out.httpStatus;
        entry.reply = out.body;
        notify = observer;
    }
    log.add(entry);
    if (notify)
    {
        notify(entry);
    }

    if (fault && fault->delay.count() > 0)
    {
        waitOrStop(fault->delay);
    }
    res.status = out.httpStatus;
    if (fault && fault->retryAfter)
    {
        res.set_header("Retry-After", *fault->retryAfter);
    }
    if (fault && (fault->padMiB > 0 || fault->endless))
    {
        sendPadded(*fault, compress, out, res);
        return;
    }
    // An empty body is not compressed unless the fault demands gzip.
    if ((fault && fault->gzip) || (compress && !out.body.empty()))
    {
        out.body = gzipCompress(out.body);
        res.set_header("Content-Encoding", "gzip");
    }
    if (fault && fault->dropConnection)
    {
        // a declared length that never arrives: the client sees the
        // connection close in the middle of the reply
        res.set_content_provider(std::max<std::size_t>(out.body.size(), 1), out.contentType,
                                 [](std::size_t, std::size_t, httplib::DataSink&) { return false; });
        return;
    }
    if (out.body.empty())
    {
        res.set_content("", out.contentType);
        return;
    }
    // A provider with a length is sent as it is; a plain body would be
    // compressed by the server whenever the client accepts gzip, and the
    // fault script decides about that.
    auto payload = std::make_shared<std::string>(std::move(out.body));
    if (fault && fault->trickle.count() > 0)
    {
        // a few bytes per pause; a stopping service cuts the pauses short
        const std::chrono::milliseconds pause = fault->trickle;
        res.set_content_provider(
            payload->size(), out.contentType,
            [this, payload, pause](std::size_t offset, std::size_t length, httplib::DataSink& sink)
            {
                waitOrStop(pause);
                // At most 16 bytes per call, after each pause. The server calls again from the new
                // offset until the declared length is sent.
                return sink.write(payload->data() + offset, std::min(length, kTrickleBytes));
            });
        return;
    }
    res.set_content_provider(payload->size(), out.contentType,
                             [payload](std::size_t offset, std::size_t length, httplib::DataSink& sink)
                             { return sink.write(payload->data() + offset, length); });
}

// Faults from the scenario are queued here, so their after delays count from construction. No
// clock given means systemClock.
FakeRtService::FakeRtService(Scenario scenario, Clock clock)
    : m_impl(std::make_unique<Impl>(std::move(scenario), clock ? std::move(clock) : Clock(systemClock)))
{
    for (const PathFault& f : m_impl->core.scenario().faults)
    {
        m_impl->queueFault(f.path, f.fault);
    }
}

FakeRtService::~FakeRtService()
{
    stop();
}

// Throws if already running. The stopping flag is cleared so a restarted service does not cut
// replies short. A port of 0 binds any free port and returns it. The method polls every 1 ms for
// up to 5 s until the listener runs, otherwise it tears the server down and throws.
int FakeRtService::start(int port)
{
    Impl& d = *m_impl;
    std::lock_guard life(d.lifeMutex);
    if (d.server)
    {
        throw std::logic_error("fake-rt: already running");
    }
    {
        std::lock_guard lock(d.stopMutex);
        d.stopping = false;
    }
    auto server = std::make_unique<httplib::Server>();
    server->new_task_queue = [] { return new httplib::ThreadPool(kServerThreads); };
    // One request per connection, as the clients ask for, and short socket
    // time-outs, so that stopping never waits on an idle connection.
    server->set_keep_alive_max_count(1);
    server->set_keep_alive_timeout(1);
    server->set_read_timeout(2, 0);
    server->set_write_timeout(2, 0);
    server->set_payload_max_length(kMaxRequestBody);
    for (std::string_view path : kPaths)
    {
        server->Post(std::string(path),
                     [&d](const httplib::Request& req, httplib::Response& res)
                     {
                         try
                         {
                             d.serve(req, res);
                         }
                         catch (const std::exception& e)
                         {
                             std::cerr << "fake-rt: " << req.path << ": " << e.what() << std::endl;
                             res.status = 500;
                             res.set_content(fmt::format("fake-rt internal error: {}", e.what()),
                                             "text/plain");
                         }
                     });
    }
    const int bound = port == 0 ? server->bind_to_any_port("127.0.0.1")
                                : (server->bind_to_port("127.0.0.1", port) ? port : -1);
    if (bound <= 0)
    {
        throw std::runtime_error(fmt::format("fake-rt: cannot listen on 127.0.0.1:{}", port));
    }
    httplib::Server* raw = server.get();
    d.server = std::move(server);
    d.port = bound;
    d.listener = std::thread([raw] { raw->listen_after_bind(); });
    const auto deadline = std::chrono::steady_clock::now() + kStartTimeout;
    while (!raw->is_running())
    {
        if (std::chrono::steady_clock::now() > deadline)
        {
            raw->stop();
            d.listener.join();
            d.server.reset();
            d.port = 0;
            throw std::runtime_error("fake-rt: the server did not start");
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return bound;
}

// Does nothing when not running. stopping is set and waiters are notified before server->stop(),
// so delayed, trickling and endless replies return and the listener can be joined.
void FakeRtService::stop()
{
    Impl& d = *m_impl;
    std::lock_guard life(d.lifeMutex);
    if (!d.server)
    {
        return;
    }
    {
        std::lock_guard lock(d.stopMutex);
        d.stopping = true;
    }
    d.stopCv.notify_all();
    d.server->stop();
    d.listener.join();
    d.server.reset();
    d.port = 0;
}

bool FakeRtService::running() const
{
    std::lock_guard life(m_impl->lifeMutex);
    return m_impl->server != nullptr;
}

int FakeRtService::port() const
{
    std::lock_guard life(m_impl->lifeMutex);
    return m_impl->port;
}

std::string FakeRtService::baseUrl() const
{
    return fmt::format("http://127.0.0.1:{}", port());
}

// Stamps the fault with the current clock as its queuing time. Callers hold mutex, except the
// constructor, which runs before any request.
void FakeRtService::Impl::queueFault(std::string path, Fault fault)
{
    faults[std::move(path)].push_back(QueuedFault{std::move(fault), clock(), std::nullopt});
}

void FakeRtService::addFault(std::string path, Fault fault)
{
    std::lock_guard lock(m_impl->mutex);
    m_impl->queueFault(std::move(path), std::move(fault));
}

void FakeRtService::clearFaults()
{
    std::lock_guard lock(m_impl->mutex);
    m_impl->faults.clear();
}

std::vector<LogEntry> FakeRtService::log() const
{
    return m_impl->log.entries();
}

std::vector<LogEntry> FakeRtService::log(std::string_view path) const
{
    return m_impl->log.entries(path);
}

void FakeRtService::clearLog()
{
    m_impl->log.clear();
}

void FakeRtService::onRequest(std::function<void(const LogEntry&)> observer)
{
    std::lock_guard lock(m_impl->mutex);
    m_impl->observer = std::move(observer);
}

Scenario FakeRtService::scenario() const
{
    std::lock_guard lock(m_impl->mutex);
    return m_impl->core.scenario();
}

// Copies the scenario, lets the callback edit the copy and sets it back, all under mutex, so a
// request sees either the old or the new scenario as a whole.
void FakeRtService::changeScenario(const std::function<void(Scenario&)>& change)
{
    std::lock_guard lock(m_impl->mutex);
    Scenario s = m_impl->core.scenario();
    change(s);
    m_impl->core.setScenario(std::move(s));
}

void FakeRtService::setQnh(nlohmann::json qnh)
{
    changeScenario([&](Scenario& s) { s.qnhJson = qnh.dump(); });
}

void FakeRtService::setRateLimits(int rrl, int wrrl)
{
    changeScenario(
        [&](Scenario& s)
        {
            s.rrl = rrl;
            s.wrrl = wrrl;
        });
}

void FakeRtService::setBadEntries(int count)
{
    changeScenario([&](Scenario& s) { s.traffic.badEntries = count; });
}

std::vector<Session> FakeRtService::sessions() const
{
    std::lock_guard lock(m_impl->mutex);
    return m_impl->core.sessions();
}

TrafficGenerator FakeRtService::generator() const
{
    std::lock_guard lock(m_impl->mutex);
    return m_impl->core.generator();
}

} // namespace ovr::fakert
