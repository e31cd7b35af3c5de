#include "scanners/liveries_scan.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <tuple>

#include <fmt/format.h>
#include <pugixml.hpp>

#include "core/code_pool.h"
#include "core/encoding.h"
#include "core/files.h"
#include "core/globals.h"
#include "core/log.h"
#include "core/meta_info.h"
#include "core/parameters.h"
#include "core/paths.h"
#include "core/setting_path.h"
#include "core/status_line.h"
#include "core/stop_request.h"
#include "core/text.h"
#include "core/text_convert.h"
#include "core/text_lines.h"
#include "core/user_error.h"
#include "core/window_repaint.h"
#include "core/xml.h"
#include "liveries/dont_use_titles.h"
#include "scanners/aircraft_cfg.h"
#include "scanners/folder_visits.h"
#include "scanners/package_scans.h"
#include "scanners/scan_lists.h"

namespace ovr
{

namespace fs = std::filesystem;

namespace
{

// A file's readers: from its bytes, which the walk reads, when there is one
// (a reader a test puts in place reads by the path).
struct Readers
{
    detail::LiveryReader byPath;
    detail::LiveryBytesReader byBytes;
};
constexpr Readers kOrdinaryReaders{
    [](std::uint32_t folderNumber, const fs::path& file)
    { return lf_searchLiveriesinFile(folderNumber, file); },
    [](std::uint32_t folderNumber, const fs::path& file, const CfgFileBytes& read)
    { return lf_searchLiveriesinFile(folderNumber, file, &read); }};
constexpr Readers kIvaoReaders{[](std::uint32_t folderNumber, const fs::path& file)
                               { return lf_searchLiveriesinIVAOFile(folderNumber, file); },
                               [](std::uint32_t folderNumber, const fs::path& file, const CfgFileBytes& read)
                               { return lf_searchLiveriesinIVAOFile(folderNumber, file, &read); }};
Readers g_ordinaryReaders = kOrdinaryReaders;
Readers g_ivaoReaders = kIvaoReaders;

// How often the final wait for a worker says it is still waiting.
constexpr std::chrono::seconds kStillWaitingEvery{10};

constexpr std::string_view kSkipFragments[] = {
    "airport", "lvfr", "mkstudios", "simwings", "fsdreamteam", "navigraph", "flytampa", "inibuilds", "_CVT_"};

bool lf_holdsSkipFragment(std::string_view text)
{
    return std::any_of(std::begin(kSkipFragments), std::end(kSkipFragments),
                       [&](std::string_view fragment) { return gf_contains(text, fragment); });
}

// What comes between a folder's path and a name in it, below the root.
constexpr char kSeparator = static_cast<char>(fs::path::preferred_separator);

// The first entry of the Community folder whose name holds one of the
// fragments and not "_CVT_".
void lf_findPackage(const fs::path& community, std::vector<fs::path>& folders,
                    std::initializer_list<std::string_view> fragments, std::string_view found)
{
    std::error_code ec;
    const std::vector<fs::directory_entry> entries = gf_sortedFolderEntries(community, ec);
    if (ec)
        throw fs::filesystem_error("directory_iterator::directory_iterator", community, ec);
    for (const fs::directory_entry& entry : entries)
    {
        const std::string name = gf_pathToUtf8(entry.path().filename());
        if (gf_contains(name, "_CVT_"))
            continue;
        if (std::none_of(fragments.begin(), fragments.end(),
                         [&](std::string_view fragment) { return gf_contains(name, fragment); }))
            continue;
        gf_log(fmt::format(fmt::runtime(found), gf_pathToUtf8(entry.path())));
        folders.push_back(entry.path());
        return;
    }
}

// What one worker read from one file. A reader's failure travels as its
// text, not as the exception: an exception shared between the worker that
// drops the task and the walk that reports it is freed on whichever thread
// lets go last, which the thread checker cannot follow into the runtime.
struct FileResult
{
    std::list<LiveryData> liveries;
    std::string error; // empty when the file was read
};

// Tells the walk that a worker has done a step of a batch. Set under its
// lock, so that the walk, which frees the batch once it sees it set, cannot
// free it while the worker still touches it; only a walk that finds it not
// set yet waits in the system.
class DoneFlag
{
  public:
    void set()
    {
        std::lock_guard lock(m_mutex);
        m_done = true;
        m_doneChanged.notify_one();
    }

