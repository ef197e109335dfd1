// Failure numbers carried by every failure of a file or printer operation.
#pragma once

namespace quillory::failures {

inline constexpr int None = 0;
inline constexpr int DeviceTimeout = 24;
inline constexpr int DeviceFault = 25;
inline constexpr int OutOfPaper = 27;
inline constexpr int FileNotFound = 53;
inline constexpr int DeviceIoError = 57;
inline constexpr int DiskFull = 61;
inline constexpr int InputPastEnd = 62;
inline constexpr int BadFileName = 64;
// A device name that cannot be opened at all (no device line and not an
// absolute path, no device behind the node), or a spooler queue that is not
// there or takes no jobs.
inline constexpr int DeviceUnavailable = 68;
inline constexpr int PermissionDenied = 70;
inline constexpr int DiskNotReady = 71;
inline constexpr int DiskMediaError = 72;
inline constexpr int PathFileAccessError = 75;
inline constexpr int PathNotFound = 76;

}  // namespace quillory::failures
