#include "base/textfile.h"

#include "base/ansi.h"
#include "base/error.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>
#include <QtEndian>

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
    encoding = TextEncoding::Ansi;
    return fromAnsi(bytes);
}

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

} // namespace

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

QByteArray encodeText(const QStringList &lines, TextEncoding encoding)
{
    QString text;
    for (const QString &line : lines) {
        text += line;
        text += QStringLiteral("\r\n");
    }
    switch (encoding) {
    case TextEncoding::Ansi: {
        const std::string bytes = toAnsi(text);
        return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
    }
    case TextEncoding::Utf8Bom:
        return QByteArray(utf8Mark.data(), utf8Mark.size()) + text.toUtf8();
    case TextEncoding::Utf16LE:
        return QByteArray(utf16LEMark.data(), utf16LEMark.size()) + encodeUtf16(text, true);
    case TextEncoding::Utf16BE:
        return QByteArray(utf16BEMark.data(), utf16BEMark.size()) + encodeUtf16(text, false);
    }
    Q_UNREACHABLE();
}

QByteArray readWholeFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("Cannot open file \"%1\". %2").arg(shownPath(path), file.errorString()));
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw Error(QStringLiteral("Cannot read file \"%1\". %2").arg(shownPath(path), file.errorString()));
    return bytes;
}

void replaceFile(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw Error(QStringLiteral("Cannot create file \"%1\". %2").arg(shownPath(path), file.errorString()));
    if (file.write(bytes) != bytes.size() || !file.commit())
        throw Error(QStringLiteral("Cannot write file \"%1\". %2").arg(shownPath(path), file.errorString()));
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
