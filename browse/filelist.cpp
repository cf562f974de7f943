#include "browse/filelist.h"

#include <QFile>

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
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
    // Each key is made once; sorting then compares plain strings.
    std::vector<std::pair<QString, QString>> keyed;
    keyed.reserve(names.size());
    for (QString &name : names) {
        QString key = naturalSortKey(name);
        keyed.emplace_back(std::move(key), std::move(name));
    }
    std::sort(keyed.begin(), keyed.end());
    names.clear();
    for (auto &entry : keyed)
        names.append(std::move(entry.second));
    if (unopenable)
        std::sort(unopenable->begin(), unopenable->end(),
            [](const QString &a, const QString &b) { return naturalNameLess(a, b); });
    return names;
}

QString naturalSortKey(QStringView name)
{
    // Letters case-folded; a digit run becomes '0', its length without leading zeros, then its
    // digits without them. '0' sorts against any other character as a digit does, and the length
    // makes a longer number the larger one.
    QString key;
    key.reserve(name.size() + 4);
    qsizetype i = 0;
    while (i < name.size()) {
        if (name[i] >= u'0' && name[i] <= u'9') {
            qsizetype start = i;
            while (start < name.size() && name[start] == u'0')
                ++start;
            qsizetype end = start;
            while (end < name.size() && name[end] >= u'0' && name[end] <= u'9')
                ++end;
            key.append(u'0');
            key.append(QChar(static_cast<char16_t>(std::min<qsizetype>(end - start, 0xFFFF))));
            key.append(name.sliced(start, end - start));
            i = std::max(end, i + 1);
            continue;
        }
        const char16_t c = name[i].unicode();
        key.append(c < 0x80 ? QChar(c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c) : name[i].toCaseFolded());
        ++i;
    }
    return key;
}

bool naturalNameLess(QStringView a, QStringView b)
{
    const int byKey = naturalSortKey(a).compare(naturalSortKey(b));
    return byKey != 0 ? byKey < 0 : a < b;
}

QString pathInFolder(const QString &folder, const QString &item)
{
    if (folder.endsWith(u'/'))
        return folder + item;
    return folder + u'/' + item;
}

QString folderPart(const QString &path)
{
    return path.left(path.lastIndexOf(u'/') + 1);
}

int indexOfFileName(const QStringList &entries, QStringView name)
{
    for (int i = 0; i < entries.size(); ++i)
        if (entries[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

} // namespace rastrel
