// qlry-print to a page printer: merged labels made into a PDF (a hand-over
// file whose printer has a `pages LPT1=pdf` line, printing to a file).
//
// - 100 merged labels, beside gLabels' batch command (glabels-3-batch,
//   Debian package glabels) making the same 100 labels of two merged fields
//   to a PDF from bench/pages_peer.glabels and bench/pages_labels.csv, a
//   page a label on both sides. Goal: at least 50x faster (a paired ratio
//   of at most 0.02x), and a peak resident size under 16 MiB.
// - 10,000 and 100,000 merged labels: the time per label of the larger run
//   within 1.5x of the smaller's (time linear in the labels), a peak under
//   32 MiB, and the PDF's size per label.
// - A PNG picture of the first 50 labels (`--preview=FILE.png`), beside the
//   same 50 labels to a PDF: under 200 ms. A qlry-print that does not take
//   it gives a row saying so.
//
// Every side is a whole process started through measured_run, in paired,
// interleaved rounds; every output is checked (its page count with pdfinfo
// where that is installed) before anything is timed.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bench/merge_peers.h"
#include "bench/paired_runs.h"

namespace quillory::bench {
namespace {

namespace fs = std::filesystem;

constexpr int kRounds = 5;
constexpr int kLargeRounds = 3;
constexpr int kPreviewRounds = 7;
constexpr long kSmall = 100;
constexpr long kMid = 10'000;
constexpr long kLarge = 100'000;
constexpr long kPreviewLabels = 50;
// Ours over gLabels' of the same round: 50 times faster.
constexpr double kPeerGoal = 1.0 / 50;
constexpr double kSmallGoalMiB = 16.0;
constexpr double kLargeGoalMiB = 32.0;
constexpr double kLinearGoal = 1.5;
constexpr double kPreviewGoalMs = 200.0;

// The data every side merges: the 100 records of bench/pages_labels.csv, and
// longer runs of records of the same form.
void writeData(const fs::path& file, long records) {
  std::ofstream out(file, std::ios::binary);
  out << "name,city\n";
  for (long i = 1; i <= records; ++i) out << "Jane Doe " << i << ",Springfield " << i << "\n";
}

// A STRIPC label of two merged lines (ADDR.LB3), and a hand-over file whose
// printer takes pages.
void writeLabel(const fs::path& dir) {
  fs::create_directories(dir / "C" / "LABELS");
  std::ofstream(dir / "handover") << "0=C\n1=1\n3=LABELS\n6=LPT1\n15=:\nmount C="
                                  << (dir / "C").string() << "\npages LPT1=pdf\n";
  std::ofstream(dir / "C" / "LABELS" / "ADDR.LB3", std::ios::binary)
      << "{name}\r\n{city}\r\n\r\n\r\n\r\n\r\n\r\n\r\n2\r\n23\r\n";
}

std::string readAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// gLabels' template, its merge source the data file `data`.
void writePeerTemplate(const fs::path& to, const fs::path& data) {
  std::string t = readAll(fs::path(QUILLORY_BENCH_DIR) / "pages_peer.glabels");
  const std::string src = "src=\"pages_labels.csv\"";
  if (const std::size_t at = t.find(src); at != std::string::npos)
    t.replace(at, src.size(), "src=\"" + data.string() + "\"");
  std::ofstream(to, std::ios::binary) << t;
}

// The page count of a PDF as pdfinfo gives it; -1 when it cannot tell, and
// 0 when pdfinfo is not installed.
long pageCount(const fs::path& pdf) {
  if (!onPath("pdfinfo")) return 0;
  const std::string command = "pdfinfo '" + pdf.string() + "' 2>/dev/null";
  std::FILE* p = popen(command.c_str(), "r");
  if (!p) return -1;
  long pages = -1;
  char line[512];
  while (std::fgets(line, sizeof line, p))
    if (std::sscanf(line, "Pages: %ld", &pages) == 1) break;
  while (std::fgets(line, sizeof line, p)) {
  }
  pclose(p);
  return pages;
}

bool startsWith(const fs::path& file, std::string_view head) {
  std::ifstream in(file, std::ios::binary);
  std::string got(head.size(), '\0');
  in.read(got.data(), static_cast<std::streamsize>(got.size()));
  return in && got == head;
}

// A PDF of `labels` pages (the count checked where pdfinfo is installed).
bool isPdfOf(const fs::path& pdf, long labels) {
  if (!startsWith(pdf, "%PDF-")) return false;
  const long pages = pageCount(pdf);
  return pages == 0 || pages == labels;
}

// Whether qlry-print's usage names --preview=FILE (a picture of the run).
bool takesPictures() {
  const std::string command =
      "'" + (fs::path(QUILLORY_BIN_DIR) / "qlry-print").string() + "' --help 2>/dev/null";
  std::FILE* p = popen(command.c_str(), "r");
  if (!p) return false;
  std::string usage;
  char buf[4096];
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) != 0;) usage.append(buf, n);
  pclose(p);
  return usage.find("--preview=FILE") != std::string::npos;
}

