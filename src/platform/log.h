#pragma once
// The engine log: three levels, written to stderr, with a capture for tests.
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
// Lines below this level are not printed to stderr (they still reach captures).
void SetPrintLevel(LogLevel level);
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
