// Record lists and serial numbers from the command line.
#include "qlry_print/record_list.h"

#include <algorithm>
#include <climits>

namespace quillory::qprint {
namespace {

// A whole number of digits alone, up to `max`.
std::optional<std::uint64_t> numberOf(std::string_view text, std::uint64_t max) {
  // The 18-digit cap, leading zeros counted, keeps `n` below 10^18, so the loop can't overflow 64
  // bits.
  if (text.empty() || text.size() > 18) return std::nullopt;
  std::uint64_t n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + static_cast<std::uint64_t>(c - '0');
  }
  if (n > max) return std::nullopt;
  return n;
}

}  // namespace

std::optional<RecordList> RecordList::parse(std::string_view text) {
  RecordList list;
  if (text.empty()) return std::nullopt;
  for (;;) {
    const std::size_t comma = text.find(',');
    const std::string_view item = text.substr(0, comma);
    const std::size_t dash = item.find('-');
    const auto first = numberOf(item.substr(0, dash), LONG_MAX);
    // An item such as "-5" has nothing before its dash and is refused here, as is the empty item a
    // trailing comma leaves.
    if (!first || *first < 1) return std::nullopt;
    Range r{static_cast<long>(*first), static_cast<long>(*first)};
    if (dash != std::string_view::npos) {
      const std::string_view after = item.substr(dash + 1);
      if (after.empty()) {
        r.last = ToTheEnd;
      } else {
        // In "2-5-7" this gets "5-7", whose dash is no digit, so a second dash refuses the list.
        const auto last = numberOf(after, LONG_MAX);
        if (!last || static_cast<long>(*last) < r.first) return std::nullopt;
        r.last = static_cast<long>(*last);
      }
    }
    list.ranges_.push_back(r);
    if (comma == std::string_view::npos) break;
    text.remove_prefix(comma + 1);
  }
  return list;
}

RecordList RecordList::from(long first) {
  RecordList list;
  list.ranges_.push_back({first, ToTheEnd});
  return list;
}

bool RecordList::holds(long record) const {
  return std::any_of(ranges_.begin(), ranges_.end(), [record](const Range& r) {
    // ToTheEnd is -1, so it must be tested apart: compared as a number, an open range would hold
    // nothing.
    return record >= r.first && (r.last == ToTheEnd || record <= r.last);
  });
}

bool RecordList::endsBefore(long record) const {
  // Ranges may overlap or come in any order, so the last one given doesn't settle it.
  return std::none_of(ranges_.begin(), ranges_.end(),
                      [record](const Range& r) { return r.last == ToTheEnd || r.last > record; });
}

std::string RecordList::textFrom(long record) const {
  std::string out;
  for (const Range& r : ranges_) {
    if (r.last != ToTheEnd && r.last < record) continue;
    // Cuts a range the record falls inside: "2-50,75,90-" from 50 gives "50,75,90-", from 100 just
    // "100-".
    const long first = std::max(r.first, record);
    out += out.empty() ? "" : ",";
    out += std::to_string(first);
    if (r.last == ToTheEnd)
      out += "-";
    else if (r.last != first)
      out += "-" + std::to_string(r.last);
  }
  return out;
}

std::optional<Serial> Serial::parse(std::string_view text) {
  const auto n = numberOf(text, UINT64_MAX);
  if (!n) return std::nullopt;
  // The typed length keeps leading zeros: "0001" gives start 1, digits 4.
  return Serial{*n, static_cast<int>(text.size())};
}

std::string Serial::text(std::uint64_t index) const {
  std::string number = std::to_string(start + index);
  // Pads but never cuts: 0099 is followed by 0100, 99 by 100.
  if (number.size() < static_cast<std::size_t>(digits))
    number.insert(0, static_cast<std::size_t>(digits) - number.size(), '0');
  return number;
}

std::size_t Serial::widthFor(std::uint64_t labels) const {
  // Numbers only grow, so the last is the longest: three labels from 98 end at 100, width 3. Zero
  // labels are handled apart because `labels - 1` would wrap.
  return labels == 0 ? static_cast<std::size_t>(digits) : text(labels - 1).size();
}

}  // namespace quillory::qprint
