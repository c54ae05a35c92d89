#pragma once
// SaveData: the world's save document, one record per saved entity, keyed by
// the entity's id (a GUID in its 36-character lower-case form). Stored as one
// JSON text under "save_data" by SaveImplementation.
//
// The document only grows: records are added (for every saved entity that
// has none, before loading and before each save) and never removed, so the
// record of an entity that left the world is written back unchanged. It
// owns its records; saved entities point at theirs (SavedEntity::savedData).
//
// Text form, compact (no spaces, no line breaks):
//   {"entities":{"<id>":{"id":null,"data":{"<key>":<value>,...}},...}}
// Records and keys in the order they were first added; "id" a string or
// null; values true/false, plain integers (2, -3) and floats that always hold
// a point or an exponent (5.0, 0.1) and read back to the same value.
//
// Reading: the text must be one object. "entities" (when present) must be an
// object of record objects; in a record, "id" (when present) is a string or
// null and "data" (when present) an object whose values are booleans or
// numbers. A number without fraction or exponent becomes a 64-bit int
// (one beyond the int64 range a double), any other a double. Members of other
// names at the document and record level are ignored (and dropped at the
// next save); a repeated name counts once, at its first place, with its last
// value. A record that is null is treated as missing: fixing the document
// gives a live entity a new empty record in its place, and one that no
// entity claims is dropped at the next save. Anything else (not JSON, wrong
// member kinds) makes the whole text unreadable, and so does a text longer
// than kSaveDocumentMaxBytes or nested deeper than kSaveDocumentMaxDepth
// (the document itself is four levels deep; ignored members may nest, up to
// that bound). Reading takes time in proportion to the text.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "persistence/OrderedMap.h"
#include "persistence/SavedEntityData.h"

namespace oreworks {

inline constexpr size_t kSaveDocumentMaxBytes = size_t{64} << 20;  // about 700,000 records
inline constexpr size_t kSaveDocumentMaxDepth = 64;

struct SaveData {
  // Records by entity id. A record is held by pointer so that saved entities
  // can keep it while the map grows; a null record (read from a null in the
  // text, or put in by code) is treated as missing when the document is
  // fixed, and has no text form.
  OrderedMap<std::unique_ptr<SavedEntityData>> entities;
};

// The text form of a document type, found by SaveManager<T> through
// argument-dependent look-up (every document type provides the pair).
void WriteJson(const SaveData& document, std::string& out);  // appends the text
bool ReadJson(std::string_view text, SaveData& document);    // false: unreadable (document unspecified)

}  // namespace oreworks