    // False when the time passed first.
    bool waitFor(std::chrono::milliseconds time)
    {
        std::unique_lock lock(m_mutex);
        return m_doneChanged.wait_for(lock, time, [this] { return m_done; });
    }

  private:
    std::mutex m_mutex;
    std::condition_variable m_doneChanged;
    bool m_done = false;
};

// One file of a batch: read ahead of its parse when its reader takes the
// bytes (its bytes are those of the batch from `begin` to `end`), else read
// by its reader from the path.
struct BatchFile
{
    std::string path;
    detail::LiveryReader byPath = nullptr;
    detail::LiveryBytesReader byBytes = nullptr;
    std::size_t begin = 0;
    std::size_t end = 0;
    bool read = false;
};

// The files of one hand-over, read and then parsed in walk order. Each step
// is done by whoever claims it first: a worker, or the walk when it needs
// the batch's liveries and no worker has begun the step; `parsing` is the
// index of the file its worker is on, for the walk's "still waiting".
struct FileBatch
{
    bool claimRead() { return !readClaimed.exchange(true, std::memory_order_acq_rel); }
    bool claimParse() { return !parseClaimed.exchange(true, std::memory_order_acq_rel); }

    std::uint32_t folderNumber = 0;
    std::vector<BatchFile> files;
    std::string bytes; // the files read ahead, one after the other
    std::atomic<bool> readClaimed{false};
    std::atomic<bool> parseClaimed{false};
    std::atomic<std::size_t> parsing{0};
    std::vector<FileResult> results; // by whoever claimed the parse
    DoneFlag readDone;               // set by a worker that claimed the read
    DoneFlag done;                   // set by a worker that claimed the parse
};

// Room for a batch of files of the usual size: it grows for larger ones.
constexpr std::size_t kBatchBytesReserved = 32 * 1024;

void lf_readBatch(FileBatch& batch)
{
    batch.bytes.reserve(kBatchBytesReserved);
    for (BatchFile& file : batch.files)
    {
        if (!file.byBytes)
            continue;
        file.begin = batch.bytes.size();
        file.read = gf_appendFileBytes(file.path, batch.bytes);
        if (!file.read)
            batch.bytes.resize(file.begin);
        file.end = batch.bytes.size();
    }
}

std::vector<FileResult> lf_parseBatch(FileBatch& batch)
{
    std::vector<FileResult> results(batch.files.size());
    for (std::size_t i = 0; i < batch.files.size(); ++i)
    {
        const BatchFile& file = batch.files[i];
        batch.parsing.store(i);
        try
        {
            const fs::path path = gf_utf8ToPath(file.path);
            if (file.byBytes)
            {
                const CfgFileBytes read{
                    std::string_view(batch.bytes).substr(file.begin, file.end - file.begin), file.read};
                results[i].liveries = file.byBytes(batch.folderNumber, path, read);
            }
            else
            {
                results[i].liveries = file.byPath(batch.folderNumber, path);
            }
        }
        catch (const std::exception& e)
        {
            results[i].error = e.what();
            if (results[i].error.empty())
                results[i].error = "unknown error";
        }
        catch (...)
        {
            // Nothing may leave a worker's thread.
            results[i].error = "unknown error";
        }
    }
    return results;
}

// The scan's workers: a fixed set of threads that read the files of the
// batches the walk hands out and parse them, in the order handed out. The
// walk's own thread is one of the scan's workers: the threads are one fewer,
// and without any the walk reads and parses every batch itself, in walk
// order. One thread reads (the first) and the others parse: threads of one
// process that open files at the same time wait for each other in the
// system (its table of open files), and each further thread listing or
// reading beside the walk cost a fifth more of every one's system calls.
// The reader parses what it read itself while nothing waits to be read. A
// thread is woken only when more batches wait than its kind has busy
// threads: each wake-up costs about as much as parsing a few files.
class ScanWorkers
{
  public:
    // Throws std::system_error when a thread cannot be started; the threads
    // started before it are ended.
    explicit ScanWorkers(std::size_t threads)
    {
        try
        {
            for (std::size_t i = 0; i < threads; ++i)
                m_threads.emplace_back([this, i] { i == 0 ? runReader() : runParser(); });
        }
        catch (...)
        {
            stop();
            throw;
        }
    }
    ~ScanWorkers() { stop(); }
    ScanWorkers(const ScanWorkers&) = delete;
    ScanWorkers& operator=(const ScanWorkers&) = delete;

