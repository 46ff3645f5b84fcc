#include "results.h"

#include <array>
#include <cstdint>
#include <span>

#include "errors.h"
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

}  // namespace

PyObject* detections_to_list(std::string_view text, std::size_t text_chars,
                             const std::vector<analyzer::Detection>& detections) {
  // A paragraph's few detections need no allocation for their offsets.
  std::array<std::uint64_t, 64> inline_offsets;
  std::vector<std::uint64_t> many_offsets;
  std::span<std::uint64_t> offsets(inline_offsets);
  if (detections.size() * 2 > inline_offsets.size()) {
    many_offsets.resize(detections.size() * 2);
    offsets = many_offsets;
  }
  offsets = offsets.first(detections.size() * 2);
  for (std::size_t i = 0; i < detections.size(); ++i) {
    offsets[2 * i] = detections[i].start;
    offsets[2 * i + 1] = detections[i].end;
  }
  if (!to_char_offsets(text, text_chars, offsets)) {
    raise_panic("detection span lies outside the text or inside a character");
    return nullptr;
  }
  const ResultKeys* keys = result_keys();
  if (keys == nullptr) return raise_null_object();

  PyRef list(PyList_New(static_cast<Py_ssize_t>(detections.size())));
  if (!list) return raise_null_object();
  for (std::size_t i = 0; i < detections.size(); ++i) {
    const analyzer::Detection& d = detections[i];
    PyRef dict(PyDict_New());
    if (!dict) return raise_null_object();
    if (!set_item(dict.get(), keys->entity_type,
                  PyUnicode_FromStringAndSize(d.entity_type.data(),
                                              static_cast<Py_ssize_t>(d.entity_type.size()))) ||
        !set_item(dict.get(), keys->start, PyLong_FromUnsignedLongLong(offsets[2 * i])) ||
        !set_item(dict.get(), keys->end, PyLong_FromUnsignedLongLong(offsets[2 * i + 1])) ||
        !set_item(dict.get(), keys->score, PyFloat_FromDouble(d.score))) {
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