Goal peerGoal(const Paired& p) {
  const bool met = p.ratioDefined() && p.ratio().median <= kPeerGoal;
  return {"50x faster (<= 0.02x)", met};
}

}  // namespace
}  // namespace quillory::bench

int main() {
  using namespace quillory::bench;
  const fs::path dir =
      fs::temp_directory_path() / ("quillory-pages-bench-" + std::to_string(getpid()));
  writeLabel(dir);
  const fs::path small = dir / "labels100.csv", preview = dir / "labels50.csv",
                 mid = dir / "labels10000.csv", large = dir / "labels100000.csv";
  fs::copy_file(fs::path(QUILLORY_BENCH_DIR) / "pages_labels.csv", small);
  writeData(preview, kPreviewLabels);
  writeData(mid, kMid);
  writeData(large, kLarge);
  const fs::path peerTemplate = dir / "labels.glabels";
  writePeerTemplate(peerTemplate, small);
  const fs::path target = dir / "labels.pdf", peerTarget = dir / "peer.pdf",
                 picture = dir / "labels.png";

  auto ours = [&](const fs::path& data, const fs::path& to) {
    return runToFile(qlryPrintArgv(QUILLORY_BIN_DIR, dir, data, to), "/dev/null");
  };
  auto peer = [&]() {
    fs::remove(peerTarget);
    return runToFile(
        {"glabels-3-batch", "-o", peerTarget.string(), "-i", small.string(), peerTemplate.string()},
        "/dev/null");
  };
  auto picturing = [&]() {
    fs::remove(picture);
    std::vector<std::string> argv = qlryPrintArgv(QUILLORY_BIN_DIR, dir, preview, target);
    argv.insert(argv.end() - 1, "--preview=" + picture.string());
    return runToFile(argv, "/dev/null");
  };
  auto done = [&](int status) {
    fs::remove_all(dir);
    return status;
  };
  auto ran = [](const Finished& a, const char* what) {
    if (a.status == 0) return true;
    std::printf("  %s failed (status %d)\n", what, a.status);
    return false;
  };

  std::printf(
      "qlry-print to a page printer: merged STRIPC labels to a PDF file, against "
      "glabels-3-batch (%d rounds; %d for the long runs; %d for the picture)\n",
      kRounds, kLargeRounds, kPreviewRounds);
  // Every output is checked once before anything is timed.
  for (const auto& [data, labels] :
       {std::pair{small, kSmall}, std::pair{mid, kMid}, std::pair{large, kLarge}}) {
    if (!ran(ours(data, target), "qlry-print")) return done(1);
    if (!isPdfOf(target, labels)) {
      std::printf("  qlry-print did not make a PDF of %ld pages from %ld records\n", labels,
                  labels);
      return done(1);
    }
  }
  const bool withPeer = onPath("glabels-3-batch");
  if (withPeer) {
    if (!ran(peer(), "glabels-3-batch")) return done(1);
    if (!isPdfOf(peerTarget, kSmall)) {
      std::printf("  glabels-3-batch did not make a PDF of %ld pages\n", kSmall);
      return done(1);
    }
  }
  const bool withPicture =
      takesPictures() && picturing().status == 0 && startsWith(picture, "\x89PNG");

  Paired hundred, peakHundred, perThousand, peakLarge, preview50;
  // How many times faster than gLabels, pair by pair.
  std::vector<double> faster;
  for (int r = 0; r < kRounds; ++r) {
    const Finished a = ours(small, target);
    if (!ran(a, "qlry-print")) return done(1);
    Finished b;
    b.ms = 0;
    if (withPeer && !ran(b = peer(), "glabels-3-batch")) return done(1);
    hundred.add(a.ms, b.ms);
    if (withPeer) faster.push_back(b.ms / a.ms);
    peakHundred.add(static_cast<double>(a.maxRssKiB), static_cast<double>(b.maxRssKiB));
  }
  const double smallBytes = static_cast<double>(fs::file_size(target)) / kSmall;
  const double peerBytes = withPeer ? static_cast<double>(fs::file_size(peerTarget)) / kSmall : 0.0;
  double midBytes = 0, largeBytes = 0;
  for (int r = 0; r < kLargeRounds; ++r) {
    const Finished c = ours(large, target);
    if (!ran(c, "qlry-print")) return done(1);
    largeBytes = static_cast<double>(fs::file_size(target)) / kLarge;
    const Finished d = ours(mid, target);
    if (!ran(d, "qlry-print")) return done(1);
    midBytes = static_cast<double>(fs::file_size(target)) / kMid;
    perThousand.add(c.ms / kLarge * 1000, d.ms / kMid * 1000);
    peakLarge.add(static_cast<double>(c.maxRssKiB), static_cast<double>(d.maxRssKiB));
  }
  if (withPicture)
    for (int r = 0; r < kPreviewRounds; ++r) {
      const Finished e = picturing();
      if (!ran(e, "qlry-print --preview=FILE.png")) return done(1);
      const Finished f = ours(preview, target);
      if (!ran(f, "qlry-print")) return done(1);
      preview50.add(e.ms, f.ms);
    }

  printHeader();
  if (withPeer) {
    printRow("100 labels to a PDF", hundred, Unit::Ms, "glabels", peerGoal(hundred));
    printRow("peak memory, 100 labels", peakHundred, Unit::KiBAsMiB, "glabels",
             underGoal(peakHundred, kSmallGoalMiB, Unit::KiBAsMiB));
    const Spread f = spreadOf(faster);
    std::printf("  100 labels: glabels-3-batch's time over ours, pair by pair: %.0fx (%.0f-%.0f)\n",
                f.median, f.min, f.max);
  } else {
    printRow("100 labels to a PDF", hundred, Unit::Ms, "(no peer)",
             {"50x faster: no ratio", std::nullopt}, false);
    printRow("peak memory, 100 labels", peakHundred, Unit::KiBAsMiB, "(no peer)",
             underGoal(peakHundred, kSmallGoalMiB, Unit::KiBAsMiB), false);
  }
  printRow("time per 1000 labels, 100000 (10000)", perThousand, Unit::Ms, "ours, 10000",
           ratioGoal(perThousand, kLinearGoal));
  printRow("peak memory, 100000 labels (10000)", peakLarge, Unit::KiBAsMiB, "ours, 10000",
           underGoal(peakLarge, kLargeGoalMiB, Unit::KiBAsMiB));
  if (withPicture)
    printRow("50 labels as a PNG picture", preview50, Unit::Ms, "ours, PDF",
             underGoal(preview50, kPreviewGoalMs, Unit::Ms));
  else
    std::printf("  %-42s not available (this qlry-print does not take --preview=FILE.png)\n",
                "50 labels as a PNG picture");
  std::printf("  PDF size per label: %.0f B at 100 labels, %.0f B at 10000, %.0f B at 100000",
              smallBytes, midBytes, largeBytes);
  if (withPeer) std::printf("; glabels-3-batch %.0f B at 100", peerBytes);
  std::printf("\n");
  if (!withPeer)
    std::printf("  skipped: glabels-3-batch is not installed (Debian package glabels): no ratio\n");
  return done(0);
}
