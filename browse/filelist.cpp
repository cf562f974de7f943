#include "browse/filelist.h"

#include <QFile>

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

namespace rastrel {

namespace {

char asciiLower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool equalsAsciiFolded(std::string_view text, std::string_view lower)
{
    if (text.size() != lower.size())
        return false;
    for (size_t i = 0; i < text.size(); ++i)
        if (asciiLower(text[i]) != lower[i])
            return false;
    return true;
}

// Works on the raw name bytes, so the test costs nothing for the many names it rejects.
bool hasJpegExtension(std::string_view name)
{
    const size_t dot = name.rfind('.');
    if (dot == std::string_view::npos)
        return false;
    const std::string_view extension = name.substr(dot);
    return equalsAsciiFolded(extension, ".jpg") || equalsAsciiFolded(extension, ".jpeg");
}

// The most bytes a name's key can take: a digit run of one unit grows to three units.
qsizetype maxKeyBytes(QStringView name)
{
    return 6 * name.size();
}

// Writes the name's key at out (room for maxKeyBytes) and returns where it ends.
// Letters case-folded; a digit run becomes '0', its length without leading zeros, then its
// digits without them. '0' sorts against any other character as a digit does, and the length
// makes a longer number the larger one. Each unit is written high byte first, so comparing the
// bytes compares the units.
char *writeNaturalSortKey(char *out, QStringView name)
{
    const auto put = [&out](char16_t unit) {
        *out++ = char(unit >> 8);
        *out++ = char(unit & 0xFF);
    };
    const char16_t *units = name.utf16();
    const qsizetype size = name.size();
    qsizetype i = 0;
    while (i < size) {
        const char16_t c = units[i];
        if (c >= u'0' && c <= u'9') {
            qsizetype start = i;
            while (start < size && units[start] == u'0')
                ++start;
            qsizetype end = start;
            while (end < size && units[end] >= u'0' && units[end] <= u'9')
                ++end;
            put(u'0');
            put(static_cast<char16_t>(std::min<qsizetype>(end - start, 0xFFFF)));
            for (qsizetype digit = start; digit < end; ++digit)
                put(units[digit]);
            i = std::max(end, i + 1);
            continue;
        }
        put(c < 0x80 ? (c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c) : QChar(c).toCaseFolded().unicode());
        ++i;
    }
    return out;
}

struct DirCloser
{
    void operator()(DIR *dir) const { closedir(dir); }
};

} // namespace

QStringList listJpegFiles(const QString &folder, QStringList *unopenable)
{
    QStringList names;
    const QByteArray encodedFolder = QFile::encodeName(folder);
    const std::unique_ptr<DIR, DirCloser> dir(opendir(encodedFolder.constData()));
    if (!dir)
        return names;
    const int folderFd = dirfd(dir.get());
    while (const dirent *entry = readdir(dir.get())) {
        const std::string_view name(entry->d_name);
        if (!hasJpegExtension(name))
            continue;
        bool isFile = entry->d_type == DT_REG;
        if (entry->d_type == DT_UNKNOWN || entry->d_type == DT_LNK) {
            // A link counts as the file it points to.
            struct stat info;
            isFile = fstatat(folderFd, entry->d_name, &info, 0) == 0 && S_ISREG(info.st_mode);
        }
        if (!isFile)
            continue;
        QString decoded = QFile::decodeName(entry->d_name);
        // Only a name that encodes back to its own bytes opens the file again; ASCII always does.
        const bool ascii = std::all_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
        if (ascii || QFile::encodeName(decoded) == QByteArrayView(name.data(), qsizetype(name.size())))
            names.append(std::move(decoded));
        else if (unopenable)
            unopenable->append(std::move(decoded));
    }
    // Every key is made once, into one buffer; sorting then compares plain bytes.
    struct Keyed
    {
        qsizetype offset;
        qsizetype length;
        qsizetype index;
    };
    qsizetype room = 0;
    for (const QString &name : std::as_const(names))
        room += maxKeyBytes(name);
    const auto keys = std::make_unique_for_overwrite<char[]>(size_t(std::max<qsizetype>(room, 1)));
    std::vector<Keyed> order;
    order.reserve(names.size());
    char *end = keys.get();
    for (qsizetype index = 0; index < names.size(); ++index) {
        char *start = end;
        end = writeNaturalSortKey(start, names[index]);
        order.push_back({start - keys.get(), end - start, index});
    }
    const char *bytes = keys.get();
    std::sort(order.begin(), order.end(), [&](const Keyed &a, const Keyed &b) {
        const int byKey = std::memcmp(bytes + a.offset, bytes + b.offset, size_t(std::min(a.length, b.length)));
        if (byKey != 0)
            return byKey < 0;
        if (a.length != b.length)
            return a.length < b.length;
        return names[a.index] < names[b.index];
    });
    QStringList sorted;
    sorted.reserve(names.size());
    for (const Keyed &entry : order)
        sorted.append(std::move(names[entry.index]));
    names = std::move(sorted);
    if (unopenable)
        std::sort(unopenable->begin(), unopenable->end(),
            [](const QString &a, const QString &b) { return naturalNameLess(a, b); });
    return names;
}

QString unopenableImageMessage(const QString &path)
{
    return QStringLiteral("%1 was left out: its name is not valid UTF-8.").arg(path);
}

QByteArray naturalSortKey(QStringView name)
{
    QByteArray key(maxKeyBytes(name), Qt::Uninitialized);
    key.truncate(writeNaturalSortKey(key.data(), name) - key.data());
    return key;
}

bool naturalNameLess(QStringView a, QStringView b)
{
    const int byKey = naturalSortKey(a).compare(naturalSortKey(b));
    return byKey != 0 ? byKey < 0 : a < b;
}

int indexOfFileName(const QStringList &entries, QStringView name)
{
    for (int i = 0; i < entries.size(); ++i)
        if (entries[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

} // namespace rastrel
