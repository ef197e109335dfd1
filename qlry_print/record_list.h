// Which records of a data file a run prints (--records, --from-record), and
// the numbers it writes into its labels (--serial): plain values read from
// the command line, with what a stopped run says to resume.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillory::qprint {

// Records by the numbers messages use (the lines they start on): ranges
// such as 2-50, 75 and 90- (to the end of the file).
class RecordList {
 public:
  static constexpr long ToTheEnd = -1;
  struct Range {
    long first;
    long last;  // ToTheEnd for an open range
    bool operator==(const Range&) const = default;
  };

  // "2-50,75,90-"; nullopt for anything else (an empty item, a range that
  // runs backwards, a number below 1 or past a long).
  static std::optional<RecordList> parse(std::string_view text);
  // Every record from `first` on (--from-record=N).
  static RecordList from(long first);

  bool holds(long record) const;
  // No record after `record` is in the list.
  bool endsBefore(long record) const;
  // The part of the list from `record` on, as --records takes it; empty
  // when nothing is left.
  std::string textFrom(long record) const;
  const std::vector<Range>& ranges() const { return ranges_; }

 private:
  std::vector<Range> ranges_;  // in the order given
};

// --serial=START: the first number and how many digits every number has at
// least (those of START as typed: 0001 is four).
struct Serial {
  std::uint64_t start = 1;
  int digits = 1;

  // Digits only, at most 18 of them; nullopt otherwise.
  static std::optional<Serial> parse(std::string_view text);
  // The number of the label `index` of the run (0 for the first).
  std::string text(std::uint64_t index) const;
  // The longest text of the first `labels` labels.
  std::size_t widthFor(std::uint64_t labels) const;
};

}  // namespace quillory::qprint
