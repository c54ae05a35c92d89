#include "persistence/SaveData.h"

#include <limits>
#include <memory>
#include <nlohmann/json.hpp>
#include <vector>

#include "persistence/JsonWriter.h"

namespace oreworks {
namespace {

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

// Reads the text straight into the document, event by event: no JSON tree
// is built (whose ordered objects search their members linearly, which made
// loading grow with the square of the record count), and containers are
// counted, not recursed into, so a deep nesting cannot overflow the stack.
class DocumentReader {
 public:
  using Json = nlohmann::json;
  explicit DocumentReader(SaveData& document) : document_(document) {}

  bool null() { return Scalar(Kind::Null); }
  bool boolean(bool v) { return Scalar(Kind::Bool, v); }
  bool number_integer(Json::number_integer_t v) { return Scalar(Kind::Number, int64_t(v)); }
  bool number_unsigned(Json::number_unsigned_t v) {
    if (v <= uint64_t(std::numeric_limits<int64_t>::max())) return Scalar(Kind::Number, int64_t(v));
    return Scalar(Kind::Number, double(v));  // beyond int64: a double
  }
  bool number_float(Json::number_float_t v, const Json::string_t&) { return Scalar(Kind::Number, double(v)); }
  bool string(Json::string_t& v) {
    text_ = std::move(v);
    return Scalar(Kind::String);
  }
  bool binary(Json::binary_t&) { return false; }
  bool start_object(std::size_t) { return Open(true); }
  bool start_array(std::size_t) { return Open(false); }
  bool end_object() { return Close(); }
  bool end_array() { return Close(); }
  bool key(Json::string_t& k) {
    key_ = std::move(k);
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) { return false; }

 private:
  enum class Level { Root, Entities, Record, Data, Skipped };  // what an open container is
  enum class Kind { Null, Bool, Number, String };

  // A scalar value at the current place.
  bool Scalar(Kind kind, SaveValue value = false) {
    if (levels_.empty()) return false;  // the text must be one object
    switch (levels_.back()) {
      case Level::Root:
        return key_ != "entities";  // any other member is ignored
      case Level::Entities:
        if (kind != Kind::Null) return false;
        document_.entities.InsertOrAssign(key_, nullptr);  // a null record counts as missing
        return true;
      case Level::Record:
        if (key_ == "data") return false;
        if (key_ == "id") {
          if (kind == Kind::String)
            record_->id = std::move(text_);
          else if (kind == Kind::Null)
            record_->id.reset();
          else
            return false;
        }
        return true;
      case Level::Data:
        if (kind != Kind::Bool && kind != Kind::Number) return false;
        record_->data.InsertOrAssign(key_, value);
        return true;
      case Level::Skipped:
        return true;
    }
    return false;
  }

  // The start of an object (`object`) or an array at the current place.
  bool Open(bool object) {
    if (levels_.size() >= kSaveDocumentMaxDepth) return false;
    Level level = Level::Skipped;
    if (levels_.empty()) {
      if (!object) return false;
      level = Level::Root;
    } else {
      switch (levels_.back()) {
        case Level::Root:
          if (key_ == "entities") {
            if (!object) return false;
            document_.entities = {};  // a repeated member: the last one counts
            level = Level::Entities;
          }
          break;
        case Level::Entities: {
          if (!object) return false;
          auto record = std::make_unique<SavedEntityData>();
          record_ = record.get();
          document_.entities.InsertOrAssign(key_, std::move(record));
          level = Level::Record;
          break;
        }
        case Level::Record:
          if (key_ == "id") return false;
          if (key_ == "data") {
            if (!object) return false;
            record_->data = {};
            level = Level::Data;
          }
          break;
        case Level::Data:
          return false;  // values are booleans and numbers
        case Level::Skipped:
          break;
      }
    }
    levels_.push_back(level);
    return true;
  }

  bool Close() {
    levels_.pop_back();
    return true;
  }

  SaveData& document_;
  std::vector<Level> levels_;
  std::string key_, text_;
  SavedEntityData* record_ = nullptr;  // the record being read
};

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
  if (text.size() > kSaveDocumentMaxBytes) return false;
  DocumentReader reader(document);
  return nlohmann::json::sax_parse(text.begin(), text.end(), &reader, nlohmann::json::input_format_t::json,
                                   /*strict=*/true, /*ignore_comments=*/false);
}

}  // namespace oreworks
