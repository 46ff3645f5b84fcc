/*
 * Turns the engines' results into Python objects. Detections are first reduced, without the
 * interpreter lock, to compact rows with code-point offsets; the rows are then made into a list of
 * dicts under the lock, and output texts become strs. The dict keys are interned once into the
 * shared `keys` on first use and kept. Each function that makes Python objects returns null with
 * an exception set on failure, and what it built is dropped through PyRef. Long loops either check
 * for pending signals or pass interruption points.
 */
#include "results.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>

#include "errors.h"
#include "maradune/base/interruption.h"
#include "maradune/base/utf8.h"
#include "offsets.h"
#include "py_ref.h"

namespace maradune::python {
namespace {

// The dict keys, interned once under the interpreter lock and kept for the
// process.
struct ResultKeys {
  PyObject* entity_type;
  PyObject* start;
  PyObject* end;
  PyObject* score;
};

ResultKeys keys{};  // null until first use

const ResultKeys* result_keys() {
  // All four keys are stored together only when every intern succeeded, so a null `score` means
  // none is set yet; a failed attempt stores nothing, and the next call tries again.
  if (keys.score == nullptr) {
    PyObject* entity_type = PyUnicode_InternFromString("entity_type");
    PyObject* start = PyUnicode_InternFromString("start");
    PyObject* end = PyUnicode_InternFromString("end");
    PyObject* score = PyUnicode_InternFromString("score");
    if (!entity_type || !start || !end || !score) {
      Py_XDECREF(entity_type);
      Py_XDECREF(start);
      Py_XDECREF(end);
      Py_XDECREF(score);
      return nullptr;
    }
    keys = {entity_type, start, end, score};
  }
  return &keys;
}

// Sets `key` of `dict` to `value`, a new reference that is always consumed.
bool set_item(PyObject* dict, PyObject* key, PyObject* value) {
  // A null value is one the interpreter failed to make, so its exception is left standing.
  if (value == nullptr) {
    raise_null_object();
    return false;
  }
  // The dict takes its own reference, so `owned` drops the caller's reference whether or not the
  // insert succeeds.
  PyRef owned(value);
  if (PyDict_SetItem(dict, key, value) == 0) return true;
  fail_with_pending_error();
  return false;
}

// The check runs when i % 4096 == 4095, so the first one comes before dict 4095 and the next
// before dict 8191.
constexpr std::size_t kDictsBetweenSignalChecks = 4096;

// A long output is decoded in pieces of this size, a few milliseconds each.
constexpr std::size_t kPieceBytes = std::size_t{8} << 20;

}  // namespace

bool reduce_detections(std::string_view text, std::size_t text_chars,
                       std::vector<analyzer::Detection> detections,
                       std::vector<DetectionRow>* rows) {
  // A paragraph's few detections need no allocation for their offsets.
  std::array<std::uint64_t, 64> inline_offsets;
  std::vector<std::uint64_t> many_offsets;
  std::span<std::uint64_t> offsets(inline_offsets);
  // Each detection needs two slots, start then end. With 32 detections, 64 slots fit the array;
  // with 33, 66 > 64 and the vector is used.
  if (detections.size() * 2 > inline_offsets.size()) {
    many_offsets.resize(detections.size() * 2);
    offsets = many_offsets;
  }
  // Trimmed to exactly two slots per detection, so to_char_offsets sees no unused entries.
  offsets = offsets.first(detections.size() * 2);
  for (std::size_t i = 0; i < detections.size(); ++i) {
    base::interruption_point();
    offsets[2 * i] = detections[i].start;
    offsets[2 * i + 1] = detections[i].end;
  }
  if (!to_char_offsets(text, text_chars, offsets)) return false;
  rows->clear();
  rows->reserve(detections.size());
  for (std::size_t i = 0; i < detections.size(); ++i) {
    base::interruption_point();
    rows->push_back({detections[i].entity_type, offsets[2 * i], offsets[2 * i + 1],
                     detections[i].score});
  }
  // Swapping with an empty vector frees the detections' storage, which clear() would keep, before
  // the rows are turned into dicts.
  std::vector<analyzer::Detection>().swap(detections);
  return true;
}

PyObject* rows_to_list(const std::vector<DetectionRow>& rows) {
  const ResultKeys* keys = result_keys();
  if (keys == nullptr) return raise_null_object();
  // The strs of the entity types last met, each made once for its dicts:
  // a result holds a few types.
  struct TypeStr {
    const std::string* type = nullptr;
    PyRef str;
  };
  std::array<TypeStr, 8> type_strs;
  std::size_t next_slot = 0;

  PyRef list(PyList_New(static_cast<Py_ssize_t>(rows.size())));
  if (!list) return raise_null_object();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    // A few milliseconds of dicts between checks: a million of them take
    // about a second.
    if (i % kDictsBetweenSignalChecks == kDictsBetweenSignalChecks - 1 &&
        PyErr_CheckSignals() != 0) {
      return nullptr;
    }
    const DetectionRow& row = rows[i];
    // Types are matched by the address of the shared string. Slots are reused in turn, so a ninth
    // new type overwrites slot 0 (8 % 8).
    auto type = std::find_if(type_strs.begin(), type_strs.end(), [&](const TypeStr& t) {
      return t.type == &row.entity_type.get();
    });
    if (type == type_strs.end()) {
      type = type_strs.begin() + next_slot++ % type_strs.size();
      type->type = &row.entity_type.get();
      type->str.reset(text_to_str(row.entity_type.get()));
      // Dicts already placed stay in `list` and are released with it on return.
      if (!type->str) return nullptr;
    }
    PyRef dict(PyDict_New());
    if (!dict) return raise_null_object();
    if (!set_item(dict.get(), keys->entity_type, Py_NewRef(type->str.get())) ||
        !set_item(dict.get(), keys->start, PyLong_FromUnsignedLongLong(row.start)) ||
        !set_item(dict.get(), keys->end, PyLong_FromUnsignedLongLong(row.end)) ||
        !set_item(dict.get(), keys->score, PyFloat_FromDouble(row.score))) {
      return nullptr;
    }
    // PyList_SetItem steals the reference even when it fails, so the dict is released first.
    if (PyList_SetItem(list.get(), static_cast<Py_ssize_t>(i), dict.release()) != 0) {
      return fail_with_pending_error();
    }
  }
  return list.release();
}

