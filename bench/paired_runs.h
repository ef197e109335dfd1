// The figures of the benchmarks, from paired, interleaved runs: each run of
// ours is followed at once by a run of what it is compared with (A B A B),
// so that both sides meet the same load on the machine, and every figure is
// given as its median with the least and the most of its runs. A ratio is
// taken pair by pair, ours over theirs of the same round, and then
// summarised: never as the ratio of two medians, which hides how the pairs
// scatter. And the table the benchmarks print their figures in.
#pragma once
#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace quillory::bench {

inline double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// The least, the median and the most of a figure's runs.
struct Spread {
  double min = 0;
  double median = 0;
  double max = 0;
};

inline Spread spreadOf(const std::vector<double>& v) {
  if (v.empty()) return {};
  const auto [lo, hi] = std::minmax_element(v.begin(), v.end());
  return {*lo, median(v), *hi};
}

// Rounds of ours against what it is compared with, one pair a round.
class Paired {
 public:
  void add(double ours, double theirs) {
    ours_.push_back(ours);
    theirs_.push_back(theirs);
  }
  std::size_t size() const { return ours_.size(); }
  Spread ours() const { return spreadOf(ours_); }
  Spread theirs() const { return spreadOf(theirs_); }
  // Whether every pair has a comparison above zero, so that each pair gives
  // a ratio.
  bool ratioDefined() const {
    return !theirs_.empty() &&
           std::all_of(theirs_.begin(), theirs_.end(), [](double t) { return t > 0; });
  }
  // Ours over theirs, pair by pair; only where ratioDefined().
  Spread ratio() const {
    std::vector<double> r;
    for (std::size_t i = 0; i < size(); ++i)
      if (theirs_[i] > 0) r.push_back(ours_[i] / theirs_[i]);
    return spreadOf(r);
  }
  // Ours less theirs, pair by pair.
  Spread difference() const {
    std::vector<double> d;
    for (std::size_t i = 0; i < size(); ++i) d.push_back(ours_[i] - theirs_[i]);
    return spreadOf(d);
  }
  // Each round's figure less the same round's `base` on the same side: the
  // cost of what a run has more than the base run (the time of N labels less
  // the time of one), start-up and the like dropped on either side.
  Paired marginOver(const Paired& base) const {
    Paired m;
    for (std::size_t i = 0; i < std::min(size(), base.size()); ++i)
      m.add(ours_[i] - base.ours_[i], theirs_[i] - base.theirs_[i]);
    return m;
  }

 private:
  std::vector<double> ours_, theirs_;
};

// A margin whose median is less than this (the time of N of something less
// the time of one) is within the noise of starting a process: no ratio is
// drawn from it.
inline constexpr double kNoiseMs = 1.0;

enum class Unit { Ms, Bytes, KiBAsMiB };

inline std::string number(double v, Unit u) {
  char b[32];
  std::snprintf(b, sizeof b, u == Unit::Bytes ? "%.0f" : "%.2f",
                u == Unit::KiBAsMiB ? v / 1024.0 : v);
  return b;
}
inline const char* unitName(Unit u) {
  return u == Unit::Ms ? "ms" : u == Unit::Bytes ? "B" : "MiB";
}
// "4.29 ms (3.90-5.20)": the median, then the least and the most.
inline std::string spreadText(const Spread& s, Unit u) {
  return number(s.median, u) + " " + unitName(u) + " (" + number(s.min, u) + "-" +
         number(s.max, u) + ")";
}

// The goal of a row: its text, and whether it was met (nothing when the row
// has none).
struct Goal {
  std::string text;
  std::optional<bool> met;
};
inline Goal noGoal() {
  return {};
}
// Met when the median of the paired ratio is at most `most`.
inline Goal ratioGoal(const Paired& p, double most) {
  char t[32];
  std::snprintf(t, sizeof t, "<= %.1fx", most);
  return {t, p.ratioDefined() && p.ratio().median <= most};
}
// Met when the median of the paired ratio is at most `most`, or ours is at
// most `slackMs` over theirs (the median of the paired difference): a goal
// for a figure whose comparison is so small that the noise of a run is a
// large part of it.
inline Goal ratioOrSlackGoal(const Paired& p, double most, double slackMs) {
  char t[96];
  const double over = p.difference().median;
  std::snprintf(t, sizeof t, "<= %.1fx or +%.0f ms (%+.2f ms)", most, slackMs, over);
  return {t, (p.ratioDefined() && p.ratio().median <= most) || over <= slackMs};
}
// Met when the median of ours is under `limit`, or at most `limit` for
// atMostGoal (`limit` in the unit shown: MiB for Unit::KiBAsMiB).
inline Goal underGoal(const Paired& p, double limit, Unit u) {
  const double scaled = u == Unit::KiBAsMiB ? limit * 1024.0 : limit;
  return {"< " + number(scaled, u) + " " + unitName(u), p.ours().median < scaled};
}
inline Goal atMostGoal(const Paired& p, double limit, Unit u) {
  const double scaled = u == Unit::KiBAsMiB ? limit * 1024.0 : limit;
  return {"<= " + number(scaled, u) + " " + unitName(u), p.ours().median <= scaled};
}

inline void printHeader() {
  std::printf("  %-42s %-26s %-34s %-20s %s\n", "figure", "ours: median (min-max)",
              "compared: median (min-max)", "paired ratio", "goal");
}
// One row: ours and theirs as medians and spreads, the paired ratio when
// `withRatio` and every pair gives one ("-" otherwise), and the goal.
inline void printRow(const std::string& what, const Paired& p, Unit u, const std::string& peer,
                     const Goal& goal, bool withRatio = true) {
  std::string ratio = "-";
  if (withRatio && p.ratioDefined()) {
    const Spread r = p.ratio();
    char b[64];
    std::snprintf(b, sizeof b, "%.2fx (%.2f-%.2f)", r.median, r.min, r.max);
    ratio = b;
  }
  std::printf("  %-42s %-26s %-34s %-20s %s%s\n", what.c_str(), spreadText(p.ours(), u).c_str(),
              (spreadText(p.theirs(), u) + " " + peer).c_str(), ratio.c_str(), goal.text.c_str(),
              !goal.met   ? ""
              : *goal.met ? "  met"
                          : "  MISSED");
}

}  // namespace quillory::bench
