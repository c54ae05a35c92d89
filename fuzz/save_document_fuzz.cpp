// The save document reader on arbitrary text: it must never crash, leak or
// hang, and whatever it accepts must write back to a text that reads again
// to the same text (the document only holds what it can write).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "persistence/SaveData.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  oreworks::SaveData document;
  if (!oreworks::ReadJson(text, document)) return 0;
  std::string written;
  oreworks::WriteJson(document, written);
  oreworks::SaveData again;
  if (!oreworks::ReadJson(written, again)) std::abort();  // our own text must read
  std::string rewritten;
  oreworks::WriteJson(again, rewritten);
  if (rewritten != written) std::abort();  // and read back to the same document
  for (const auto& [id, record] : again.entities) {
    if (!record) continue;
    for (const auto& [key, value] : record->data) {
      (void)value;
      (void)record->GetValue(key, 0);
      (void)record->GetValue(key, 0.f);
      (void)record->GetValue(key, false);
    }
  }
  return 0;
}
