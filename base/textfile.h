#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace rastrel {

// How a text file was (or is to be) stored; files read and written back keep their encoding.
enum class TextEncoding { Ansi, Utf8Bom, Utf16LE, Utf16BE };

struct TextFileContent
{
    QStringList lines;
    TextEncoding encoding = TextEncoding::Ansi;
};

// Lines end at CR LF, a lone LF or a lone CR; a break at the very end does not start another line.
QStringList splitLines(QStringView text);
// Decodes bytes by their byte-order mark, Windows-1252 when there is none, and splits the lines.
TextFileContent decodeText(const QByteArray &bytes);
// Encodes lines with CR LF after every line, a byte-order mark for the Unicode encodings.
QByteArray encodeText(const QStringList &lines, TextEncoding encoding);

// Whole-file helpers: errors are thrown as rastrel::Error carrying the file system's message.
QByteArray readWholeFile(const QString &path);
// Writes through a temporary file and renames it, so the file is replaced whole or not at all.
void replaceFile(const QString &path, const QByteArray &bytes);

// File forms of decodeText and encodeText, with the errors of the whole-file helpers.
TextFileContent readTextFile(const QString &path);
void writeTextFile(const QString &path, const QStringList &lines, TextEncoding encoding);

} // namespace rastrel
