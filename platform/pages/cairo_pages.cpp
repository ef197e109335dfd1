// Drawing pages with cairo. Every length in a Page is in inches; cairo
// surfaces for PDF and SVG measure in points (72 an inch), and a PNG is the
// same drawing scaled to its dots.
#include "platform/pages/cairo_pages.h"

#include <cairo-ft.h>
#include <cairo-pdf.h>
#include <cairo-svg.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <utility>

#include "platform/cp437.h"

namespace quillory {
namespace {

constexpr double PointsPerInch = 72;
constexpr const char* FontFamily = "DejaVu Sans Mono";
// The pitch whose font is as tall as every line's: 10 characters an inch,
// a 12 point font. Enlarged and condensed print are wider or narrower only.
constexpr double NormalPitch = 10;

// The font, found once: its face and the advance of a character at size 1.
struct Font {
  cairo_font_face_t* face = nullptr;
  double unitAdvance = 0;
  std::string error;
};

const Font& theFont() {
  static const Font font = [] {
    Font f;
    FcPattern* want = FcNameParse(reinterpret_cast<const FcChar8*>(FontFamily));
    FcConfigSubstitute(nullptr, want, FcMatchPattern);
    FcDefaultSubstitute(want);
    FcResult result = FcResultNoMatch;
    FcPattern* found = FcFontMatch(nullptr, want, &result);
    FcPatternDestroy(want);
    FcChar8* family = nullptr;
    if (!found || FcPatternGetString(found, FC_FAMILY, 0, &family) != FcResultMatch ||
        std::string_view(reinterpret_cast<const char*>(family)) != FontFamily) {
      if (found) FcPatternDestroy(found);
      f.error = "the font DejaVu Sans Mono is not installed (Debian package fonts-dejavu-core)";
      return f;
    }
    f.face = cairo_ft_font_face_create_for_pattern(found);
    FcPatternDestroy(found);
    // The advance at size 1, unhinted, as every pitch is made from it.
    cairo_matrix_t unit;
    cairo_matrix_t identity;
    cairo_matrix_init_identity(&unit);
    cairo_matrix_init_identity(&identity);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_scaled_font_t* scaled = cairo_scaled_font_create(f.face, &unit, &identity, options);
    cairo_text_extents_t e;
    cairo_scaled_font_text_extents(scaled, "0", &e);
    f.unitAdvance = e.x_advance;
    cairo_scaled_font_destroy(scaled);
    cairo_font_options_destroy(options);
    if (f.unitAdvance <= 0) f.error = "the font DejaVu Sans Mono has no advance";
    return f;
  }();
  return font;
}

void setFontOptions(cairo_t* cr) {
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  cairo_set_font_options(cr, options);
  cairo_font_options_destroy(options);
}

// Draws a page with its top left corner at (left, top), in points.
void drawPage(cairo_t* cr, const Font& font, const Page& page, double left, double top) {
  cairo_set_font_face(cr, font.face);
  setFontOptions(cr);
  cairo_set_source_rgb(cr, 0, 0, 0);
  const double height = PointsPerInch / NormalPitch / font.unitAdvance;
  for (const PageLine& line : page.lines) {
    cairo_matrix_t m;
    cairo_matrix_init_scale(&m, PointsPerInch / line.charsPerInch / font.unitAdvance, height);
    cairo_set_font_matrix(cr, &m);
    cairo_move_to(cr, left + line.left * PointsPerInch, top + line.baseline * PointsPerInch);
    const std::string text = cp437::toUtf8(line.text);
    cairo_show_text(cr, text.c_str());
  }
}

std::string statusText(cairo_status_t s) {
  return std::string("cannot draw the pages: ") + cairo_status_to_string(s);
}

class PdfPageWriter : public PageWriter {
 public:
  explicit PdfPageWriter(ByteSink sink) : sink_(std::move(sink)) {}
  ~PdfPageWriter() override {
    if (cr_) cairo_destroy(cr_);
    if (surface_) cairo_surface_destroy(surface_);
  }

  void add(const Page& page) override {
    if (!ready(page)) return;
    cairo_pdf_surface_set_size(surface_, page.width * PointsPerInch, page.height * PointsPerInch);
    drawPage(cr_, theFont(), page, 0, 0);
    cairo_show_page(cr_);
    check();
  }