    // Without threads nothing is kept: the walk claims every step itself.
    void submit(std::shared_ptr<FileBatch> batch)
    {
        if (m_threads.empty())
            return;
        bool wake = false;
        {
            std::lock_guard lock(m_mutex);
            m_toRead.push_back(std::move(batch));
            wake = m_readerIdle;
        }
        if (wake)
            m_readerWake.notify_one();
    }

  private:
    void runReader()
    {
        std::unique_lock lock(m_mutex);
        for (;;)
        {
            m_readerIdle = true;
            m_readerWake.wait(lock, [this] { return m_stopping || !m_toRead.empty(); });
            m_readerIdle = false;
            if (m_toRead.empty())
            {
                // The parsers end after the last batch the reader hands over.
                m_readerEnded = true;
                m_parserWake.notify_all();
                return;
            }
            std::shared_ptr<FileBatch> batch = std::move(m_toRead.front());
            m_toRead.pop_front();
            lock.unlock();
            if (!batch->claimRead())
            {
                // The walk reads it, and parses it then.
                lock.lock();
                continue;
            }
            lf_readBatch(*batch);
            batch->readDone.set();
            lock.lock();
            if (!m_toRead.empty() && m_threads.size() > 1)
            {
                m_toParse.push_back(std::move(batch));
                if (m_idleParsers > 0 && m_toParse.size() > m_threads.size() - 1 - m_idleParsers)
                    m_parserWake.notify_one();
                continue;
            }
            lock.unlock();
            lf_parseClaimed(std::move(batch));
            lock.lock();
        }
    }

    void runParser()
    {
        std::unique_lock lock(m_mutex);
        for (;;)
        {
            ++m_idleParsers;
            m_parserWake.wait(lock, [this] { return m_readerEnded || !m_toParse.empty(); });
            --m_idleParsers;
            if (m_toParse.empty())
                return;
            std::shared_ptr<FileBatch> batch = std::move(m_toParse.front());
            m_toParse.pop_front();
            lock.unlock();
            lf_parseClaimed(std::move(batch));
            lock.lock();
        }
    }

    // Parses the batch unless the walk has begun it. The walk frees what it
    // made: the batch is its own to let go once it is done.
    static void lf_parseClaimed(std::shared_ptr<FileBatch> batch)
    {
        if (!batch->claimParse())
            return;
        FileBatch& parsed = *batch;
        parsed.results = lf_parseBatch(parsed);
        batch.reset();
        parsed.done.set();
    }

    // Every handed-out batch is read and parsed before the threads end: the
    // reader ends when nothing is left to read, the parsers when it has ended
    // and nothing is left to parse.
    void stop()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stopping = true;
            if (m_threads.empty())
                m_readerEnded = true;
        }
        m_readerWake.notify_all();
        for (std::thread& thread : m_threads)
            if (thread.joinable())
                thread.join();
        m_threads.clear();
    }

    std::mutex m_mutex;
    std::condition_variable m_readerWake;
    std::condition_variable m_parserWake;
    std::deque<std::shared_ptr<FileBatch>> m_toRead;
    std::deque<std::shared_ptr<FileBatch>> m_toParse;
    bool m_readerIdle = false;
    bool m_readerEnded = false;
    std::size_t m_idleParsers = 0;
    bool m_stopping = false;
    std::vector<std::thread> m_threads;
};

// One folder's entries as the walk takes them, in name order: its
// aircraft.cfg files and the folders it may enter.
struct FolderListing
{
    struct Entry
    {
        // The text the listing made, moved on, never copied: a path object
        // would cost an allocation per component of it.
        std::string path;
        bool aircraftCfg = false; // else a folder the walk may enter
        bool link = false;
    };
    std::error_code error;
    std::vector<Entry> entries;
};

