#include "base/error.h"
#include "catalogue/memtable.h"
#include "catalogue/tablecolumns.h"

#include <cstddef>
#include <cstdint>

// Any bytes as a text file of either table (cascade.txt, or the cascade list in that form): the
// load may fail with the user's message, nothing else.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    for (auto columns : {rastrel::propertyTableColumns(), rastrel::cascadeListColumns()}) {
        rastrel::MemTable table(std::move(columns));
        try {
            table.loadTextForm(std::string_view(reinterpret_cast<const char *>(data), size));
        } catch (const rastrel::Error &) {
            // Refused input is the expected outcome for most inputs.
        }
        // Text that came from a text file always writes back: it cannot hold a TAB or a line break.
        table.textForm();
    }
    return 0;
}
