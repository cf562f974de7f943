#include "annotate/detectionresults.h"
#include "base/error.h"
#include "base/textfile.h"

#include <cstddef>
#include <cstdint>

// Any bytes as a results file: each line gives a result, none, or the conversion error; a line
// that gives a result has a score the filter reads alike.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    for (const QString &line : rastrel::decodeText(bytes).lines) {
        try {
            if (const auto result = rastrel::readResultLine(line)) {
                if (rastrel::filterScoreOf(line) != result->scorePercent)
                    __builtin_trap();
            }
        } catch (const rastrel::Error &) {
        }
        try {
            rastrel::filterScoreOf(line);
        } catch (const rastrel::Error &) {
        }
    }
    return 0;
}
