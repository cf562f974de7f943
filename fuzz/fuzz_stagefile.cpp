#include "cascade.h"
#include "cascadefile.h"
#include "trainingerror.h"
#include "trainingoptions.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Any bytes as a stage file and as a parameters file, as a resumed training reads them: each is
// read or refused with TrainingError. A stage file that reads is then evaluated on an empty window
// of its own size, which touches every feature rectangle, tree node and leaf it names.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace rastrel::traincascade;
    const std::string text(reinterpret_cast<const char *>(data), size);
    try {
        const Cascade cascade = readCascadeText(text, "stage0.xml");
        // Larger windows are refused by the trainer's options before any evaluation.
        if (cascade.width <= 64 && cascade.height <= 64) {
            const int stride = cascade.width + 1;
            const std::vector<int> sum(std::size_t(stride) * (cascade.height + 1));
            const std::vector<int> tilted(sum.size());
            CascadeEvaluator(cascade, stride).accepts(sum.data(), tilted.data(), 1.0f);
        }
    } catch (const TrainingError &) {
    }
    try {
        checkParametersText(text, "params.xml", TrainingOptions());
    } catch (const TrainingError &) {
    }
    return 0;
}
