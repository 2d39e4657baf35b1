#include "e2e/child_process.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

#include "e2e/wait.hpp"

namespace tvl::e2e {

namespace {

std::vector<char*> pointersTo(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (auto& text : texts) pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

}  // namespace

std::string readFile(const std::string& path) {
    std::ifstream in{path, std::ios::binary};
    return {std::istreambuf_iterator<char>{in}, std::istreambuf_iterator<char>{}};
}

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in{text};
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

bool isInstalled(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::istringstream folders{path != nullptr ? path : ""};
    for (std::string folder; std::getline(folders, folder, ':');) {
        if (!folder.empty() && ::access((folder + "/" + program).c_str(), X_OK) == 0) return true;
    }
    return false;
}

ChildProcess::ChildProcess(Options options) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, (output / "stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, (output / "stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (options.passAsFd3 >= 0) posix_spawn_file_actions_adddup2(&actions, options.passAsFd3, 3);

    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    posix_spawnattr_setpgroup(&attributes, 0);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    sigset_t all;
    sigfillset(&all);
    posix_spawnattr_setsigdefault(&attributes, &all);

    auto environment = options.environment.entries();
    auto argv = pointersTo(options.arguments);
    auto envp = pointersTo(environment);
    if (posix_spawnp(&pid, argv.front(), &actions, &attributes, argv.data(), envp.data()) != 0) pid = -1;
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
}

ChildProcess::~ChildProcess() {
    if (pid > 0) {
        // The whole group: whatever the program started goes with it. The
        // leader, left unreaped until now, keeps the group's id from being
        // handed to another program's group.
        ::kill(-pid, SIGKILL);
        int raw = 0;
        ::waitpid(pid, &raw, 0);
    }
}

// Notes the exit without reaping: only the destructor reaps, after it has
// signalled the group.
bool ChildProcess::reap(bool block) {
    if (pid <= 0) return true;
    if (status) return true;
    siginfo_t info{};
    const int options = WEXITED | WNOWAIT | (block ? 0 : WNOHANG);
    if (::waitid(P_PID, static_cast<id_t>(pid), &info, options) != 0 || info.si_pid != pid) return false;
    status = info.si_code == CLD_EXITED ? info.si_status : 128 + info.si_status;
    return true;
}

std::optional<int> ChildProcess::waitForExit(std::chrono::milliseconds timeout) {
    waitFor([&] { return reap(false); }, timeout);
    return status;
}

bool ChildProcess::running() { return pid > 0 && !reap(false); }

std::optional<int> ChildProcess::terminate(std::chrono::milliseconds grace) { return stop(SIGTERM, grace); }

std::optional<int> ChildProcess::stop(int signal, std::chrono::milliseconds grace) {
    if (!running()) return status;
    ::kill(pid, signal);
    if (!waitForExit(grace)) {
        ::kill(-pid, SIGKILL);
        reap(true);
    }
    return status;
}

void ChildProcess::sendSignal(int number) {
    if (running()) ::kill(pid, number);
}

std::string ChildProcess::standardOutput() const { return readFile(output / "stdout"); }

std::string ChildProcess::standardError() const { return readFile(output / "stderr"); }

Finished runToEnd(ChildProcess::Options options, std::chrono::milliseconds timeout) {
    ChildProcess child{std::move(options)};
    Finished finished;
    finished.status = child.waitForExit(timeout);
    finished.out = child.standardOutput();
    finished.err = child.standardError();
    return finished;
}

void expectOnlyLine(const Finished& run, int status, const std::string& line) {
    ASSERT_TRUE(run.status.has_value()) << "still running";
    EXPECT_EQ(*run.status, status);
    EXPECT_EQ(run.out, line + "\n");
    EXPECT_EQ(run.err, "");
}

}  // namespace tvl::e2e
