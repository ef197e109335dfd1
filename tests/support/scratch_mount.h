// Real disk faults for tests where the machine allows them: a small tmpfs
// that fills up, a read-only bind mount. Mounts are made in a private mount
// namespace of the test process, so they vanish with it whatever happens.
#pragma once
#include <filesystem>
#include <string>

namespace quillory::testing {

class ScratchMount {
 public:
  // Whether this process may mount (root in a namespace it can unshare).
  static bool available();
  // A tmpfs of `bytes` (rounded up to pages) over `dir`.
  static ScratchMount tmpfs(const std::filesystem::path& dir, std::size_t bytes);
  // `dir` bound over itself read-only.
  static ScratchMount readOnly(const std::filesystem::path& dir);

  ScratchMount(ScratchMount&& o) noexcept : dir_(std::move(o.dir_)), ok_(o.ok_) { o.ok_ = false; }
  ScratchMount& operator=(ScratchMount&&) = delete;
  ~ScratchMount();
  bool ok() const { return ok_; }

 private:
  ScratchMount(std::filesystem::path dir, bool ok) : dir_(std::move(dir)), ok_(ok) {}
  std::filesystem::path dir_;
  bool ok_;
};

}  // namespace quillory::testing