  void finish() override {
    if (!surface_ && error_.empty()) ready(Page{.width = 1, .height = 1, .lines = {}});
    if (!surface_) return;
    cairo_destroy(cr_);
    cr_ = nullptr;
    cairo_surface_finish(surface_);
    if (error_.empty() && cairo_surface_status(surface_) != CAIRO_STATUS_SUCCESS)
      error_ = statusText(cairo_surface_status(surface_));
  }

  std::string error() const override { return error_; }

 private:
  static cairo_status_t write(void* closure, const unsigned char* data, unsigned int length) {
    auto* self = static_cast<PdfPageWriter*>(closure);
    self->sink_(std::string_view(reinterpret_cast<const char*>(data), length));
    return CAIRO_STATUS_SUCCESS;
  }

  // The surface is made for the first page, at its size.
  bool ready(const Page& first) {
    if (!error_.empty()) return false;
    if (surface_) return true;
    if (const Font& font = theFont(); !font.error.empty()) {
      error_ = font.error;
      return false;
    }
    surface_ = cairo_pdf_surface_create_for_stream(
        &PdfPageWriter::write, this, first.width * PointsPerInch, first.height * PointsPerInch);
    cairo_pdf_surface_set_metadata(surface_, CAIRO_PDF_METADATA_CREATOR, "Quillory");
    cr_ = cairo_create(surface_);
    return check();
  }

  bool check() {
    if (cairo_status_t s = cairo_status(cr_); s != CAIRO_STATUS_SUCCESS && error_.empty())
      error_ = statusText(s);
    return error_.empty();
  }

  ByteSink sink_;
  cairo_surface_t* surface_ = nullptr;
  cairo_t* cr_ = nullptr;
  std::string error_;
};

void drawSheet(cairo_t* cr, const Sheet& sheet, const Font& font) {
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  cairo_set_line_width(cr, 0.6);
  for (const Sheet::Box& b : sheet.boxes) {
    const double x = b.left * PointsPerInch, y = b.top * PointsPerInch;
    const double w = b.width * PointsPerInch, h = b.height * PointsPerInch;
    switch (b.kind) {
      case Sheet::Box::Kind::Margin:
        cairo_rectangle(cr, x, y, w, h);
        cairo_set_source_rgb(cr, 0.9, 0.9, 0.9);
        cairo_fill(cr);
        break;
      case Sheet::Box::Kind::Hole:
        cairo_new_sub_path(cr);
        cairo_arc(cr, x + w / 2, y + h / 2, std::min(w, h) / 2, 0, 2 * M_PI);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_fill_preserve(cr);
        cairo_set_source_rgb(cr, 0.55, 0.55, 0.55);
        cairo_stroke(cr);
        break;
      case Sheet::Box::Kind::Edge:
        cairo_rectangle(cr, x, y, w, h);
        cairo_set_source_rgb(cr, 0.4, 0.4, 0.4);
        cairo_stroke(cr);
        break;
    }
  }
  for (const Sheet::Placed& p : sheet.pages)
    drawPage(cr, font, p.page, p.left * PointsPerInch, p.top * PointsPerInch);
}

// Whether every pixel of an RGB24 picture is a grey (the sheets are drawn in
// greys: black text, grey stock, white paper).
bool allGrey(const unsigned char* data, int width, int height, int stride) {
  for (int y = 0; y < height; ++y) {
    const auto* row =
        reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
    for (int x = 0; x < width; ++x) {
      const std::uint32_t p = row[x];
      const std::uint32_t b = p & 0xff;
      if (((p >> 8) & 0xff) != b || ((p >> 16) & 0xff) != b) return false;
    }
  }
  return true;
}

// Packs the RGB24 pixels in place into rows of `channels` bytes a pixel
// (1: grey, 3: red, green, blue), row after row with no gap. Every pixel's
// bytes land at or before where it was read, so none is overwritten first.
void packPixels(unsigned char* data, int width, int height, int stride, int channels) {
  unsigned char* to = data;
  for (int y = 0; y < height; ++y) {
    const auto* row = data + static_cast<std::ptrdiff_t>(y) * stride;
    for (int x = 0; x < width; ++x) {
      std::uint32_t p;
      std::memcpy(&p, row + 4 * x, sizeof p);
      if (channels == 1) {
        *to++ = static_cast<unsigned char>(p & 0xff);
      } else {
        *to++ = static_cast<unsigned char>((p >> 16) & 0xff);
        *to++ = static_cast<unsigned char>((p >> 8) & 0xff);
        *to++ = static_cast<unsigned char>(p & 0xff);
      }
    }
  }
}

// libpng's own handlers print to standard error; the caller says what went
// wrong in its own words.
[[noreturn]] void pngFailed(png_structp png, png_const_charp) {
  png_longjmp(png, 1);
}
void pngWarned(png_structp, png_const_charp) {}

// Writes packed rows as a PNG. A picture of a sheet is several million
// pixels, mostly white paper: zlib's lowest level with the "up" filter
// alone takes about a tenth of the time of libpng's default (level 6, every
// filter tried on every row), for a file about 40% larger. No C++
// object lives in here, as libpng leaves by longjmp on an error.
bool writePackedPng(std::FILE* file, const unsigned char* rows, int width, int height,
                    int channels) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, &pngFailed, &pngWarned);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               channels == 1 ? PNG_COLOR_TYPE_GRAY : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_compression_level(png, 1);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_UP);
  png_write_info(png, info);
  const std::ptrdiff_t rowBytes = static_cast<std::ptrdiff_t>(width) * channels;
  for (int y = 0; y < height; ++y) png_write_row(png, rows + y * rowBytes);
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
}

