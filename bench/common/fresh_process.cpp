/*
 * Runs a registered piece of work in a new process of this same program and hands the figures it
 * printed back to the caller. Work is registered by name in a map before main runs. runFresh
 * starts the program with the flag, the name and the arguments, pipes its standard output back,
 * reads the pipe to its end, waits for the exit and parses the lines. In the new process, main
 * calls runFreshWorkIfAsked first; it finds the work by name, runs it and prints each figure as
 * one "name value" line.
 */
#include "fresh_process.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <sstream>
#include <stdexcept>
#include <string_view>

#include <fmt/format.h>

// Passed to posix_spawn so the child runs with this process's environment.
extern char** environ;

namespace ovr::bench
{
namespace
{

// The first argument that marks a fresh run; the work's name follows it.
constexpr std::string_view kFreshFlag = "--vora-fresh-run";

std::map<std::string, FreshWork>& lf_works()
{
    // A function-local static is built on first use, so an addFreshWork call from another file's
    // namespace-scope initialiser finds the map ready, whatever order the files initialise in.
    static std::map<std::string, FreshWork> works;
    return works;
}

// "name value" per line, as the fresh process prints its figures.
Figures lf_parseFigures(const std::string& text)
{
    Figures figures;
    std::istringstream lines(text);
    std::string name;
    double value = 0.0;
    // Parsing stops at the first line that does not read as a name and a number. A name given
    // twice keeps its last value.
    while (lines >> name >> value)
        figures[name] = value;
    return figures;
}

} // namespace

bool addFreshWork(std::string name, FreshWork work)
{
    // A second registration under the same name replaces the first. The true return lets the call
    // initialise a namespace-scope bool.
    lf_works()[std::move(name)] = std::move(work);
    return true;
}

Figures runFresh(const std::string& name, const std::vector<std::string>& arguments)
{
    // The program's own path, which a tool that runs it (valgrind) reports
    // as the program's rather than its own.
    std::error_code ec;
    const std::string program = std::filesystem::read_symlink("/proc/self/exe", ec).string();
    if (ec)
        throw std::runtime_error(fmt::format("where is this program: {}", ec.message()));
    std::vector<std::string> texts{program, std::string(kFreshFlag), name};
    texts.insert(texts.end(), arguments.begin(), arguments.end());
    // argv points into texts, so texts must stay alive until posix_spawn has copied the arguments.
    std::vector<char*> argv;
    for (std::string& text : texts)
        argv.push_back(text.data());
    argv.push_back(nullptr);

    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        throw std::runtime_error(fmt::format("pipe: {}", std::strerror(errno)));
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // Closing the parent's copy of the write end lets read() return 0 once the child exits;
    // without it, the loop below would never end.
    close(pipeEnds[1]);
    if (spawned != 0)
    {
        close(pipeEnds[0]);
        throw std::runtime_error(fmt::format("cannot start a fresh process: {}", std::strerror(spawned)));
    }
    std::string output;
    char buffer[4096];
    for (ssize_t got; (got = read(pipeEnds[0], buffer, sizeof buffer)) != 0;)
    {
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            break;
        output.append(buffer, static_cast<std::size_t>(got));
    }
    close(pipeEnds[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR)
    {
    }
    // A signal, a non-zero exit code (2 for an unknown name, 1 for a thrown error) or a failed
    // flush all land here.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error(fmt::format("the fresh run of {} failed ({})", name, status));
    Figures figures = lf_parseFigures(output);
    if (figures.empty())
        throw std::runtime_error(fmt::format("the fresh run of {} reported nothing", name));
    return figures;
}

int runFreshWorkIfAsked(int argc, char** argv)
{
    if (argc < 3 || std::string_view(argv[1]) != kFreshFlag)
        return -1;
    const auto work = lf_works().find(argv[2]);
    if (work == lf_works().end())
    {
        std::fprintf(stderr, "no fresh work named %s\n", argv[2]);
        return 2;
    }
    try
    {
        const Figures figures = work->second(std::vector<std::string>(argv + 3, argv + argc));
        for (const auto& [name, value] : figures)
            std::printf("%s %.17g\n", name.c_str(), value);
        // Checking the flush makes output lost on the pipe a failed run, not a quietly empty one.
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    catch (const std::exception& e)
    {
        std::fprintf(stderr, "fresh run of %s: %s\n", argv[2], e.what());
        return 1;
    }
}

} // namespace ovr::bench
