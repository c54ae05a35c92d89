#pragma once
// CheatsSaveData: the debug panel's small document under "cheats_save_data".
// Text form: {"valid":true|false}; other members are ignored on reading,
// "valid" of another kind makes the text unreadable.
#include <string>
#include <string_view>

namespace oreworks {

struct CheatsSaveData {
  bool valid = false;
};

void WriteJson(const CheatsSaveData& document, std::string& out);  // appends the text
bool ReadJson(std::string_view text, CheatsSaveData& document);    // false: unreadable

}  // namespace oreworks
