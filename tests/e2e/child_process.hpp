#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "e2e/environment.hpp"
#include "support/temporary_directory.hpp"

namespace tvl::e2e {

// A program run with exactly the given environment, its standard output and
// standard error captured in files, standard input empty. It runs in a
// process group of its own; the group is killed when the object goes.
class ChildProcess {
public:
    struct Options {
        std::vector<std::string> arguments;
        Environment environment;
        // A descriptor handed to the child as descriptor 3 (an address or display pipe).
        int passAsFd3 = -1;
    };

    explicit ChildProcess(Options options);
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    ~ChildProcess();

    bool started() const { return pid > 0; }
    // The exit status (128 + the signal number after a signal), or nothing
    // if the program still runs when `timeout` has passed.
    std::optional<int> waitForExit(std::chrono::milliseconds timeout);
    bool running();
    // SIGTERM, then SIGKILL if the program has not ended within `grace`.
    std::optional<int> terminate(std::chrono::milliseconds grace);
    // `signal`, then SIGKILL if the program has not ended within `grace`.
    std::optional<int> stop(int signal, std::chrono::milliseconds grace);
    // Sends `number` to the program itself, if it still runs.
    void sendSignal(int number);

    std::string standardOutput() const;
    std::string standardError() const;

private:
    bool reap(bool block);

    test::TemporaryDirectory output;
    pid_t pid = -1;
    std::optional<int> status;
};

// Runs a program to its end and answers what it did.
struct Finished {
    std::optional<int> status;
    std::string out;
    std::string err;
};
Finished runToEnd(ChildProcess::Options options, std::chrono::milliseconds timeout);

// The program ended with `status` after writing exactly `line` and a line
// feed to standard output, and nothing to standard error.
void expectOnlyLine(const Finished& run, int status, const std::string& line);

std::string readFile(const std::string& path);
// A text's lines, without their line feeds.
std::vector<std::string> linesOf(const std::string& text);

// Whether PATH holds an executable of that name.
bool isInstalled(const std::string& program);

}  // namespace tvl::e2e