// `prefix`: the folder's path and the separator before a name in it.
// `prefixSkipped`: whether a skip fragment is in that path; only the root's
// can hold one (a folder whose path holds one is not entered).
FolderListing lf_listFolder(std::string_view prefix, bool prefixSkipped = false)
{
    FolderListing listing;
    std::vector<ListedEntry> entries;
    // The listing's own file types save a status query per entry; a link is
    // followed.
    listing.error = gf_listFolder(prefix, "aircraft.cfg", entries);
    if (listing.error)
        return listing;
    listing.entries.reserve(entries.size());
    for (ListedEntry& entry : entries)
    {
        FolderListing::Entry taken;
        if (entry.folder)
        {
            const std::string& text = entry.path;
            // Skipped by a fragment or by the path's length. No fragment holds
            // a separator: one is in the folder's own path or in the entry's
            // name.
            if (prefixSkipped || lf_holdsSkipFragment(std::string_view(text).substr(prefix.size())) ||
                text.size() >= kMaxWalkPathBytes)
                continue;
#ifdef _WIN32
            // The Windows library reports neither a junction nor a link as a
            // symlink: every folder is resolved, so that a loop is still
            // entered once.
            taken.link = true;
#else
            taken.link = entry.link;
#endif
        }
        else
        {
            taken.aircraftCfg = true;
        }
        taken.path = std::move(entry.path);
        listing.entries.push_back(std::move(taken));
    }
    return listing;
}

// The walk of one package folder: the batch it is filling, the batches
// handed out and not yet collected, and the workers.
class ScanWalk
{
  public:
    // Files per hand-over: enough that a hand-over costs little beside the
    // reading of its files, few enough that every worker gets some in a
    // folder of a few hundred aircraft.
    static constexpr std::size_t kFilesPerBatch = 16;

    ScanWalk(std::size_t workers, std::uint32_t folderNumber)
        : m_maxPending(2 * workers), m_folderNumber(folderNumber), m_workers(workers - 1)
    {
    }
    ScanWalk(const ScanWalk&) = delete;
    ScanWalk& operator=(const ScanWalk&) = delete;

    void add(std::string file)
    {
        if (!m_filling)
        {
            m_filling = std::make_shared<FileBatch>();
            m_filling->folderNumber = m_folderNumber;
        }
        FileBatch& batch = *m_filling;
        const Readers& readers = gf_contains(file, "ivao_x-csl") || gf_contains(file, "IVAO_MTL")
                                     ? g_ivaoReaders
                                     : g_ordinaryReaders;
        BatchFile& added = batch.files.emplace_back();
        added.byPath = readers.byPath;
        added.byBytes = readers.byBytes;
        added.path = std::move(file);
        if (batch.files.size() >= kFilesPerBatch)
            handOver();
    }

    // Hands out the batch being filled; then, while more than two batches
    // per worker are not collected, takes the oldest.
    void handOver()
    {
        if (m_filling && !m_filling->files.empty())
        {
            g_runningScanTasks.fetch_add(static_cast<std::int32_t>(m_filling->files.size()));
            m_pending.push_back(m_filling);
            m_workers.submit(std::move(m_filling));
            m_filling.reset();
        }
        while (m_pending.size() > m_maxPending)
            collectOldest("liveries inner search aborted: ");
    }

    // Hands out what is left and takes every result.
    void finish(std::string_view failure)
    {
        handOver();
        while (!m_pending.empty())
            collectOldest(failure);
    }

