/*
 * Averages the colour difference of two PNG files decoded by cairo, with -1 kept as the result
 * unless both load and agree in size.
 */
#include "tests/support/picture_difference.h"

#include <cairo.h>

#include <cstdlib>

namespace quillory::testing {

double meanPictureDifference(const std::string& a, const std::string& b) {
  cairo_surface_t* x = cairo_image_surface_create_from_png(a.c_str());
  cairo_surface_t* y = cairo_image_surface_create_from_png(b.c_str());
  double diff = -1;
  // A failed load gives an error surface rather than null, so asking for its size and destroying
  // it are both allowed.
  const int w = cairo_image_surface_get_width(x), h = cairo_image_surface_get_height(x);
  if (cairo_surface_status(x) == CAIRO_STATUS_SUCCESS &&
      cairo_surface_status(y) == CAIRO_STATUS_SUCCESS && w == cairo_image_surface_get_width(y) &&
      h == cairo_image_surface_get_height(y) && w > 0) {
    cairo_surface_flush(x);
    cairo_surface_flush(y);
    const unsigned char* px = cairo_image_surface_get_data(x);
    const unsigned char* py = cairo_image_surface_get_data(y);
    const int sx = cairo_image_surface_get_stride(x), sy = cairo_image_surface_get_stride(y);
    double sum = 0;
    for (int row = 0; row < h; ++row)
      for (int col = 0; col < w * 4; ++col)
        if (col % 4 != 3) sum += std::abs(px[row * sx + col] - py[row * sy + col]);
    // Three colour bytes count per pixel: in a picture of 2 by 1, one byte that is 60 off gives 60
    // / 6 = 10.
    diff = sum / (3.0 * w * h);
  }
  cairo_surface_destroy(x);
  cairo_surface_destroy(y);
  return diff;
}

}  // namespace quillory::testing
