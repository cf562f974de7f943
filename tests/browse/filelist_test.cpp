/*
 * Tests listJpegFiles, naturalNameLess and the path helpers on real folders. listJpegFiles returns
 * the bare names of the JPEG entries in a folder, ordered by naturalNameLess. Names that are not
 * valid UTF-8 are kept out of the list and can be reported through an optional second list.
 */
#include "base/folderpath.h"
#include "browse/filelist.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

namespace rastrel {
namespace {

// Creates an empty file; a failed ASSERT in a void helper ends only this helper, not the calling
// test.
void touch(const QString &path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
}

QSet<QString> asSet(const QStringList &list)
{
    return QSet<QString>(list.begin(), list.end());
}

TEST(FileListTest, KeepsJpegFilesOnly)
{
    QTemporaryDir folder;
    // Extensions match as .jpg or .jpeg in any case. A trailing space, a .bak suffix or a missing
    // extension leave a file out, while hidden files are kept.
    for (const char *name : {"A.JPG", "b.jpeg", "c.png", "d.jpg.bak", ".hidden.jpg", "noext", "e.JpEg", "f.jpg "})
        touch(folder.filePath(QString::fromLatin1(name)));
    // A folder named like a JPEG and a link to a missing target are left out; a link to an
    // existing JPEG is listed.
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("folder.jpg")));
    ASSERT_TRUE(QFile::link(folder.filePath(QStringLiteral("A.JPG")), folder.filePath(QStringLiteral("link.jpg"))));
    ASSERT_TRUE(QFile::link(folder.filePath(QStringLiteral("gone")), folder.filePath(QStringLiteral("dangling.jpg"))));
    EXPECT_EQ(asSet(listJpegFiles(folder.path())),
        (QSet<QString>{"A.JPG", "b.jpeg", ".hidden.jpg", "e.JpEg", "link.jpg"}));
}

TEST(FileListTest, ListsInNaturalNameOrderWithNonAsciiNames)
{
    QTemporaryDir folder;
    const QString accented = QStringLiteral("caf\u00e9 \u65e5\u672c.jpg");
    for (const QString &name : {QStringLiteral("img10.jpg"), QStringLiteral("z.jpg"), accented, QStringLiteral("IMG2.jpg"),
             QStringLiteral("img1.jpg"), QStringLiteral("Apple.jpg"), QStringLiteral("img02b.jpg")})
        touch(folder.filePath(name));
    // Order ignores case and compares digit runs by value: img1, IMG2, img02b, img10. The accented
    // name sorts between Apple and img.
    EXPECT_EQ(listJpegFiles(folder.path()),
        (QStringList{QStringLiteral("Apple.jpg"), accented, QStringLiteral("img1.jpg"), QStringLiteral("IMG2.jpg"),
            QStringLiteral("img02b.jpg"), QStringLiteral("img10.jpg"), QStringLiteral("z.jpg")}));
}

TEST(FileListTest, NamesThatAreNotUtf8AreLeftOutAndReported)
{
    QTemporaryDir folder;
    touch(folder.filePath(QStringLiteral("caf\u00e9.jpg")));
    // A Latin-1 name, as copied from an old system: the byte E9 alone is no UTF-8.
    const QByteArray latin1Name = QFile::encodeName(folder.path()) + "/caf\xE9-latin1.jpg";
    const int descriptor = ::open(latin1Name.constData(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(descriptor, 0);
    ::close(descriptor);
    QStringList unopenable;
    const QStringList listed = listJpegFiles(folder.path(), &unopenable);
    EXPECT_EQ(listed, QStringList{QStringLiteral("caf\u00e9.jpg")});
    // The reported name shows the bad byte as U+FFFD, so it serves for display only.
    EXPECT_EQ(unopenable, QStringList{QStringLiteral("caf\ufffd-latin1.jpg")});
    for (const QString &name : listed)
        EXPECT_TRUE(QFile::exists(pathInFolder(folder.path(), name)));
}

TEST(FileListTest, NaturalOrderIsTotalAndComparesDigitRunsByValue)
{
    struct Case
    {
        const char *a;
        const char *b;
        bool less;
    };
    // Equal digit values are split by their leading zeros, so x09 comes before x9. A prefix sorts
    // first, and names differing only in case put upper case first. Digit runs longer than 64 bits
    // still compare by value.
    const Case cases[] = {{"img2", "img10", true}, {"img10", "img2", false}, {"a", "B", true}, {"B", "a", false},
        {"x9", "x09", false}, {"x09", "x9", true}, {"x1y", "x1", false}, {"x1", "x1y", true},
        {"99999999999999999999", "100000000000000000000", true}, {"a", "a", false}, {"A", "a", true},
        {"1.jpg", "a.jpg", true}};
    for (const Case &c : cases)
        EXPECT_EQ(naturalNameLess(QString::fromLatin1(c.a), QString::fromLatin1(c.b)), c.less) << c.a << " < " << c.b;
}

TEST(FileListTest, AMissingOrUnreadableFolderListsNothing)
{
    EXPECT_TRUE(listJpegFiles(QStringLiteral("/no/such/folder")).isEmpty());
    if (geteuid() == 0)
        GTEST_SKIP() << "permissions do not bind the super-user";
    QTemporaryDir folder;
    touch(folder.filePath(QStringLiteral("x.jpg")));
    // Without read and execute rights the folder cannot be listed, and an empty list comes back
    // rather than an error. The last line restores the rights so the temporary folder can be
    // removed.
    QFile::setPermissions(folder.path(), QFileDevice::WriteOwner);
    EXPECT_TRUE(listJpegFiles(folder.path()).isEmpty());
    QFile::setPermissions(folder.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

TEST(FileListTest, PathsAndLookups)
{
    EXPECT_EQ(pathInFolder(QStringLiteral("/a/b"), QStringLiteral("x.jpg")), QStringLiteral("/a/b/x.jpg"));
    EXPECT_EQ(pathInFolder(QStringLiteral("/a/b/"), QStringLiteral("x.jpg")), QStringLiteral("/a/b/x.jpg"));
    EXPECT_EQ(folderPart(QStringLiteral("/a/b/x.jpg")), QStringLiteral("/a/b/"));
    EXPECT_EQ(folderPart(QStringLiteral("x.jpg")), QString());
    const QStringList entries{QStringLiteral("img0.jpg"), QStringLiteral("img1.jpg")};
    // The lookup ignores case but needs the whole name with its extension; -1 means not found.
    EXPECT_EQ(indexOfFileName(entries, u"IMG1.JPG"), 1);
    EXPECT_EQ(indexOfFileName(entries, u"img1"), -1);
}

} // namespace
} // namespace rastrel