  private:
    // Reads and parses the oldest batch unless a worker has begun it, else
    // waits for it (no deadline: its readers must end before the scan does),
    // and takes its liveries. A reader that failed loses only its own file.
    void collectOldest(std::string_view failure)
    {
        FileBatch& oldest = *m_pending.front();
        if (oldest.claimRead())
            lf_readBatch(oldest);
        else
            while (!oldest.readDone.waitFor(kStillWaitingEvery))
                gf_log(fmt::format("liveries scan still waiting for {}", oldest.files.front().path));
        if (oldest.claimParse())
        {
            oldest.results = lf_parseBatch(oldest);
        }
        else
        {
            while (!oldest.done.waitFor(kStillWaitingEvery))
            {
                const std::size_t parsing = std::min(oldest.parsing.load(), oldest.files.size() - 1);
                gf_log(fmt::format("liveries scan still waiting for {}", oldest.files[parsing].path));
            }
        }
        for (std::size_t i = 0; i < oldest.results.size(); ++i)
        {
            FileResult& read = oldest.results[i];
            if (read.error.empty())
            {
                for (LiveryData& livery : read.liveries)
                    g_liveries.push_back(std::move(livery));
            }
            else
            {
                gf_logWarning(fmt::format("{}{}, file: {}", failure, read.error, oldest.files[i].path));
            }
        }
        m_pending.pop_front();
    }

    std::size_t m_maxPending;
    std::uint32_t m_folderNumber;
    std::shared_ptr<FileBatch> m_filling;
    std::deque<std::shared_ptr<FileBatch>> m_pending;
    // Last: its threads end before the batches they may still hold are freed.
    ScanWorkers m_workers;
};

// The walk of one folder, depth first in name order; the names in the
// listing start at `nameAt`. False when the walk must end (an iteration
// error).
bool lf_walk(const std::string& root, std::string_view folder, std::size_t nameAt, const std::string& real,
             FolderListing listing, ScanWalk& walk, FolderVisits& visits)
{
    if (listing.error)
    {
        gf_logWarning(
            fmt::format("liveries search in {} stopped at {}: {}", root, folder, listing.error.message()));
        return false;
    }
    for (FolderListing::Entry& entry : listing.entries)
    {
        if (entry.aircraftCfg)
        {
            // A file is no folder: nothing below needs its entry.
            walk.add(std::move(entry.path));
            continue;
        }
        const std::string& path = entry.path;
        std::string entryReal;
        if (!visits.enterListed(real, path, std::string_view(path).substr(nameAt), entry.link, entryReal))
            continue;
        if (!lf_walk(root, path, path.size() + 1, entryReal, lf_listFolder(path + kSeparator), walk, visits))
            return false;
    }
    return true;
}

// The file is UTF-8 XML: a text that is not UTF-8 came from a file read
// raw, and is taken as the Windows-1252 text it then is.
std::string lf_xmlText(const std::string& text)
{
    return gf_isValidUtf8(text) ? text : gf_acpToUtf8(text);
}

std::string lf_codeText(const CodePool& pool, std::uint16_t id)
{
    return id < pool.size() ? pool.text(id) : std::string();
}

// Makes output/errors when it is missing (its parent must exist); false,
// with a warning, when it cannot be made.
bool lf_makeErrorsFolder()
{
    std::error_code ec;
    if (fs::is_directory(g_outputErrorsPath, ec) || fs::create_directory(g_outputErrorsPath, ec))
        return true;
    gf_logWarning(fmt::format("could not create {} ({})", gf_pathToUtf8(g_outputErrorsPath), ec.message()));
    return false;
}

// True when the list was written: only then does the log send the user to it.
bool lf_writeList(std::list<std::string>& list, const fs::path& file, bool unique, bool makeFolder)
{
    list.sort();
    if (unique)
        list.unique();
    if (makeFolder && !lf_makeErrorsFolder())
        return false;
    return gf_writeLines(std::vector<std::string>(list.begin(), list.end()), file);
}

// ", see <file>" for a list that was written, nothing for one that was not.
std::string lf_see(bool written, const fs::path& file)
{
    return written ? ", see " + gf_pathToUtf8(file) : std::string();
}

} // namespace

namespace detail
{

void setLiveryReaders(LiveryReader ordinary, LiveryReader ivao)
{
    g_ordinaryReaders = ordinary ? Readers{ordinary, nullptr} : kOrdinaryReaders;
    g_ivaoReaders = ivao ? Readers{ivao, nullptr} : kIvaoReaders;
}

} // namespace detail

void lf_findAigFolder(const fs::path& community, std::vector<fs::path>& folders)
{
    lf_findPackage(community, folders, {"aig-aitraffic-oci"}, "Automatic AIG scan found folder: '{}'");
}

