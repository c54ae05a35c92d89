/*
 * Converts the cheats save document to and from a JSON object with one boolean field.
 */
#include "persistence/CheatsSaveData.h"

#include <nlohmann/json.hpp>

#include "persistence/JsonWriter.h"

namespace oreworks {

void WriteJson(const CheatsSaveData& document, std::string& out) {
  JsonWriter w(out);
  w.Raw("{\"valid\":");
  w.Bool(document.valid);
  w.Raw('}');
}

bool ReadJson(std::string_view text, CheatsSaveData& document) {
  const nlohmann::json root = nlohmann::json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
  if (root.is_discarded() || !root.is_object()) return false;
  auto valid = root.find("valid");
  // A missing field leaves the document's value as it was and still succeeds, while {"valid":1}
  // fails because a number is not a boolean.
  if (valid == root.end()) return true;
  if (!valid->is_boolean()) return false;
  document.valid = valid->get<bool>();
  return true;
}

}  // namespace oreworks
