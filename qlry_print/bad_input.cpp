// Failure numbers in words.
#include "qlry_print/bad_input.h"

#include "platform/failure_numbers.h"

namespace quillory::qprint {

std::string failureText(int n) {
  namespace f = failures;
  const char* text = nullptr;
  switch (n) {
    case f::DeviceTimeout:
      text = "device time-out";
      break;
    case f::DeviceFault:
      text = "device fault";
      break;
    case f::OutOfPaper:
      text = "out of paper";
      break;
    case f::FileNotFound:
      text = "file not found";
      break;
    case f::DeviceIoError:
      text = "device input/output error";
      break;
    case f::DiskFull:
      text = "disk full";
      break;
    case f::InputPastEnd:
      text = "input past end of file";
      break;
    case f::BadFileName:
      text = "bad file name";
      break;
    case 68:
      text = "device not available";
      break;
    case f::PermissionDenied:
      text = "permission denied";
      break;
    case f::DiskNotReady:
      text = "disk not ready";
      break;
    case f::DiskMediaError:
      text = "disk media error";
      break;
    case f::PathFileAccessError:
      text = "path or file access error";
      break;
    case f::PathNotFound:
      text = "path not found";
      break;
    default:
      break;
  }
  return (text ? std::string(text) : std::string("failure")) + " (" + std::to_string(n) + ")";
}

}  // namespace quillory::qprint