void lf_findFsltlFolder(const fs::path& community, std::vector<fs::path>& folders)
{
    lf_findPackage(community, folders, {"fsltl-traffic-base"}, "Automatic FSLTL scan found folder: '{}'");
}

void lf_findJfFolder(const fs::path& community, std::vector<fs::path>& folders)
{
    lf_findPackage(community, folders, {"justflight-aircraft-traffic-fleet", "justflight-fstraffic-module"},
                   "Automatic JF scan found folder: '{}'");
}

void lf_findIvaoMtlFolder(const fs::path& community, std::vector<fs::path>& folders)
{
    lf_findPackage(community, folders, {"IVAO_MTL"}, "Automatic IVAO_MTL scan found folder: '{}'");
}

void lf_findUserAiTrafficFolder(const fs::path& community, std::vector<fs::path>& folders)
{
    lf_findPackage(community, folders, {"user-aitraffic"},
                   "Automatic user-aitraffic scan found folder: '{}'");
}

void lf_findAIPackagesAutomatically(const fs::path& community, std::vector<fs::path>& folders)
{
    if (!gf_choiceIndex(AI_PACKAGE_SELECTOR))
        throw std::runtime_error(fmt::format("{} not set", AI_PACKAGE_SELECTOR.name));
    // Each choice names its packages in the order they are looked for.
    using Finder = void (*)(const fs::path&, std::vector<fs::path>&);
    static const std::map<std::string, Finder, std::less<>> kFinders{{"AIG", &lf_findAigFolder},
                                                                     {"FSLTL", &lf_findFsltlFolder},
                                                                     {"JF", &lf_findJfFolder},
                                                                     {"MTL", &lf_findIvaoMtlFolder}};
    for (const std::string& word : gf_splitCommaList(AI_PACKAGE_SELECTOR.value()))
    {
        const auto finder = kFinders.find(word);
        if (finder != kFinders.end())
            finder->second(community, folders);
    }
    lf_findUserAiTrafficFolder(community, folders);
}

void lf_checkLfolders(std::vector<fs::path>& folders)
{
    for (const StringParameter* parameter : g_liveryFolders)
    {
        const std::string value = parameter->value();
        if (value.empty())
            continue;
        const fs::path path = gf_settingPath(*parameter);
        if (!fs::exists(path))
        {
            gf_logWarning(fmt::format("{}: '{}' does not exist", parameter->name, value));
            throw UserErrorException(
                kMissingLfolderError,
                fmt::format("the path pointed to by parameter '{}' does not exist, see Log.txt!",
                            parameter->name));
        }
        folders.push_back(path);
    }
}

void lf_scanFolder4Liveries(std::uint32_t folderNumber, const fs::path& folder)
{
    std::optional<ScanWalk> walk;
    try
    {
        walk.emplace(static_cast<std::size_t>(std::max(g_maxScanTasks.load(), 1)), folderNumber);
        FolderVisits visits;
        // A root that does not resolve is still listed (and its failure
        // reported); its folders are then resolved one by one.
        fs::path resolved;
        std::string real;
        if (visits.enter(folder, resolved))
            real = gf_pathToUtf8(resolved);
        // The root's names follow it as the path's own operator puts them.
        std::string prefix = gf_pathToUtf8(folder / "x");
        prefix.pop_back();
        const std::string root = gf_pathToUtf8(folder);
        lf_walk(root, root, prefix.size(), real, lf_listFolder(prefix, lf_holdsSkipFragment(prefix)), *walk,
                visits);
    }
    catch (const std::exception& e)
    {
        gf_logWarning(
            fmt::format("liveries search in {} aborted, cause: {}", gf_pathToUtf8(folder), e.what()));
    }
    if (walk)
        walk->finish("liveries search aborted, futs outer, ");
}

void gf_prioritizeLiveries()
{
    std::map<std::tuple<std::uint16_t, std::uint16_t, std::uint16_t>, std::int16_t> lowest;
    for (const LiveryData& livery : g_liveries)
    {
        const auto key = std::make_tuple(livery.key.airline, livery.key.secondAirline, livery.key.model);
        const auto [it, added] = lowest.emplace(key, livery.folder);
        if (!added && livery.folder < it->second)
            it->second = livery.folder;
    }
    std::erase_if(
        g_liveries,
        [&](const LiveryData& livery)
        {
            return livery.folder >
                   lowest[std::make_tuple(livery.key.airline, livery.key.secondAirline, livery.key.model)];
        });
}

