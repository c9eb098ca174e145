#pragma once

// What a `cat` into a pseudo-terminal is doing while a reader takes its output: its time on a
// processor, waiting for one (runnable), and the rest, blocked on a full terminal. And the
// anchor every terminal is measured beside: the same `cat` on a bare pseudo-terminal read by
// blocking reads of 64 KiB and dropped.
#include <QElapsedTimer>
#include <QString>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

namespace quorindal::bench {

// A process's or thread's time on a processor and waiting for one (/proc/…/schedstat), and
// how often it gave the processor up by itself (it blocked) or had it taken (/proc/…/status).
struct Schedule {
  double runSeconds = 0;
  double waitSeconds = 0;
  long blocks = 0;
  long preemptions = 0;

  Schedule operator-(const Schedule& before) const {
    return {runSeconds - before.runSeconds, waitSeconds - before.waitSeconds, blocks - before.blocks,
            preemptions - before.preemptions};
  }
};

// `task` is "/proc/<pid>" or "/proc/self/task/<tid>".
inline bool readSchedule(const std::string& task, Schedule& schedule) {
  FILE* file = std::fopen((task + "/schedstat").c_str(), "r");
  if (!file) return false;
  unsigned long long run = 0;
  unsigned long long wait = 0;
  const bool read = std::fscanf(file, "%llu %llu", &run, &wait) == 2;
  std::fclose(file);
  if (!read) return false;
  Schedule next{double(run) / 1e9, double(wait) / 1e9, 0, 0};
  if (FILE* status = std::fopen((task + "/status").c_str(), "r")) {
    char line[256];
    while (std::fgets(line, sizeof line, status)) {
      std::sscanf(line, "voluntary_ctxt_switches: %ld", &next.blocks);
      std::sscanf(line, "nonvoluntary_ctxt_switches: %ld", &next.preemptions);
    }
    std::fclose(status);
  }
  schedule = next;
  return true;
}

inline std::string processTask(pid_t pid) { return "/proc/" + std::to_string(pid); }

// This process's thread named `name` (the first found), if it runs.
inline std::optional<std::string> threadNamed(const std::string& name) {
  std::optional<std::string> found;
  if (DIR* tasks = ::opendir("/proc/self/task")) {
    while (const dirent* entry = ::readdir(tasks)) {
      if (entry->d_name[0] == '.') continue;
      const std::string task = std::string("/proc/self/task/") + entry->d_name;
      char comm[64] = {};
      if (FILE* file = std::fopen((task + "/comm").c_str(), "r")) {
        if (std::fgets(comm, sizeof comm, file) && std::string(comm) == name + "\n") found = task;
        std::fclose(file);
      }
      if (found) break;
    }
    ::closedir(tasks);
  }
  return found;
}

// Samples a task's schedule every 10 ms on a thread of its own until the task is gone
// (a child reaped by its owner, a thread ended), keeping the first and last samples and when
// the last was taken: about when it ended. `find` names the task once it runs.
class ScheduleSampler {
 public:
  ScheduleSampler(std::function<std::optional<std::string>()> find, const QElapsedTimer& clock)
      : thread_([this, find = std::move(find), &clock] {
          std::optional<std::string> task;
          Schedule sample;
          while (!stopping_) {
            if (!task) task = find();
            if (task && !readSchedule(*task, sample)) break;
            if (task) {
              if (!seen_) first_ = sample;
              seen_ = true;
              last_ = sample;
              lastSeen_ = double(clock.nsecsElapsed()) / 1e9;
            }
            // Seldom enough to cost the measured run nothing.
            const timespec pause{0, 10'000'000};
            ::nanosleep(&pause, nullptr);
          }
        }) {}
  ~ScheduleSampler() { stop(); }
  ScheduleSampler(const ScheduleSampler&) = delete;
  ScheduleSampler& operator=(const ScheduleSampler&) = delete;

  void stop() {
    stopping_ = true;
    if (thread_.joinable()) thread_.join();
  }
  // Valid after stop(). A child's schedule counts from its start; a thread found after its
  // start, from the first sample.
  Schedule last() const { return last_; }
  Schedule sinceFirst() const { return last_ - first_; }
  double lastSeenSeconds() const { return lastSeen_; }

 private:
  std::atomic<bool> stopping_ = false;
  bool seen_ = false;
  Schedule first_;
  Schedule last_;
  double lastSeen_ = 0;
  std::thread thread_;
};

struct BarePtyRun {
  double seconds = -1;  // -1: it could not start
  qint64 bytes = 0;
  qint64 reads = 0;
  Schedule cat;     // exact: read after its end, before it is reaped
  Schedule reader;  // this thread's
};

// `cat path` on a new 80×24 pseudo-terminal with the terminal's default modes (as a shell's),
// its output read on this thread in blocking reads of 64 KiB and dropped, timed from the start
// until the read that finds the terminal closed.
inline BarePtyRun runBarePty(const QString& path) {
  BarePtyRun run;
  QElapsedTimer clock;
  clock.start();
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  char name[128];
  winsize size{};
  size.ws_col = 80;
  size.ws_row = 24;
  if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0 || ::ptsname_r(master, name, sizeof name) != 0 ||
      ::ioctl(master, TIOCSWINSZ, &size) != 0) {
    if (master >= 0) ::close(master);
    return run;
  }
  posix_spawnattr_t attributes;
  posix_spawn_file_actions_t actions;
  ::posix_spawnattr_init(&attributes);
  ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
  ::posix_spawn_file_actions_init(&actions);
  ::posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, name, O_RDWR, 0);
  ::posix_spawn_file_actions_adddup2(&actions, STDIN_FILENO, STDOUT_FILENO);
  ::posix_spawn_file_actions_adddup2(&actions, STDIN_FILENO, STDERR_FILENO);
  const std::string file = path.toStdString();
  char program[] = "/bin/cat";
  char* argv[] = {program, const_cast<char*>(file.c_str()), nullptr};
  char* envp[] = {nullptr};
  pid_t pid = -1;
  const int error = ::posix_spawn(&pid, program, &actions, &attributes, argv, envp);
  ::posix_spawn_file_actions_destroy(&actions);
  ::posix_spawnattr_destroy(&attributes);
  if (error != 0) {
    ::close(master);
    return run;
  }
  Schedule readerBefore;
  readSchedule("/proc/thread-self", readerBefore);
  std::vector<char> buffer(64 * 1024);
  for (;;) {
    const ssize_t got = ::read(master, buffer.data(), buffer.size());
    if (got > 0) {
      run.bytes += got;
      ++run.reads;
    } else if (!(got < 0 && errno == EINTR)) {
      break;  // EIO: every holder of the other side closed it
    }
  }
  run.seconds = double(clock.nsecsElapsed()) / 1e9;
  readSchedule("/proc/thread-self", run.reader);
  run.reader = run.reader - readerBefore;
  siginfo_t info{};
  ::waitid(P_PID, id_t(pid), &info, WEXITED | WNOWAIT);
  readSchedule(processTask(pid), run.cat);
  ::waitpid(pid, nullptr, 0);
  ::close(master);
  return run;
}

// The one-minute load average, from /proc/loadavg.
inline double loadAverage() {
  double load = -1;
  if (FILE* file = std::fopen("/proc/loadavg", "r")) {
    if (std::fscanf(file, "%lf", &load) != 1) load = -1;
    std::fclose(file);
  }
  return load;
}

}  // namespace quorindal::bench
