#include "browse/filelist.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

namespace rastrel {
namespace {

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
    for (const char *name : {"A.JPG", "b.jpeg", "c.png", "d.jpg.bak", ".hidden.jpg", "noext", "e.JpEg", "f.jpg "})
        touch(folder.filePath(QString::fromLatin1(name)));
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("folder.jpg")));
    ASSERT_TRUE(QFile::link(folder.filePath(QStringLiteral("A.JPG")), folder.filePath(QStringLiteral("link.jpg"))));
    ASSERT_TRUE(QFile::link(folder.filePath(QStringLiteral("gone")), folder.filePath(QStringLiteral("dangling.jpg"))));
    EXPECT_EQ(asSet(listJpegFiles(folder.path())),
        (QSet<QString>{"A.JPG", "b.jpeg", ".hidden.jpg", "e.JpEg", "link.jpg"}));
}

TEST(FileListTest, KeepsTheFileSystemsOrderAndNonAsciiNames)
{
    QTemporaryDir folder;
    const QString name = QStringLiteral("caf\u00e9 \u65e5\u672c.jpg");
    touch(folder.filePath(name));
    touch(folder.filePath(QStringLiteral("z.jpg")));
    const QStringList listed = listJpegFiles(folder.path());
    EXPECT_EQ(listed, QDir(folder.path()).entryList({"*.jpg"}, QDir::Files | QDir::Hidden, QDir::Unsorted));
    EXPECT_TRUE(listed.contains(name));
}

TEST(FileListTest, AMissingOrUnreadableFolderListsNothing)
{
    EXPECT_TRUE(listJpegFiles(QStringLiteral("/no/such/folder")).isEmpty());
    if (geteuid() == 0)
        GTEST_SKIP() << "permissions do not bind the super-user";
    QTemporaryDir folder;
    touch(folder.filePath(QStringLiteral("x.jpg")));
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
    EXPECT_EQ(indexOfFileName(entries, u"IMG1.JPG"), 1);
    EXPECT_EQ(indexOfFileName(entries, u"img1"), -1);
}

} // namespace
} // namespace rastrel
