/*
 * Converts text files between bytes and lines and writes them through QSaveFile. The encoding is
 * chosen by a leading byte-order mark, with ANSI when there is none, and is written back with the
 * same mark and with CR LF after every line. Whole-file writes reach the target only when a save
 * file is committed, and replaceFilesTogether holds every commit back until all files are written.
 * withAppendedText and TextAppender share one append rule, which turns an ANSI file into UTF-8
 * with a mark when non-ASCII text arrives.
 */
#include "base/textfile.h"

#include "base/ansi.h"
#include "base/error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
#include <QtEndian>

#include <algorithm>
#include <memory>
#include <string_view>

namespace rastrel {
namespace {

constexpr std::string_view utf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view utf16LEMark = "\xFF\xFE";
constexpr std::string_view utf16BEMark = "\xFE\xFF";

// UTF-16 by hand, so that an odd last byte becomes a replacement character rather than vanishing.
QString decodeUtf16(std::string_view bytes, bool littleEndian)
{
    QString text;
    text.reserve(static_cast<qsizetype>(bytes.size() / 2 + 1));
    std::size_t at = 0;
    // For 5 bytes the loop reads units at 0 and 2 and stops with at at 4, which leaves the odd
    // byte for the replacement character below.
    for (; at + 1 < bytes.size(); at += 2) {
        const char16_t unit = littleEndian ? qFromLittleEndian<char16_t>(bytes.data() + at)
                                           : qFromBigEndian<char16_t>(bytes.data() + at);
        text += QChar(unit);
    }
    if (at < bytes.size())
        text += QChar(QChar::ReplacementCharacter);
    return text;
}

QString decodeByMark(std::string_view bytes, TextEncoding &encoding)
{
    if (bytes.starts_with(utf8Mark)) {
        encoding = TextEncoding::Utf8Bom;
        bytes.remove_prefix(utf8Mark.size());
        QStringDecoder decoder(QStringDecoder::Utf8);
        return decoder(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
    }
    if (bytes.starts_with(utf16LEMark) || bytes.starts_with(utf16BEMark)) {
        const bool littleEndian = bytes.starts_with(utf16LEMark);
        encoding = littleEndian ? TextEncoding::Utf16LE : TextEncoding::Utf16BE;
        return decodeUtf16(bytes.substr(2), littleEndian);
    }
    // With no mark, any bytes are read as ANSI, including UTF-8 saved without one.
    encoding = TextEncoding::Ansi;
    return fromAnsi(bytes);
}

// Writes each UTF-16 unit in the requested byte order into a buffer sized at exactly two bytes per
// unit.
QByteArray encodeUtf16(const QString &text, bool littleEndian)
{
    QByteArray bytes(text.size() * 2, Qt::Uninitialized);
    char *out = bytes.data();
    for (const QChar unit : text) {
        if (littleEndian)
            qToLittleEndian<char16_t>(unit.unicode(), out);
        else
            qToBigEndian<char16_t>(unit.unicode(), out);
        out += 2;
    }
    return bytes;
}

QString shownPath(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// An array shorter than any mark counts as Ansi, as an empty or missing file does.
TextEncoding encodingByMark(QByteArrayView bytes)
{
    const std::string_view start(bytes.data(), static_cast<std::size_t>(bytes.size()));
    if (start.starts_with(utf8Mark))
        return TextEncoding::Utf8Bom;
    if (start.starts_with(utf16LEMark))
        return TextEncoding::Utf16LE;
    if (start.starts_with(utf16BEMark))
        return TextEncoding::Utf16BE;
    return TextEncoding::Ansi;
}

bool isAscii(QStringView text)
{
    return std::all_of(text.begin(), text.end(), [](QChar unit) { return unit.unicode() < 0x80; });
}

// The bytes of text in a file's encoding, without byte-order mark.
QByteArray encodedWithoutMark(const QString &text, TextEncoding encoding)
{
    switch (encoding) {
    case TextEncoding::Ansi: {
        const std::string bytes = toAnsi(text);
        return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
    }
    case TextEncoding::Utf8Bom:
        return text.toUtf8();
    case TextEncoding::Utf16LE:
        return encodeUtf16(text, true);
    case TextEncoding::Utf16BE:
        return encodeUtf16(text, false);
    }
    Q_UNREACHABLE();
}

QByteArray markOf(TextEncoding encoding)
{
    switch (encoding) {
    case TextEncoding::Ansi:
        return {};
    case TextEncoding::Utf8Bom:
        return QByteArray(utf8Mark.data(), utf8Mark.size());
    case TextEncoding::Utf16LE:
        return QByteArray(utf16LEMark.data(), utf16LEMark.size());
    case TextEncoding::Utf16BE:
        return QByteArray(utf16BEMark.data(), utf16BEMark.size());
    }
    Q_UNREACHABLE();
}

// The target is untouched until commitSaveFile; a QSaveFile destroyed without a commit discards
// its temporary file, so a throw before the commit leaves the old content in place.
std::unique_ptr<QSaveFile> writtenSaveFile(const QString &path, const QByteArray &bytes)
{
    auto file = std::make_unique<QSaveFile>(path);
    if (!file->open(QIODevice::WriteOnly))
        throw Error(QStringLiteral("Cannot create file \"%1\". %2").arg(shownPath(path), file->errorString()));
    if (file->write(bytes) != bytes.size())
        throw Error(QStringLiteral("Cannot write file \"%1\". %2").arg(shownPath(path), file->errorString()));
    return file;
}

void commitSaveFile(QSaveFile &file)
{
    if (!file.commit())
        throw Error(QStringLiteral("Cannot write file \"%1\". %2").arg(shownPath(file.fileName()), file.errorString()));
}

} // namespace

// For "a\r\nb\n\nc" the cuts give "a", "b" and "", then the tail "c"; "a\n" leaves an empty tail
// and gives only "a"; empty text gives an empty list.
QStringList splitLines(QStringView text)
{
    QStringList lines;
    qsizetype start = 0;
    qsizetype at = 0;
    while (at < text.size()) {
        const QChar unit = text[at];
        if (unit != u'\r' && unit != u'\n') {
            ++at;
            continue;
        }
        lines.append(text.mid(start, at - start).toString());
        at += (unit == u'\r' && at + 1 < text.size() && text[at + 1] == u'\n') ? 2 : 1;
        start = at;
    }
    if (start < text.size())
        lines.append(text.mid(start).toString());
    return lines;
}

TextFileContent decodeText(const QByteArray &bytes)
{
    TextFileContent content;
    const QString text = decodeByMark(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())),
                                      content.encoding);
    content.lines = splitLines(text);
    return content;
}

// The last line gets CR LF too; an empty list yields only the mark, or no bytes at all for Ansi.
QByteArray encodeText(const QStringList &lines, TextEncoding encoding)
{
    QString text;
    for (const QString &line : lines) {
        text += line;
        text += QStringLiteral("\r\n");
    }
    return markOf(encoding) + encodedWithoutMark(text, encoding);
}

QByteArray readWholeFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("Cannot open file \"%1\". %2").arg(shownPath(path), file.errorString()));
    QByteArray bytes = file.readAll();
    // readAll has no failure result of its own, so the device's error state is checked after it.
    if (file.error() != QFileDevice::NoError)
        throw Error(QStringLiteral("Cannot read file \"%1\". %2").arg(shownPath(path), file.errorString()));
    return bytes;
}

