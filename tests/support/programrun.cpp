/*
 * Starts a program with posix_spawn, with its standard output and error both sent into one pipe.
 * It reads the pipe until end of file, then reaps the child with wait4 for its exit status, peak
 * memory and CPU time.
 */
#include "programrun.h"

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

extern char** environ;

namespace rastrel::testdata {

ProgramResult runProgram(const std::string& program, const std::vector<std::string>& arguments)
{
    int channel[2];
    if (pipe(channel) != 0)
        throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Both streams share the write end, so their text interleaves in the order it was written.
    posix_spawn_file_actions_adddup2(&actions, channel[1], 1);
    posix_spawn_file_actions_adddup2(&actions, channel[1], 2);
    posix_spawn_file_actions_addclose(&actions, channel[0]);
    posix_spawn_file_actions_addclose(&actions, channel[1]);

    std::vector<std::string> all{program};
    all.insert(all.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& argument : all)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    pid_t child = 0;
    const int spawned = posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent's write end must be closed here, or the read loop below never sees end of file.
    close(channel[1]);
    if (spawned != 0) {
        close(channel[0]);
        throw std::runtime_error("cannot start " + program);
    }
    ProgramResult result;
    char buffer[4096];
    ssize_t got = 0;
    while ((got = read(channel[0], buffer, sizeof buffer)) > 0)
        result.output.append(buffer, static_cast<size_t>(got));
    close(channel[0]);
    int status = 0;
    rusage usage{};
    // Waiting only after the pipe is drained keeps a child that fills the pipe from blocking
    // forever.
    wait4(child, &status, 0, &usage);
    result.peakMemoryKb = usage.ru_maxrss;
    result.cpuSeconds = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
                      + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    // A child ended by a signal reports -1.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

} // namespace rastrel::testdata
