#include "annotate/boxfiles.h"
#include "annotate/clamping.h"
#include "base/error.h"
#include "base/textfile.h"

#include <cstddef>
#include <cstdint>

// Any bytes as a box file: each line gives a box, no box, or the conversion error; clamping a
// line either fails the same way or gives a line that clamps to itself.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    for (const QString &line : rastrel::decodeText(bytes).lines) {
        try {
            if (const auto box = rastrel::readBoxLine(line)) {
                if (rastrel::readBoxLine(rastrel::boxLineText(*box)) != box)
                    __builtin_trap();
            }
        } catch (const rastrel::Error &) {
        }
        try {
            const QString clamped = rastrel::clampedBoxLine(line);
            if (rastrel::clampedBoxLine(clamped) != clamped)
                __builtin_trap();
        } catch (const rastrel::Error &) {
        }
    }
    return 0;
}
