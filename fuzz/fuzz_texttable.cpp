#include "base/error.h"
#include "catalogue/memtable.h"
#include "catalogue/tablecolumns.h"

#include <cstddef>
#include <cstdint>

// Any bytes as a property table's text file: the load may fail with the user's message, nothing else.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    rastrel::MemTable table(rastrel::propertyTableColumns());
    try {
        table.loadTextForm(std::string_view(reinterpret_cast<const char *>(data), size));
    } catch (const rastrel::Error &) {
        // Refused input is the expected outcome for most inputs.
    }
    // Text that came from a text file always writes back: it cannot hold a TAB or a line break.
    table.textForm();
    return 0;
}
