// Label files on the host file system. (First cut: exact names, no case
// matching yet.)
#include "platform/posix/posix_label_store.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "platform/failure_numbers.h"

namespace quillory {
namespace {

std::string hostDir(const std::map<char, std::string>& mounts, const DataDirectory& where) {
  auto it = mounts.find(static_cast<char>(std::toupper(static_cast<unsigned char>(where.drive))));
  if (it == mounts.end()) return {};
  std::string d = it->second;
  std::string sub = where.dir;
  std::replace(sub.begin(), sub.end(), '\\', '/');
  if (!sub.empty()) d += "/" + sub;
  return d;
}

}  // namespace

int PosixLabelStore::createEmpty(const DataDirectory& where, const std::string& fileName) {
  std::string d = hostDir(mounts_, where);
  if (d.empty()) return failures::DiskNotReady;
  std::ofstream out(d + "/" + fileName, std::ios::binary | std::ios::trunc);
  return out ? 0 : failures::PathNotFound;
}

int PosixLabelStore::writeRecords(const DataDirectory& where, const std::string& fileName,
                                  const std::vector<std::string>& records) {
  std::string d = hostDir(mounts_, where);
  if (d.empty()) return failures::DiskNotReady;
  std::ofstream out(d + "/" + fileName, std::ios::binary | std::ios::trunc);
  if (!out) return failures::PathNotFound;
  for (auto& r : records) out << r << "\r\n";
  return out ? 0 : failures::DiskFull;
}

int PosixLabelStore::readRecords(const DataDirectory& where, const std::string& fileName, std::size_t count,
                                 std::vector<std::string>& records) {
  records.clear();
  std::string d = hostDir(mounts_, where);
  if (d.empty()) return failures::DiskNotReady;
  std::ifstream in(d + "/" + fileName, std::ios::binary);
  if (!in) return failures::FileNotFound;
  std::string line;
  while (records.size() < count && std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    records.push_back(line);
  }
  return records.size() < count ? failures::InputPastEnd : 0;
}

int PosixLabelStore::listNames(const DataDirectory& where, const std::string& fileType, std::vector<std::string>& names) {
  names.clear();
  std::string d = hostDir(mounts_, where);
  if (d.empty()) return failures::DiskNotReady;
  std::error_code ec;
  for (auto& e : std::filesystem::directory_iterator(d, ec)) {
    std::string n = e.path().filename().string();
    std::string u = n;
    for (auto& c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (u.size() > fileType.size() && u.substr(u.size() - fileType.size()) == fileType) names.push_back(u);
  }
  if (ec) return failures::PathNotFound;
  std::sort(names.begin(), names.end());
  return 0;
}

}  // namespace quillory
