// The page module: the cairo page face as a library of its own, loaded by
// the programs when a page job or a picture first needs it, so that every
// other start goes without the drawing libraries.
#include "platform/pages/pages_entry.h"

extern "C" __attribute__((visibility("default"))) const quillory::PagesEntry*
quillory_pages_entry() {
  static const quillory::PagesEntry entry{&quillory::pdfPageWriter, &quillory::writePicture};
  return &entry;
}
