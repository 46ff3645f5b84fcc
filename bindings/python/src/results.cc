#include "results.h"

#include <cstdint>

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
  if (value == nullptr) {
    raise_null_object();
    return false;
  }
  PyRef owned(value);
  if (PyDict_SetItem(dict, key, value) == 0) return true;
  fail_with_pending_error();
  return false;
}

constexpr std::size_t kDictsBetweenSignalChecks = 4096;

// A long output is decoded in pieces of this size, a few milliseconds each.
constexpr std::size_t kPieceBytes = std::size_t{8} << 20;

}  // namespace

bool reduce_detections(std::string_view text, std::size_t text_chars,
                       std::vector<analyzer::Detection> detections, DetectionRows* rows) {
  const std::size_t n = detections.size();
  rows->entity_types.clear();
  rows->entity_type_of.resize(n);
  rows->offsets.resize(2 * n);
  rows->scores.resize(n);
  std::uint32_t last = 0;  // a recognizer's detections come together
  for (std::size_t i = 0; i < n; ++i) {
    base::interruption_point();
    const analyzer::Detection& d = detections[i];
    std::vector<analyzer::SharedString>& types = rows->entity_types;
    if (types.empty() || !types[last].same_as(d.entity_type)) {
      last = 0;
      while (last < types.size() && types[last].get() != d.entity_type.get()) ++last;
      if (last == types.size()) types.push_back(d.entity_type);
    }
    rows->entity_type_of[i] = last;
    rows->offsets[2 * i] = d.start;
    rows->offsets[2 * i + 1] = d.end;
    rows->scores[i] = d.score;
  }
  std::vector<analyzer::Detection>().swap(detections);
  return to_char_offsets(text, text_chars, rows->offsets);
}

PyObject* rows_to_list(const DetectionRows& rows) {
  const ResultKeys* keys = result_keys();
  if (keys == nullptr) return raise_null_object();
  std::vector<PyRef> types;
  types.reserve(rows.entity_types.size());
  for (const analyzer::SharedString& type : rows.entity_types) {
    types.emplace_back(text_to_str(type.get()));
    if (!types.back()) return nullptr;
  }

  const std::size_t n = rows.scores.size();
  PyRef list(PyList_New(static_cast<Py_ssize_t>(n)));
  if (!list) return raise_null_object();
  for (std::size_t i = 0; i < n; ++i) {
    // A few milliseconds of dicts between checks: a million of them take
    // about a second.
    if (i % kDictsBetweenSignalChecks == kDictsBetweenSignalChecks - 1 &&
        PyErr_CheckSignals() != 0) {
      return nullptr;
    }
    PyRef dict(PyDict_New());
    if (!dict) return raise_null_object();
    if (!set_item(dict.get(), keys->entity_type,
                  Py_NewRef(types[rows.entity_type_of[i]].get())) ||
        !set_item(dict.get(), keys->start, PyLong_FromUnsignedLongLong(rows.offsets[2 * i])) ||
        !set_item(dict.get(), keys->end, PyLong_FromUnsignedLongLong(rows.offsets[2 * i + 1])) ||
        !set_item(dict.get(), keys->score, PyFloat_FromDouble(rows.scores[i]))) {
      return nullptr;
    }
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
  if (text.size() <= kPieceBytes) return text_to_str(text);
  PyRef pieces(PyList_New(0));
  if (!pieces) return raise_null_object();
  const std::string_view whole(text);
  for (std::size_t start = 0; start < whole.size();) {
    const std::size_t end = base::floor_char_boundary(whole, start + kPieceBytes);
    PyRef piece(text_to_str(whole.substr(start, end - start)));
    if (!piece) return nullptr;
    if (PyList_Append(pieces.get(), piece.get()) != 0) return fail_with_pending_error();
    if (PyErr_CheckSignals() != 0) return nullptr;
    start = end;
  }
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
