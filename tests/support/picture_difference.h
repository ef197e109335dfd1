// How far apart two PNG pictures are, for comparing a picture with its
// reference within a tolerance (font versions move pixels).
#pragma once
#include <string>

namespace quillory::testing {

// The mean difference of two PNGs of one size over their colour channels,
// 0 to 255; -1 when their sizes differ or one cannot be read.
double meanPictureDifference(const std::string& a, const std::string& b);

}  // namespace quillory::testing
