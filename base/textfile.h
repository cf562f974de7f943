#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

class QFile;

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

// The text of one file to be written by replaceFilesTogether.
struct FileReplacement
{
    QString path;
    QByteArray bytes;
};

// Replaces every file or none: all are written to temporary files first and renamed only when
// every one is written; should a rename still fail, the files renamed before it get their old
// content back.
void replaceFilesTogether(const std::vector<FileReplacement> &files);

// The append rule of the program's text files. A file without byte-order mark (also an empty or
// missing one) counts as ANSI: plain ASCII is appended to it as it stands, any other text first
// converts the whole file to UTF-8 with a byte-order mark. A file with a mark gets the text in
// its own encoding. Returns the whole file after the append.
QByteArray withAppendedText(const QByteArray &fileBytes, const QString &text);

// Appends text to one file by the append rule, many times over, keeping the file open in
// between; the file is created by the first append when it is missing. Every append reaches the
// file before append returns.
class TextAppender
{
public:
    explicit TextAppender(const QString &path);
    ~TextAppender();

    void append(const QString &text);

private:
    void open();

    QString m_path;
    std::unique_ptr<QFile> m_file;
    // Known once the file is open.
    TextEncoding m_encoding = TextEncoding::Ansi;
};

// File forms of decodeText and encodeText, with the errors of the whole-file helpers.
TextFileContent readTextFile(const QString &path);
void writeTextFile(const QString &path, const QStringList &lines, TextEncoding encoding);

} // namespace rastrel
