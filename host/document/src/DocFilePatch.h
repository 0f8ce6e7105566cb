// Document files written against a base document: the file holds only
// what differs from the base (a patch), and the reader applies it to the
// base before it reads the document. Internal to the host library.
//
// A patch is JSON:
// - an object without the keys "$value" and "$length" patches an object
//   member by member: a member holds the patch of the base's member, null
//   removes the member, a member the base lacks is written as a patch of
//   nothing (objects member by member, anything else as it is);
// - {"$value": V} is V as it is (any kind, null too);
// - {"$length": N, "I": P, ...} patches an array: the base's array cut or
//   filled (with null) to N elements, element I patched by P;
// - anything else (numbers, texts, arrays, ...) replaces what the base held.
// The base documents are fixed texts, part of the file format: they never
// change; a better base is a new one with a new number.
#pragma once
#include <nlohmann/json.hpp>

namespace docmodel {

// The base of the documents a host writes, and the key of its number in a file.
constexpr int kDocumentBase = 1;
constexpr const char* kBaseKey = "base";

// The base document of the number; nullptr for a number that is none.
const nlohmann::json* FindBaseDocument(int64_t number);

// What turns `base` into `value`; false (and *patch untouched) when the two
// are the same.
bool MakePatch(const nlohmann::json& base, const nlohmann::json& value, nlohmann::json* patch);
// The patch applied to the base (a null base: nothing).
nlohmann::json ApplyPatch(const nlohmann::json& base, const nlohmann::json& patch);

// A member of the document written against a base that its writer knows
// to hold just what the base's member holds, given in place of its value:
// MakePatch leaves it out as it leaves out a member that is the same. Only
// for a member the base has.
nlohmann::json SameAsBase();

}  // namespace docmodel
