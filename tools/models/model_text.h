#pragma once
#include <functional>
#include <string>

#include "tools/models/sab_writer.h"

namespace qor::sa {
class SAModelImage;
}

// The readable description of a model that content-src/ keeps:
//
//   node NAME [parent=NAME] [x=.. y=.. angle=.. width=.. height=.. atlas=NAME cell=NAME ...]
//   draw NAME NAME ...                      (optional; node order otherwise)
//   atlas NAME texture=ENTRY.png
//   cell NAME U0 V0 U1 V1                    (belongs to the atlas above)
//   cells FILE                               (the cell lines of FILE, as `korvane-tool
//                                             texture cells` prints them from the atlas's SVG)
//   motion NAME length=FRAMES [mode=loop|once|N]
//   track NODE                               (belongs to the motion above)
//   key CHANNEL FRAME step|linear|catmull VALUE
//
// The first node is the root; a parent must be named before its children,
// and children are linked in the order they appear. Atlas 0, the dummy, is
// added by the builder. '#' starts a comment; values may be "quoted".
namespace tools::models {

// Parses and checks a description (CheckModel); false with "line N: ..." on error.
bool ParseModelText(const std::string& text, ModelDesc* model, std::string* error);
// Reads the file a `cells` line names; false when it cannot. Without one a
// description with `cells` lines is refused.
using CellFileReader = std::function<bool(const std::string& file, std::string* text)>;
bool ParseModelText(const std::string& text, ModelDesc* model, std::string* error, const CellFileReader& readCells);

// The description of a parsed image, in the form ParseModelText reads.
std::string DumpModelText(const qor::sa::SAModelImage& image);

}  // namespace tools::models
