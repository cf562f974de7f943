/*
 * Reads three bytes and, unless they are the mark, rewinds to where reading began.
 */
#include "base/listfile.h"

namespace rastrel {

void skipUtf8ByteOrderMark(std::istream &in)
{
    static constexpr char kMark[] = "\xEF\xBB\xBF";
    const std::istream::pos_type start = in.tellg();
    char read[3] = {};
    if (in.read(read, 3) && read[0] == kMark[0] && read[1] == kMark[1] && read[2] == kMark[2])
        return;
    // Clears the state a short read leaves, so that seekg can rewind.
    in.clear();
    in.seekg(start);
}

} // namespace rastrel