std::size_t lf_removeDuplicateLiveries()
{
    const auto same = [](const LiveryData& x, const LiveryData& y)
    {
        return x.title == y.title && x.key.airline == y.key.airline &&
               x.key.secondAirline == y.key.secondAirline && x.key.model == y.key.model &&
               x.registration == y.registration;
    };
    const auto end = std::unique(g_liveries.begin(), g_liveries.end(), same);
    const auto removed = static_cast<std::size_t>(g_liveries.end() - end);
    g_liveries.erase(end, g_liveries.end());
    return removed;
}

ScanOutcome lf_scanLiveryFolders(std::vector<fs::path>& folders)
{
    g_liveries.clear();
    lf_readDontUseTitles();
    std::size_t total = 0;
    std::size_t previous = 0;
    std::uint32_t folderNumber = 0;
    for (const fs::path& folder : folders)
    {
        if (folder.empty())
            continue;
        if (!fs::exists(folder))
        {
            gf_log(gf_pathToUtf8(folder) + " does not exist, skipped!");
            continue;
        }
        if (!fs::is_directory(folder))
        {
            gf_log(gf_pathToUtf8(folder) + " is not a folder name, skipped!");
            continue;
        }
        if (folderNumber < kMaxFolderNumber)
            ++folderNumber;
        if (gf_stopRequested())
            return ScanOutcome::stopped;
        lf_scanFolder4Liveries(folderNumber, folder);
        const std::size_t found = g_liveries.size() - previous;
        const std::string where = "found in " + gf_pathToUtf8(folder);
        if (found < 1)
        {
            gf_log(fmt::format("No liveries {}", where));
        }
        else
        {
            gf_log(fmt::format("{} liverie{} {}", found, gf_pluralU64(found), where));
            total += found;
            previous = g_liveries.size();
        }
    }
    if (gf_stopRequested())
        return ScanOutcome::stopped;
    if (g_liveries.empty())
    {
        g_liveriesCount.store(0);
        gf_repaintMainWindow();
        return ScanOutcome::noneFound;
    }
    if (folders.size() > 1)
        gf_log(fmt::format("{} in total", total));
    if (LIG_PRIORITIZE.current.load())
        gf_prioritizeLiveries();
    if (g_liveries.size() >= 2)
        std::stable_sort(g_liveries.begin(), g_liveries.end(), lf_liveryLess);
    lf_removeDuplicateLiveries();
    const bool saved = lf_writeLiveriesScanned();
    g_liveries.clear();
    if (!saved)
    {
        // The lists belong with the scan whose file stays.
        lf_clearScanLists();
        return ScanOutcome::notSaved;
    }
    lf_removeScanOutputs();
    lf_writeScanErrors();
    lf_clearScanLists();
    gf_clearStatus();
    return ScanOutcome::written;
}

void lf_removeScanOutputs()
{
    const fs::path* outputs[] = {
        &g_aircraftCfgWithNoFltsimSectionTxtPath, &g_inlineRegcodesTxtPath, &g_invalidAirlineCodesTxtPath,
        &g_invalidAircraftCodesTxtPath,           &g_fixesTxtPath,          &g_invalidAircraftCfgFilesTxtPath,
        &g_incompleFltsimSectionsTxtPath,         &g_outputErrorsPath};
    try
    {
        for (const fs::path* output : outputs)
            fs::remove(*output);
    }
    catch (const std::exception& e)
    {
        gf_log(fmt::format("problems with removing previous files: {}", e.what()));
    }
}

