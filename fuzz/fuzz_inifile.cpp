#include "base/error.h"
#include "base/inifile.h"

#include <cstddef>
#include <cstdint>

// Any bytes as a settings file: reading never fails, and what it kept writes out in a form that
// reads back to the same file with nothing skipped.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    rastrel::IniFile file{QString()};
    file.parse(QByteArray(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size)));
    const QString listSection = QStringLiteral("Form2\\ListBox1_Items");
    std::optional<rastrel::IniList> list;
    try {
        list = file.list(listSection);
    } catch (const rastrel::Error &) {
        // A Count that is no integer is refused with the user's message.
    }
    // Written back as the window does at close; a value read never holds a line break, so this
    // cannot throw.
    if (list)
        file.setList(listSection, list->entries);
    if (const std::optional<QString> value = file.value(u"Form2", u"tbAdd_Down")) {
        try {
            rastrel::iniBoolean(*value);
        } catch (const rastrel::Error &) {
        }
    }
    const QByteArray written = file.text();
    rastrel::IniFile reread{QString()};
    reread.parse(written);
    if (reread.skippedLineCount() != 0 || reread.text() != written)
        __builtin_trap();
    return 0;
}
