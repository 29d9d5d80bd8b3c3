#include "base/closest_word.h"

#include <algorithm>

#include "base/gbk_text.h"

std::string ClosestWord(std::string_view word, const std::vector<std::string>& known) {
  const auto chars = [](std::string_view s) {
    std::vector<std::string_view> out;
    for (size_t at = 0; at < s.size();) {
      const size_t n = GbkCharLength(s, at);
      out.push_back(s.substr(at, n));
      at += n;
    }
    return out;
  };
  const std::vector<std::string_view> a = chars(word);
  std::string best;
  size_t best_distance = 3;
  for (const std::string& candidate : known) {
    const std::vector<std::string_view> b = chars(candidate);
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
      size_t diagonal = row[0];
      row[0] = i;
      for (size_t j = 1; j <= b.size(); ++j) {
        const size_t up = row[j];
        row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
        diagonal = up;
      }
    }
    if (row[b.size()] < best_distance) {
      best_distance = row[b.size()];
      best = candidate;
    }
  }
  return best;
}

std::string DidYouMean(std::string_view word, const std::vector<std::string>& known) {
  const std::string close = ClosestWord(word, known);
  return close.empty() ? "" : " (did you mean " + close + "?)";
}
