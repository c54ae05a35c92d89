#pragma once
// Child processes: the program starting copies of itself (the balance runs
// play one seeded game each, side by side on the machine's cores).
//
// A child is started from its program file and a list of arguments, with no
// shell in between: an argument is handed over exactly as it stands, so a
// value holding spaces, quotes or `;` stays one argument and runs nothing.
// Its standard output and error both go to one file. Not available in the
// browser build (Start fails with the reason).
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class ChildProcess {
 public:
  ChildProcess() = default;
  ~ChildProcess();  // a child still running is asked to stop (SIGTERM) and waited for
  ChildProcess(ChildProcess&& other) noexcept;
  ChildProcess& operator=(ChildProcess&& other) noexcept;
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // Starts `program` with `args` (argv[1] on), its output and errors written
  // to `output` (created or emptied). Returns nullopt with the reason in
  // `error` when it cannot be started.
  static std::optional<ChildProcess> Start(const std::filesystem::path& program, const std::vector<std::string>& args,
                                           const std::filesystem::path& output, std::string* error);

  // The exit status once the child has ended, without waiting; nullopt while
  // it runs. A child ended by a signal reports 128 + the signal's number.
  std::optional<int> Poll();
  int Wait();        // waits for the end; the exit status as Poll gives it
  void Terminate();  // asks the child to stop (SIGTERM); Poll / Wait still report its end
  bool Started() const { return pid_ > 0; }

 private:
  int pid_ = -1;
  std::optional<int> status_;
};

// A path that starts a copy of the running program: /proc/self/exe, which
// stays the very file this process runs even when a rebuild has replaced it
// since (every run of a long set plays the same program); empty on a system
// without it.
std::filesystem::path ExecutablePath();

// Hardware threads of the machine (at least 1).
int ProcessorCount();

}  // namespace platform
