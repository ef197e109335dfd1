// The hand-over file LABEL uses when it is started without one:
// $XDG_DATA_HOME/quillory/handover (~/.local/share/quillory/handover when
// XDG_DATA_HOME is unset), created with the defaults on first use together
// with drive C's folder and its data directory LABELS.
#pragma once
#include <string>

namespace quillory {

// The path of the default hand-over file, which exists when this returns.
// Throws FatalError when it cannot be made.
std::string defaultHandoverFile();

}  // namespace quillory
