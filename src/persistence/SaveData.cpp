#include "persistence/SaveData.h"

#include <limits>
#include <nlohmann/json.hpp>

#include "persistence/JsonWriter.h"

namespace oreworks {
namespace {

// Keeps member order as written, which the document's order must follow.
using OrderedJson = nlohmann::ordered_json;

struct ValueWriter {
  JsonWriter& w;
  void operator()(bool v) const { w.Bool(v); }
  void operator()(int32_t v) const { w.Int(v); }
  void operator()(int64_t v) const { w.Int(v); }
  void operator()(float v) const { w.Float(v); }
  void operator()(double v) const { w.Double(v); }
};

void WriteRecord(JsonWriter& w, const SavedEntityData& record) {
  w.Raw("{\"id\":");
  if (record.id)
    w.String(*record.id);
  else
    w.Null();
  w.Raw(",\"data\":{");
  bool first = true;
  for (const auto& [key, value] : record.data) {
    if (!first) w.Raw(',');
    first = false;
    w.String(key);
    w.Raw(':');
    std::visit(ValueWriter{w}, value);
  }
  w.Raw("}}");
}

// The JSON value as a record value; false for kinds a record cannot hold.
bool ReadValue(const OrderedJson& json, SaveValue& out) {
  switch (json.type()) {
    case OrderedJson::value_t::boolean:
      out = json.get<bool>();
      return true;
    case OrderedJson::value_t::number_integer:
      out = json.get<int64_t>();
      return true;
    case OrderedJson::value_t::number_unsigned: {
      const uint64_t u = json.get<uint64_t>();
      if (u <= uint64_t(std::numeric_limits<int64_t>::max()))
        out = int64_t(u);
      else
        out = double(u);
      return true;
    }
    case OrderedJson::value_t::number_float:
      out = json.get<double>();
      return true;
    default:
      return false;
  }
}

bool ReadRecord(const OrderedJson& json, SavedEntityData& record) {
  if (!json.is_object()) return false;
  if (auto id = json.find("id"); id != json.end()) {
    if (id->is_string())
      record.id = id->get<std::string>();
    else if (!id->is_null())
      return false;
  }
  auto data = json.find("data");
  if (data == json.end()) return true;
  if (!data->is_object()) return false;
  for (const auto& [key, value] : data->items()) {
    SaveValue v;
    if (!ReadValue(value, v)) return false;
    record.data.InsertOrAssign(key, v);
  }
  return true;
}

}  // namespace

void WriteJson(const SaveData& document, std::string& out) {
  JsonWriter w(out);
  w.Raw("{\"entities\":{");
  bool first = true;
  for (const auto& [id, record] : document.entities) {
    if (!record) continue;  // a null record has no text form; fixing the document replaces it
    if (!first) w.Raw(',');
    first = false;
    w.String(id);
    w.Raw(':');
    WriteRecord(w, *record);
  }
  w.Raw("}}");
}

bool ReadJson(std::string_view text, SaveData& document) {
  const OrderedJson root = OrderedJson::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
  if (root.is_discarded() || !root.is_object()) return false;
  auto entities = root.find("entities");
  if (entities == root.end()) return true;
  if (!entities->is_object()) return false;
  document.entities.Reserve(entities->size());
  for (const auto& [id, json] : entities->items()) {
    if (json.is_null()) {  // treated as missing, not as a reason to drop every other record
      document.entities.InsertOrAssign(id, nullptr);
      continue;
    }
    auto record = std::make_unique<SavedEntityData>();
    if (!ReadRecord(json, *record)) return false;
    document.entities.InsertOrAssign(id, std::move(record));
  }
  return true;
}

}  // namespace oreworks
