#include "base/error.h"
#include "catalogue/memtable.h"
#include "catalogue/tablecolumns.h"

#include <cstddef>
#include <cstdint>

// Any bytes as a binary file of either table (defaultcascade.dat, cascadelist.dat): the load may
// fail with the user's message, nothing else.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    for (auto columns : {rastrel::propertyTableColumns(), rastrel::cascadeListColumns()}) {
        rastrel::MemTable table(std::move(columns));
        try {
            table.loadBinaryForm(std::string_view(reinterpret_cast<const char *>(data), size));
        } catch (const rastrel::Error &) {
            // Refused input is the expected outcome for most inputs.
        }
        // Whatever loaded must write out again.
        table.binaryForm();
    }
    return 0;
}
