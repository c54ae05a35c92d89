/*
 * Starts a program with posix_spawn and follows it to its end. Start opens the output file, sets
 * up the child's standard streams and hands back an object holding the pid. Poll and Wait collect
 * the exit code into status_, and once that is set the pid is no longer used for waiting or
 * signalling.
 */
#include "platform/process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>
#include <utility>

extern char** environ;

namespace platform {

namespace {
// An exit with 3 gives 3; an end by SIGTERM (15) gives 128 + 15 = 143.
[[maybe_unused]] int StatusCode(int raw) {  // (the browser build starts no processes)
  if (WIFEXITED(raw)) return WEXITSTATUS(raw);
  if (WIFSIGNALED(raw)) return 128 + WTERMSIG(raw);
  return 1;
}
}  // namespace

ChildProcess::~ChildProcess() {
  if (pid_ > 0 && !status_) {
    Terminate();
    Wait();
  }
}

// The source is left with pid_ -1, so its destructor does not stop the child that has moved on.
ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)), status_(std::exchange(other.status_, std::nullopt)) {}

ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept {
  if (this != &other) {
    ChildProcess old(std::move(*this));  // a child still running here ends with `old`
    pid_ = std::exchange(other.pid_, -1);
    status_ = std::exchange(other.status_, std::nullopt);
  }
  return *this;
}

std::optional<ChildProcess> ChildProcess::Start(const std::filesystem::path& program,
                                                const std::vector<std::string>& args,
                                                const std::filesystem::path& output, std::string* error) {
  auto fail = [&](const std::string& reason) -> std::optional<ChildProcess> {
    if (error) *error = reason;
    return std::nullopt;
  };
#ifdef __EMSCRIPTEN__
  (void)program;
  (void)args;
  (void)output;
  return fail("the browser build cannot start other processes");
#else
  const int fd = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return fail("cannot write " + output.string() + ": " + std::strerror(errno));
  // argv holds pointers into these strings, so argv0 is filled before they are taken and has to
  // live until the spawn has returned.
  std::vector<std::string> argv0{program.string()};
  argv0.insert(argv0.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : argv0) argv.push_back(a.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Both streams share one open file and its offset, so output and errors follow each other
  // instead of overwriting. The copies survive the exec, while fd itself closes through O_CLOEXEC.
  posix_spawn_file_actions_adddup2(&actions, fd, STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, fd, STDERR_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  pid_t pid = -1;
  const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(fd);
  // posix_spawn returns its error number, so the reason comes from rc and not from errno.
  if (rc != 0) return fail("cannot start " + program.string() + ": " + std::strerror(rc));
  ChildProcess child;
  child.pid_ = int(pid);
  return child;
#endif
}

std::optional<int> ChildProcess::Poll() {
  if (status_ || pid_ <= 0) return status_;
#ifndef __EMSCRIPTEN__
  int raw = 0;
  // With WNOHANG the result is 0 while the child runs, which leaves status_ empty.
  const pid_t r = ::waitpid(pid_, &raw, WNOHANG);
  if (r == pid_) status_ = StatusCode(raw);
  if (r < 0 && errno != EINTR) status_ = 1;  // not our child any more: nothing to wait for
#endif
  return status_;
}

int ChildProcess::Wait() {
  if (pid_ <= 0) return status_.value_or(1);
#ifndef __EMSCRIPTEN__
  // A signal can interrupt waitpid with EINTR; the loop then waits again. Other errors store 1, so
  // the loop ends.
  while (!status_) {
    int raw = 0;
    const pid_t r = ::waitpid(pid_, &raw, 0);
    if (r == pid_) status_ = StatusCode(raw);
    if (r < 0 && errno != EINTR) status_ = 1;
  }
#endif
  return *status_;
}

void ChildProcess::Terminate() {
#ifndef __EMSCRIPTEN__
  // After the child is reaped the system may give its pid to another process, hence the check on
  // status_.
  if (pid_ > 0 && !status_) ::kill(pid_, SIGTERM);
#endif
}

std::filesystem::path ExecutablePath() {
  const std::filesystem::path self = "/proc/self/exe";
  std::error_code ec;
  if (std::filesystem::exists(self, ec)) return self;
  return {};
}

int ProcessorCount() {
  const unsigned n = std::thread::hardware_concurrency();
  // hardware_concurrency may return 0 when the count is unknown.
  return n == 0 ? 1 : int(n);
}

}  // namespace platform
