#include "browse/filelist.h"

#include <QFile>

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <memory>
#include <string_view>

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
    const auto natural = [](const QString &a, const QString &b) { return naturalNameLess(a, b); };
    std::sort(names.begin(), names.end(), natural);
    if (unopenable)
        std::sort(unopenable->begin(), unopenable->end(), natural);
    return names;
}

bool naturalNameLess(QStringView a, QStringView b)
{
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a.size() && j < b.size()) {
        const QChar ca = a[i];
        const QChar cb = b[j];
        if (ca.isDigit() && cb.isDigit() && ca.unicode() < 128 && cb.unicode() < 128) {
            // Compare the digit runs by value: skip leading zeros, then a longer run is larger.
            qsizetype startA = i;
            qsizetype startB = j;
            while (startA < a.size() && a[startA] == u'0')
                ++startA;
            while (startB < b.size() && b[startB] == u'0')
                ++startB;
            qsizetype endA = startA;
            qsizetype endB = startB;
            while (endA < a.size() && a[endA] >= u'0' && a[endA] <= u'9')
                ++endA;
            while (endB < b.size() && b[endB] >= u'0' && b[endB] <= u'9')
                ++endB;
            if (endA - startA != endB - startB)
                return endA - startA < endB - startB;
            const int byValue = a.sliced(startA, endA - startA).compare(b.sliced(startB, endB - startB));
            if (byValue != 0)
                return byValue < 0;
            i = endA;
            j = endB;
            continue;
        }
        const QChar la = ca.toCaseFolded();
        const QChar lb = cb.toCaseFolded();
        if (la != lb)
            return la < lb;
        ++i;
        ++j;
    }
    if (i < a.size() || j < b.size())
        return j < b.size(); // the shorter name first
    return a < b; // "a01" and "a1", "A" and "a": equal by the rules above, still in one fixed order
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
