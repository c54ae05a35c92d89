/*
 * Finds the assets folder and turns JSON files in it into Json values. LoadJson asks AssetDir for
 * the folder on each call, reads the whole file and passes the text to ParseJson, which turns the
 * library's exceptions into nullopt and a readable message.
 */
#include "platform/resources.h"

#include <unistd.h>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace platform {
namespace {
std::filesystem::path& OverrideDir() {
  static std::filesystem::path dir;
  return dir;
}

// The link's target gives the real folder of the program; if it cannot be read, the empty path
// makes AssetDir skip the places beside the executable.
std::filesystem::path ExecutableDir() {
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::path{} : exe.parent_path();
}

// Line and column (1-based) of a byte offset.
std::pair<int, int> LineColumn(std::string_view text, size_t offset) {
  int line = 1, col = 1;
  for (size_t i = 0; i < offset && i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++line;
      col = 1;
    } else {
      ++col;
    }
  }
  return {line, col};
}
}  // namespace

void Resources::SetAssetDir(const std::filesystem::path& dir) { OverrideDir() = dir; }

std::filesystem::path Resources::AssetDir() {
  if (!OverrideDir().empty()) return OverrideDir();
  // A variable that is set but empty counts as unset.
  if (const char* env = std::getenv("OREWORKS_ASSETS"); env && *env) return env;
  std::error_code ec;
  auto exeDir = ExecutableDir();
  if (!exeDir.empty()) {
    if (std::filesystem::is_directory(exeDir / "assets", ec)) return exeDir / "assets";
    if (std::filesystem::is_directory(exeDir / "../share/oreworks/assets", ec))
      return exeDir / "../share/oreworks/assets";
  }
  return OREWORKS_SOURCE_ASSETS;
}

std::optional<Json> Resources::ParseJson(std::string_view text, std::string_view sourceName, std::string* error) {
  try {
    return Json::parse(text.begin(), text.end());
  } catch (const Json::parse_error& e) {
    if (error) {
      // The library counts bytes from 1 and LineColumn from 0, hence the - 1; a byte of 0 maps to
      // the start of the text.
      auto [line, col] = LineColumn(text, e.byte > 0 ? e.byte - 1 : 0);
      std::string what = e.what();
      // nlohmann's message starts with "[json.exception.parse_error.101] parse error at ...: "
      auto colon = what.find(": ", what.find("parse error"));
      std::ostringstream out;
      out << sourceName << ":" << line << ":" << col << ": "
          << (colon == std::string::npos ? what : what.substr(colon + 2));
      *error = out.str();
    }
    return std::nullopt;
  } catch (const Json::exception& e) {
    // A number beyond a double ("1e400") is valid JSON text that nlohmann
    // refuses with out_of_range rather than a parse error.
    if (error) {
      const std::string what = e.what();
      // Drops the bracketed exception name at the front of the message and keeps the reason.
      const size_t bracket = what.find("] ");
      *error = std::string(sourceName) + ": " + (bracket == std::string::npos ? what : what.substr(bracket + 2));
    }
    return std::nullopt;
  }
}

std::optional<Json> Resources::LoadJson(std::string_view name, std::string* error) {
  auto path = AssetDir() / (std::string(name) + ".json");
  // Binary mode keeps the bytes as they are on disk, so the reported positions match the file.
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    if (error) *error = path.string() + ": cannot open the file";
    return std::nullopt;
  }
  std::stringstream buffer;
  buffer << in.rdbuf();
  // An empty file arrives as empty text and fails as a parse error.
  return ParseJson(buffer.str(), path.string(), error);
}

}  // namespace platform
