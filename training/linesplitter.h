#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QString>

namespace rastrel {

// Cuts a tool's output, arriving in reads of any size, into lines. CR and LF both end a line; the
// other break character right after it within the same read belongs to the same break, so CR LF
// and LF CR end one line, while CR CR or LF LF end an empty line between them. A line spread over
// several reads is handed on whole.
class LineSplitter
{
public:
    // The lines ended by this read, in order.
    QByteArrayList feed(const char *bytes, qsizetype size);
    // The text after the last break, once the output has ended; empty when there is none.
    QByteArray finish();

private:
    QByteArray m_pending;
};

// A tool's line as text: UTF-8 when the bytes are valid UTF-8, as the tools here write, otherwise
// the 8-bit ANSI code page.
QString toolLineText(const QByteArray &bytes);

} // namespace rastrel
