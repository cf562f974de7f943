#pragma once

// The plain lists of paths the command-line tools read (background lists): plain C++, shared by
// the sample generator and the trainer.

#include <istream>

namespace rastrel {

// Skips a UTF-8 byte-order mark at the stream's position, as an editor may save one at the start
// of a list; otherwise the first path would begin with it and name no file.
void skipUtf8ByteOrderMark(std::istream &in);

} // namespace rastrel