void replaceFile(const QString &path, const QByteArray &bytes)
{
    commitSaveFile(*writtenSaveFile(path, bytes));
}

void replaceFilesTogether(const std::vector<FileReplacement> &files)
{
    std::vector<std::optional<QByteArray>> before;
    std::vector<std::unique_ptr<QSaveFile>> written;
    for (const FileReplacement &file : files) {
        // If reading an old content or writing a save file throws, the save files made so far are
        // destroyed uncommitted and no target changes.
        before.push_back(QFileInfo::exists(file.path) ? std::optional(readWholeFile(file.path)) : std::nullopt);
        written.push_back(writtenSaveFile(file.path, file.bytes));
    }
    for (std::size_t index = 0; index < written.size(); ++index) {
        try {
            commitSaveFile(*written[index]);
        } catch (const Error &) {
            // When the commit at index fails, each earlier file gets its recorded bytes back or,
            // if it did not exist before, is removed; the save files from index on are discarded
            // uncommitted and the error is rethrown. With three files and the second failing, only
            // the first is restored.
            for (std::size_t done = 0; done < index; ++done) {
                if (before[done])
                    replaceFile(files[done].path, *before[done]);
                else
                    QFile::remove(files[done].path);
            }
            throw;
        }
    }
}

QByteArray withAppendedText(const QByteArray &fileBytes, const QString &text)
{
    const TextEncoding encoding = encodingByMark(fileBytes);
    if (encoding != TextEncoding::Ansi || isAscii(text))
        return fileBytes + encodedWithoutMark(text, encoding);
    // ANSI "ab" with "é" appended becomes the UTF-8 mark followed by the UTF-8 bytes of "abé".
    const QString converted = fromAnsi(std::string_view(fileBytes.constData(), static_cast<std::size_t>(fileBytes.size())));
    return markOf(TextEncoding::Utf8Bom) + (converted + text).toUtf8();
}

TextAppender::TextAppender(const QString &path)
    : m_path(path)
{
}

TextAppender::~TextAppender() = default;

void TextAppender::open()
{
    m_file = std::make_unique<QFile>(m_path);
    // Append mode sends every write to the end of the file whatever the position, so seeking to 0
    // to read the mark does not move where text goes.
    if (!m_file->open(QIODevice::ReadWrite | QIODevice::Append | QIODevice::Unbuffered))
        throw Error(QStringLiteral("Cannot open file \"%1\". %2").arg(shownPath(m_path), m_file->errorString()));
    m_file->seek(0);
    m_encoding = encodingByMark(m_file->read(3));
}

void TextAppender::append(const QString &text)
{
    if (!m_file)
        open();
    // Non-ASCII text for an ANSI file needs the whole file rewritten. The handle is closed before
    // replaceFile renames over the path, and reopening reads the new mark, so m_encoding becomes
    // Utf8Bom and later appends write directly.
    if (m_encoding == TextEncoding::Ansi && !isAscii(text)) {
        m_file.reset();
        replaceFile(m_path, withAppendedText(readWholeFile(m_path), text));
        open();
        return;
    }
    const QByteArray bytes = encodedWithoutMark(text, m_encoding);
    if (m_file->write(bytes) != bytes.size())
        throw Error(QStringLiteral("Cannot write file \"%1\". %2").arg(shownPath(m_path), m_file->errorString()));
}

TextFileContent readTextFile(const QString &path)
{
    return decodeText(readWholeFile(path));
}

void writeTextFile(const QString &path, const QStringList &lines, TextEncoding encoding)
{
    replaceFile(path, encodeText(lines, encoding));
}

} // namespace rastrel
