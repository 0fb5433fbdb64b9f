#pragma once

// The sysop's wall tool run as a sysop runs it, for the whole-process tests:
// its output goes to files beside the door directory, never into it.
#include "support/DoorProcess.h"

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <pty.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// The date the entries of these tests carry.
inline const std::string kDate = "12-01-2026";

struct ToolRun {
    int code = -1;
    std::string out, err;
};

inline std::string Slurp(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// The tool's output goes to files beside the door directory, never into it.
class Tool {
public:
    Tool() {
        char pattern[] = "/tmp/daubrite-tool-XXXXXX";
        dir_ = mkdtemp(pattern);
    }
    ~Tool() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        std::filesystem::remove_all(dir_);
    }
    void Start(const std::vector<std::string>& args, const std::map<std::string, std::string>& env = {}) {
        pid_ = fork();
        if (pid_ == 0) {
            int out = open((dir_ + "/out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            int err = open((dir_ + "/err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(out, 1);
            dup2(err, 2);
            unsetenv("NO_COLOR");
            for (const auto& [key, value] : env) setenv(key.c_str(), value.c_str(), 1);
            Exec(args);
        }
    }
    ToolRun Finish(double seconds = 20) {
        ToolRun run;
        auto start = std::chrono::steady_clock::now();
        int status = 0;
        while (waitpid(pid_, &status, WNOHANG) != pid_) {
            if (std::chrono::steady_clock::now() - start > std::chrono::duration<double>(seconds))
                return run;  // code -1: it hung
            usleep(10000);
        }
        pid_ = -1;
        run.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        run.out = Slurp(dir_ + "/out");
        run.err = Slurp(dir_ + "/err");
        return run;
    }
    void Signal(int number) { kill(pid_, number); }

    // On a terminal of its own, as a sysop at his shell.
    static std::string OnTerminal(const std::vector<std::string>& args,
                                  const std::map<std::string, std::string>& env) {
        int master = -1;
        winsize size{25, 80, 0, 0};
        pid_t pid = forkpty(&master, nullptr, nullptr, &size);
        if (pid == 0) {
            unsetenv("NO_COLOR");
            for (const auto& [key, value] : env) setenv(key.c_str(), value.c_str(), 1);
            Exec(args);
        }
        std::string seen;
        char buf[4096];
        for (ssize_t n; (n = read(master, buf, sizeof buf)) > 0;) seen.append(buf, static_cast<std::size_t>(n));
        waitpid(pid, nullptr, 0);
        close(master);
        return seen;
    }

private:
    [[noreturn]] static void Exec(const std::vector<std::string>& args) {
        std::vector<char*> argv{const_cast<char*>(TOOL_BINARY)};
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(TOOL_BINARY, argv.data());
        _exit(127);
    }
    std::string dir_;
    pid_t pid_ = -1;
};

inline ToolRun RunTool(const std::vector<std::string>& args, const std::map<std::string, std::string>& env = {}) {
    Tool tool;
    tool.Start(args, env);
    return tool.Finish();
}

// An entry as the door writes it, with its CR LF.
inline std::string Entry(const std::string& text, const std::string& signature, const std::string& date = kDate) {
    std::string signed_ = "      " + signature;
    if (signed_.size() < 37) return " " + text + "\r\n" + signed_ + std::string(36 - signed_.size(), ' ') + date + "\r\n";
    return " " + text + "\r\n" + signed_ + "\r\n" + std::string(36, ' ') + date + "\r\n";
}

// Every file of the directory and what it holds.
inline std::map<std::string, std::string> Snapshot(const std::string& dir) {
    std::map<std::string, std::string> files;
    for (const auto& f : std::filesystem::directory_iterator(dir)) files[f.path().filename()] = Slurp(f.path());
    return files;
}

