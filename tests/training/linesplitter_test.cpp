#include "training/linesplitter.h"

#include <gtest/gtest.h>

namespace rastrel {
namespace {

// The lines of output that arrives in the given reads, the text after the last break included.
QByteArrayList splitReads(const QList<QByteArray> &reads)
{
    LineSplitter splitter;
    QByteArrayList lines;
    for (const QByteArray &read : reads)
        lines += splitter.feed(read.constData(), read.size());
    if (const QByteArray last = splitter.finish(); !last.isEmpty())
        lines.append(last);
    return lines;
}

TEST(LineSplitter, BreaksFollowTheCrLfRules)
{
    const struct
    {
        QList<QByteArray> reads;
        QByteArrayList lines;
    } cases[] = {
        {{"a\r\nb\r\n"}, {"a", "b"}},
        {{"x\ry\r"}, {"x", "y"}},
        {{"a\n\nb"}, {"a", "", "b"}},
        {{"a\r\rb"}, {"a", "", "b"}},
        {{"a\n\rb"}, {"a", "b"}},
        {{"no break at the end"}, {"no break at the end"}},
        {{""}, {}},
        // A CR LF pair divided between two reads ends the line and then an empty one.
        {{"line\r", "\nnext\r\n"}, {"line", "", "next"}},
        {{"spread ", "over ", "reads\n"}, {"spread over reads"}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(splitReads(c.reads), c.lines) << c.reads.join('|').toStdString();
}

TEST(LineSplitter, ALongLineInManyReadsArrivesWhole)
{
    const QByteArray line(3000, 'x');
    QList<QByteArray> reads;
    for (qsizetype at = 0; at < line.size(); at += 1024)
        reads.append(line.mid(at, 1024));
    reads.last() += "\r\n";
    EXPECT_EQ(splitReads(reads), QByteArrayList{line});
}

TEST(LineSplitter, ToolTextIsUtf8OrElseTheAnsiCodePage)
{
    EXPECT_EQ(toolLineText("caf\xc3\xa9"), QStringLiteral("caf\u00e9"));
    EXPECT_EQ(toolLineText("caf\xe9 \x80"), QStringLiteral("caf\u00e9 \u20ac"));
}

} // namespace
} // namespace rastrel