bool lf_writeLiveriesScanned()
{
    if (g_liveries.empty())
        return false;
    pugi::xml_document document;
    MetaInfo meta;
    meta.version = g_version.text();
    meta.sim = g_simNumber.load();
    gf_writeMeta(document, meta);
    pugi::xml_node root = document.child("root");
    if (!root)
        root = document.append_child("root");
    pugi::xml_node liveries = root.append_child("liveries");
    for (const LiveryData& livery : g_liveries)
    {
        pugi::xml_node l = liveries.append_child("l");
        l.append_attribute("a").set_value(lf_codeText(g_airlineCodes, livery.key.airline).c_str());
        if (livery.key.secondAirline != 0)
            l.append_attribute("o").set_value(lf_codeText(g_airlineCodes, livery.key.secondAirline).c_str());
        l.append_attribute("m").set_value(lf_codeText(g_modelCodes, livery.key.model).c_str());
        if (livery.key.cargo != 0)
            l.append_attribute("c").set_value("true");
        l.append_attribute("t").set_value(lf_xmlText(livery.title).c_str());
        if (!livery.registration.empty())
            l.append_attribute("r").set_value(lf_xmlText(livery.registration).c_str());
    }
    if (!gf_saveXmlDocument(document, g_liveriesScannedXmlPath))
    {
        gf_logWarning(fmt::format("{} liveries could not be saved in {}", g_liveries.size(),
                                  gf_pathToUtf8(g_liveriesScannedXmlPath)));
        return false;
    }
    gf_log(fmt::format("{} liveries in {}", g_liveries.size(), gf_pathToUtf8(g_liveriesScannedXmlPath)));
    return true;
}

bool lf_writeFixes()
{
    try
    {
        fs::create_directories(g_fixesTxtPath.parent_path());
        return gf_writeLines(g_scanFixes, g_fixesTxtPath);
    }
    catch (const std::exception& e)
    {
        gf_log(fmt::format("Error writing file {}: {}", gf_pathToUtf8(g_fixesTxtPath), e.what()));
        return false;
    }
}

void lf_writeScanErrors()
{
    const std::size_t airlines = g_invalidAirlineCodes.size();
    const std::size_t models = g_invalidModelCodes.size();
    const std::size_t fixes = g_scanFixes.size();
    const std::size_t files = g_invalidAircraftCfgFiles.size();
    const std::size_t sections = g_incompleteFltsimSections.size();
    const std::size_t withoutFltsim = g_cfgFilesWithoutFltsim.size();
    gf_log(airlines + models + fixes + files + sections == 0 ? "\nNo errors" : "\nErrors:");
    if (airlines > 0)
    {
        const bool written = lf_writeList(g_invalidAirlineCodes, g_invalidAirlineCodesTxtPath, false, true);
        gf_log(fmt::format("{:5} invalid airline code{}{}", airlines, gf_pluralU64(airlines),
                           lf_see(written, g_invalidAirlineCodesTxtPath)));
    }
    if (models > 0)
    {
        const bool written = lf_writeList(g_invalidModelCodes, g_invalidAircraftCodesTxtPath, false, true);
        gf_log(fmt::format("{:5} invalid model code{}{}", models, gf_pluralU64(models),
                           lf_see(written, g_invalidAircraftCodesTxtPath)));
    }
    if (fixes > 0)
    {
        const bool written = lf_writeFixes();
        gf_log(fmt::format("{:5} fixes{}", fixes, lf_see(written, g_fixesTxtPath)));
    }
    if (files > 0)
    {
        const bool written =
            lf_writeList(g_invalidAircraftCfgFiles, g_invalidAircraftCfgFilesTxtPath, false, true);
        gf_log(fmt::format("{:5} invalid aircraft.cfg files{}", files,
                           lf_see(written, g_invalidAircraftCfgFilesTxtPath)));
    }
    if (sections > 0)
    {
        const bool written =
            lf_writeList(g_incompleteFltsimSections, g_incompleFltsimSectionsTxtPath, true, true);
        gf_log(fmt::format("{:5} incomplete [fltsim.x] sections{}", sections,
                           lf_see(written, g_incompleFltsimSectionsTxtPath)));
    }
    gf_log("\nInformation:");
    if (withoutFltsim > 0)
    {
        const bool written =
            lf_writeList(g_cfgFilesWithoutFltsim, g_aircraftCfgWithNoFltsimSectionTxtPath, false, false);
        gf_log(fmt::format("{:5} empty aircraft.cfg files{}", withoutFltsim,
                           lf_see(written, g_aircraftCfgWithNoFltsimSectionTxtPath)));
    }
}

} // namespace ovr