// Writes the drawn RGB24 surface to `path` as a PNG: grey where every pixel
// is a grey (a third of the bytes to compress), else red, green and blue.
// The surface's pixels are packed in place and are not a picture after it.
cairo_status_t writePng(cairo_surface_t* surface, const std::string& path) {
  cairo_surface_flush(surface);
  unsigned char* data = cairo_image_surface_get_data(surface);
  const int width = cairo_image_surface_get_width(surface);
  const int height = cairo_image_surface_get_height(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  if (!data || width <= 0 || height <= 0) return CAIRO_STATUS_INVALID_SIZE;
  const int channels = allGrey(data, width, height, stride) ? 1 : 3;
  packPixels(data, width, height, stride, channels);
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return CAIRO_STATUS_WRITE_ERROR;
  const bool written = writePackedPng(file, data, width, height, channels);
  const bool closed = std::fclose(file) == 0;
  return written && closed ? CAIRO_STATUS_SUCCESS : CAIRO_STATUS_WRITE_ERROR;
}

}  // namespace

std::unique_ptr<PageWriter> pdfPageWriter(ByteSink sink) {
  return std::make_unique<PdfPageWriter>(std::move(sink));
}

std::string writePicture(const Sheet& sheet, PictureFormat format, const std::string& path,
                         double dotsPerInch) {
  const Font& font = theFont();
  if (!font.error.empty()) return font.error;
  const double w = sheet.width * PointsPerInch;
  const double h = sheet.height * PointsPerInch;
  cairo_surface_t* surface = nullptr;
  double scale = 1;
  switch (format) {
    case PictureFormat::Png:
      scale = dotsPerInch / PointsPerInch;
      surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, static_cast<int>(w * scale + 0.5),
                                           static_cast<int>(h * scale + 0.5));
      break;
    case PictureFormat::Svg:
      surface = cairo_svg_surface_create(path.c_str(), w, h);
      break;
    case PictureFormat::Pdf:
      surface = cairo_pdf_surface_create(path.c_str(), w, h);
      break;
  }
  cairo_t* cr = cairo_create(surface);
  cairo_scale(cr, scale, scale);
  drawSheet(cr, sheet, font);
  cairo_show_page(cr);
  cairo_status_t status = cairo_status(cr);
  cairo_destroy(cr);
  if (status == CAIRO_STATUS_SUCCESS && format == PictureFormat::Png)
    status = writePng(surface, path);
  cairo_surface_finish(surface);
  if (status == CAIRO_STATUS_SUCCESS) status = cairo_surface_status(surface);
  cairo_surface_destroy(surface);
  if (status == CAIRO_STATUS_WRITE_ERROR) return "cannot write " + path;
  return status == CAIRO_STATUS_SUCCESS ? std::string() : statusText(status);
}

}  // namespace quillory
