#pragma once
// A file written from start to end in small pieces, each one in the file as
// soon as it is appended, for logs that must survive a killed process
// without a system call per piece (recordings).
//
// Where the file maps (a regular file on Linux), it is mapped into memory
// and grows by doubling, its blocks taken ahead (so a full disk shows as a
// failed Append, never as a fault at a write into the mapping). An appended
// piece is then in the file the moment it is copied, and Flush costs
// nothing. A killed process leaves zero bytes past the last piece (up to
// the room taken); Close cuts the file where the pieces end. Where it does
// not map (a pipe, a device, the browser), the pieces gather in a buffer
// that Flush writes out.
#include <cstddef>
#include <cstdio>
#include <memory>
#include <string>

namespace platform {

class AppendFile {
 public:
  AppendFile() = default;
  AppendFile(const AppendFile&) = delete;
  AppendFile& operator=(const AppendFile&) = delete;
  ~AppendFile() { Close(); }

  // Creates or empties `path`; false with `error` set when it cannot be written.
  bool Open(const std::string& path, std::string* error);
  bool IsOpen() const { return map_ || file_; }
  bool mapped() const { return map_ != nullptr; }
  // False when the piece could not be kept (a full disk): the file then ends
  // with the pieces before it, and later ones are dropped too.
  bool Append(const char* data, size_t size);
  // Everything appended so far into the file (a mapped file is there already).
  bool Flush();
  void Close();

 private:
  bool Map(size_t size);
  static constexpr size_t kFirstMapping = size_t(1) << 20;
  static constexpr size_t kBuffer = size_t(1) << 16;
  std::string path_;
  [[maybe_unused]] int fd_ = -1;  // the mapped file (Linux only)
  char* map_ = nullptr;
  size_t mapped_ = 0, end_ = 0;
  bool failed_ = false;
  std::FILE* file_ = nullptr;
  std::unique_ptr<char[]> buffer_;
  size_t used_ = 0;
};

}  // namespace platform
