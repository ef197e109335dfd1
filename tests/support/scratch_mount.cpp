// Scratch mounts for the tests.
#include "tests/support/scratch_mount.h"

#include <sched.h>
#include <sys/mount.h>

namespace quillory::testing {

bool ScratchMount::available() {
  // The static runs this once per process, so all mounts share one namespace. Making the tree
  // private keeps them from spreading back to the parent namespace.
  static const bool ok = [] {
    if (unshare(CLONE_NEWNS) != 0) return false;
    return mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
  }();
  return ok;
}

ScratchMount ScratchMount::tmpfs(const std::filesystem::path& dir, std::size_t bytes) {
  std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
  bool ok = available() && mount("tmpfs", dir.c_str(), "tmpfs", 0, options.c_str()) == 0;
  return ScratchMount(dir, ok);
}

ScratchMount ScratchMount::readOnly(const std::filesystem::path& dir) {
  bool ok = available() && mount(dir.c_str(), dir.c_str(), nullptr, MS_BIND, nullptr) == 0;
  // A bind mount does not take the read-only flag when it is made, so a remount sets it. If that
  // fails, the writable bind is removed again.
  if (ok && mount(nullptr, dir.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0) {
    umount2(dir.c_str(), MNT_DETACH);
    ok = false;
  }
  return ScratchMount(dir, ok);
}

ScratchMount::~ScratchMount() {
  if (ok_) umount2(dir_.c_str(), MNT_DETACH);
}

}  // namespace quillory::testing
