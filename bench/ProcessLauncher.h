// Whole-process runs for benchmarks: programs are started by a small launcher process forked at the very start,
// before the benchmark program has grown (a child's peak resident set counts the memory of the process it was
// forked from, so starting them from a grown program would give every side its size as a floor). Each run
// reports its wall time, CPU time (user and system) and peak resident set.
#pragma once

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

namespace process_launcher {

struct TResult {
  double Seconds = 0, Cpu = 0, PeakMiB = 0;
  int Ok = 0;
};

inline int& RequestFd() {
  static int fd = -1;
  return fd;
}
inline int& ResultFd() {
  static int fd = -1;
  return fd;
}

inline TResult RunOne(const std::vector<std::string>& Args) {
  TResult R;
  std::vector<char*> argv;
  for (const std::string& a : Args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    const int devNull = open("/dev/null", O_WRONLY);
    dup2(devNull, STDOUT_FILENO);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (pid < 0 || wait4(pid, &status, 0, &usage) != pid) return R;
  R.Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  R.Cpu = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
          double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  R.PeakMiB = double(usage.ru_maxrss) / 1024.0;
  R.Ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return R;
}

// Call first thing in main().
inline void Start() {
  int req[2], res[2];
  if (pipe(req) != 0 || pipe(res) != 0) return;
  if (fork() == 0) {
    close(req[1]);
    close(res[0]);
    for (;;) {
      int count = 0;
      if (read(req[0], &count, sizeof count) != sizeof count) _exit(0);
      std::vector<std::string> args;
      for (int i = 0; i < count; ++i) {
        size_t len = 0;
        if (read(req[0], &len, sizeof len) != sizeof len) _exit(0);
        std::string a(len, '\0');
        if (len && read(req[0], a.data(), len) != ssize_t(len)) _exit(0);
        args.push_back(a);
      }
      const TResult r = RunOne(args);
      if (write(res[1], &r, sizeof r) != sizeof r) _exit(0);
    }
  }
  close(req[0]);
  close(res[1]);
  RequestFd() = req[1];
  ResultFd() = res[0];
}

// Runs a program (standard output to /dev/null) through the launcher; false when it could not run or failed.
inline bool Run(const std::vector<std::string>& Args, TResult& R) {
  R = TResult();
  if (RequestFd() < 0) return false;
  const int count = int(Args.size());
  bool ok = write(RequestFd(), &count, sizeof count) == sizeof count;
  for (const std::string& a : Args) {
    const size_t len = a.size();
    ok = ok && write(RequestFd(), &len, sizeof len) == sizeof len && write(RequestFd(), a.data(), len) == ssize_t(len);
  }
  ok = ok && read(ResultFd(), &R, sizeof R) == sizeof R;
  return ok && R.Ok;
}

}  // namespace process_launcher
