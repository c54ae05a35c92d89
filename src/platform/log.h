#pragma once
// The engine log: three levels, written to stderr and to a log file, with a
// capture for tests.
//
// stderr gets the lines at or above the print level (Info unless set; the
// game sets Warning, or Info with --verbose). The log file, once opened, gets
// every line whatever the print level, each with its UTC time; lines logged
// before it opens are kept in memory (at most kEarlyLines) and written first.
// Opening rotates: the previous run's file is kept as "<file>.1".
#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum class LogLevel { Info, Warning, Error };

struct LogLine {
  LogLevel level;
  std::string text;
};

namespace Log {
void Info(std::string_view text);
void Warning(std::string_view text);
void Error(std::string_view text);
void Write(LogLevel level, std::string_view text);
// A line of several pieces, joined in a buffer kept for the next line (a line
// logged in a frame allocates nothing once the buffer is big enough).
void Info(std::initializer_list<std::string_view> pieces);
// Lines below this level are not printed to stderr (they still reach captures
// and the log file).
void SetPrintLevel(LogLevel level);
LogLevel PrintLevel();

inline constexpr size_t kEarlyLines = 256;  // kept for the file until it opens
// Moves an existing `file` to "<file>.1" (replacing the older one), then
// starts `file` afresh with the early lines. False, with `error` set, when it
// cannot be written; logging goes on to stderr only.
bool OpenFile(const std::filesystem::path& file, std::string* error);
void CloseFile();  // flushes and closes; later lines go to stderr only
}  // namespace Log

// Collects every line logged while it lives (innermost capture only); when
// `echo` is false the lines are not printed. Main thread only.
class LogCapture {
 public:
  explicit LogCapture(bool echo = false);
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  const std::vector<LogLine>& Lines() const { return lines_; }
  bool Contains(std::string_view text) const;                   // any line containing text
  int Count(LogLevel level, std::string_view text = {}) const;  // lines of a level containing text
  void Clear() { lines_.clear(); }

 private:
  friend void Log::Write(LogLevel, std::string_view);
  std::vector<LogLine> lines_;
  LogCapture* previous_;
  bool echo_;
};

}  // namespace platform