PyObject* text_to_str(std::string_view text) {
  PyObject* str = PyUnicode_FromStringAndSize(text.data(), static_cast<Py_ssize_t>(text.size()));
  return str != nullptr ? str : raise_null_object();
}

PyObject* output_to_str(std::string text) {
  // Texts up to 8 MiB are decoded in one call, with no signal check.
  if (text.size() <= kPieceBytes) return text_to_str(text);
  PyRef pieces(PyList_New(0));
  if (!pieces) return raise_null_object();
  const std::string_view whole(text);
  for (std::size_t start = 0; start < whole.size();) {
    // Cutting at a character boundary keeps every piece decodable. In a 20 MiB text, the cuts fall
    // at or just before 8 MiB and 16 MiB.
    const std::size_t end = base::floor_char_boundary(whole, start + kPieceBytes);
    PyRef piece(text_to_str(whole.substr(start, end - start)));
    if (!piece) return nullptr;
    if (PyList_Append(pieces.get(), piece.get()) != 0) return fail_with_pending_error();
    if (PyErr_CheckSignals() != 0) return nullptr;
    start = end;
  }
  // The UTF-8 text is freed before the join allocates the whole str, so both copies are never held
  // at once.
  std::string().swap(text);
  PyRef empty(PyUnicode_FromStringAndSize("", 0));
  if (!empty) return raise_null_object();
  PyObject* joined = PyUnicode_Join(empty.get(), pieces.get());
  return joined != nullptr ? joined : fail_with_pending_error();
}

PyObject* texts_to_list(const std::vector<std::string>& texts) {
  PyRef list(PyList_New(static_cast<Py_ssize_t>(texts.size())));
  if (!list) return raise_null_object();
  for (std::size_t i = 0; i < texts.size(); ++i) {
    PyObject* item = text_to_str(texts[i]);
    if (item == nullptr) return nullptr;
    if (PyList_SetItem(list.get(), static_cast<Py_ssize_t>(i), item) != 0) {
      return fail_with_pending_error();
    }
  }
  return list.release();
}

}  // namespace maradune::python
