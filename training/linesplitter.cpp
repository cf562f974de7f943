/*
 * Cuts a tool's raw output into lines, holding an unfinished line in m_pending across reads until
 * a break or finish() ends it, and decodes each line as UTF-8, else in the ANSI code page.
 */
#include "training/linesplitter.h"

#include "base/ansi.h"

#include <QStringDecoder>

namespace rastrel {

namespace {

bool isBreak(char c)
{
    return c == '\r' || c == '\n';
}

} // namespace

QByteArrayList LineSplitter::feed(const char *bytes, qsizetype size)
{
    QByteArrayList lines;
    qsizetype lineStart = 0;
    for (qsizetype i = 0; i < size; ++i) {
        if (!isBreak(bytes[i]))
            continue;
        m_pending.append(bytes + lineStart, i - lineStart);
        lines.append(m_pending);
        m_pending.clear();
        // A break pair split across two reads counts as two breaks: a read ending in CR followed
        // by one starting with LF yields the line, then an empty line.
        if (i + 1 < size && isBreak(bytes[i + 1]) && bytes[i + 1] != bytes[i])
            ++i;
        lineStart = i + 1;
    }
    m_pending.append(bytes + lineStart, size - lineStart);
    return lines;
}

QByteArray LineSplitter::finish()
{
    QByteArray last;
    last.swap(m_pending);
    return last;
}

QString toolLineText(const QByteArray &bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    return fromAnsi(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

} // namespace rastrel
