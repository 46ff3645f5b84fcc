#ifndef MARADUNE_ANALYZER_TESTS_WINDOW_CHECKS_H_
#define MARADUNE_ANALYZER_TESTS_WINDOW_CHECKS_H_

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <string_view>
#include <vector>

#include "maradune/base/utf8.h"
#include "regex.h"

namespace maradune::analyzer::testing {

// Checks the windows' own guarantees: on character boundaries, in order,
// and apart.
inline void expect_well_formed(std::string_view text, const std::vector<Regex::Window>& windows) {
  for (std::size_t i = 0; i < windows.size(); ++i) {
    const Regex::Window& w = windows[i];
    ASSERT_LT(w.begin, w.starts_before);
    ASSERT_LE(w.starts_before, w.end);
    ASSERT_LE(w.end, text.size());
    ASSERT_TRUE(base::is_char_boundary(text, w.begin) && base::is_char_boundary(text, w.end));
    if (i > 0) {
      ASSERT_LT(windows[i - 1].end, w.begin);
    }
  }
}

// Checks that each of `matches`, with the character before it and the one
// after it, lies in one window and starts before its starts_before.
inline void expect_held(std::string_view text, const std::vector<Regex::Window>& windows,
                        const std::vector<Regex::Match>& matches, std::string_view what = "") {
  for (const Regex::Match& m : matches) {
    const std::size_t from = m.start > 0 ? base::floor_char_boundary(text, m.start - 1) : 0;
    const std::size_t to = m.end < text.size() ? m.end + base::char_length_at(text, m.end) : m.end;
    const bool held = std::any_of(windows.begin(), windows.end(), [&](const Regex::Window& w) {
      return w.begin <= from && to <= w.end && m.start < w.starts_before;
    });
    EXPECT_TRUE(held) << what << " [" << m.start << ", " << m.end << ") in «" << text << "»";
  }
}

}  // namespace maradune::analyzer::testing

#endif  // MARADUNE_ANALYZER_TESTS_WINDOW_CHECKS_H_
