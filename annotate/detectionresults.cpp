#include "annotate/detectionresults.h"

#include "base/ansi.h"
#include "base/error.h"
#include "base/fields.h"
#include "base/integertext.h"
#include "base/textfile.h"
#include "base/folderpath.h"

#include <QFile>
#include <QFileInfo>

#include <array>
#include <charconv>
#include <cmath>
#include <limits>

namespace rastrel {
namespace {

Error notAFloat(QStringView text)
{
    return Error(QStringLiteral("'%1' is not a valid floating point value").arg(text));
}

// Score text: optional blanks around an optional sign, then digits with one "." or "," and an
// optional exponent. Gives the number as from_chars reads it (sign, digits, point, exponent) when
// it is a finite number.
std::optional<std::string> scoreNumber(std::string_view text)
{
    constexpr std::string_view blanks = " \t\n\v\f\r";
    const std::size_t first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos)
        return std::nullopt;
    std::string number(text.substr(first, text.find_last_not_of(blanks) - first + 1));
    if (number.front() == '+')
        number.erase(0, 1);
    if (number.empty() || number.front() == '+')
        return std::nullopt;
    // A decimal comma is read as a point.
    if (const auto comma = number.find(','); comma != std::string::npos && number.find('.') == std::string::npos)
        number[comma] = '.';
    double value = 0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value,
        std::chars_format::general);
    if (error != std::errc() || end != number.data() + number.size() || !std::isfinite(value))
        return std::nullopt;
    return number;
}

std::optional<double> parseScore(std::string_view text)
{
    const std::optional<std::string> number = scoreNumber(text);
    if (!number)
        return std::nullopt;
    double value = 0;
    std::from_chars(number->data(), number->data() + number->size(), value, std::chars_format::general);
    return value;
}

// The score in percent, rounded halves to even, worked out on the decimal digits: the double
// nearest 0.575 lies below it, so 100 times that double would round to 57 rather than 58.
std::optional<int> percentOf(std::string_view number)
{
    const bool negative = number.starts_with('-');
    if (negative)
        number.remove_prefix(1);
    std::string digits;
    qint64 pointAt = -1; // digits before the point
    std::size_t at = 0;
    for (; at < number.size() && number[at] != 'e' && number[at] != 'E'; ++at) {
        if (number[at] == '.')
            pointAt = qint64(digits.size());
        else
            digits += number[at];
    }
    if (pointAt < 0)
        pointAt = qint64(digits.size());
    qint64 exponent = 0;
    if (at < number.size()) {
        std::string_view exponentText = number.substr(at + 1);
        const bool negativeExponent = exponentText.starts_with('-');
        if (exponentText.starts_with('-') || exponentText.starts_with('+'))
            exponentText.remove_prefix(1);
        // Past a million digits any exponent means zero or out of range alike.
        for (const char digit : exponentText)
            exponent = std::min<qint64>(exponent * 10 + (digit - '0'), 1'000'000);
        if (negativeExponent)
            exponent = -exponent;
    }
    const std::size_t leadingZeros = std::min(digits.find_first_not_of('0'), digits.size());
    digits.erase(0, leadingZeros);
    if (digits.empty())
        return 0;
    // The percentage is 0.<digits> times 10 to the power integerDigits.
    const qint64 integerDigits = pointAt - qint64(leadingZeros) + exponent + 2;
    if (integerDigits > 10)
        return std::nullopt;
    qint64 whole = 0;
    for (qint64 i = 0; i < integerDigits; ++i)
        whole = whole * 10 + (i < qint64(digits.size()) ? digits[std::size_t(i)] - '0' : 0);
    if (integerDigits >= 0 && integerDigits < qint64(digits.size())) {
        const char next = digits[std::size_t(integerDigits)];
        const bool moreAfter = digits.find_first_not_of('0', std::size_t(integerDigits) + 1) != std::string::npos;
        if (next > '5' || (next == '5' && (moreAfter || whole % 2 == 1)))
            ++whole;
    }
    if (negative)
        whole = -whole;
    if (whole < std::numeric_limits<int>::min() || whole > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(whole);
}

// The percentage of a line's score field read as 8-bit text; decodeField gives the field's
// characters for the error.
std::optional<int> filterScoreOfBytes(std::string_view line, QString (*decodeField)(std::string_view))
{
    std::array<std::string_view, 4> fields;
    if (splitFields(line, FieldSeparators::TabAndBlank, fields) < 4)
        return std::nullopt;
    const std::optional<std::string> number = scoreNumber(fields[1]);
    const std::optional<int> percent = number ? percentOf(*number) : std::nullopt;
    if (!percent)
        throw notAFloat(decodeField(fields[1]));
    return percent;
}

QString fromUtf8Bytes(std::string_view bytes)
{
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

} // namespace

QString resultsFileOf(const QString &imagePath)
{
    return imagePath + QStringLiteral(".bboxes.labelrois.tsv");
}

double readScore(QStringView text)
{
    if (const std::optional<double> score = parseScore(text.toLatin1().toStdString()))
        return *score;
    throw notAFloat(text);
}

int scorePercentOf(QStringView text)
{
    const std::optional<std::string> number = scoreNumber(text.toLatin1().toStdString());
    if (const std::optional<int> percent = number ? percentOf(*number) : std::nullopt)
        return *percent;
    throw notAFloat(text);
}

std::optional<ResultLine> readResultLine(QStringView line)
{
    std::array<QStringView, 6> fields;
    if (splitFields(line, FieldSeparators::TabAndBlank, fields) < 6)
        return std::nullopt;
    return ResultLine{fields[0].toString(), scorePercentOf(fields[1]),
        {toInteger(fields[2]), toInteger(fields[3]), toInteger(fields[4]), toInteger(fields[5])}};
}

std::optional<int> filterScoreOf(QStringView line)
{
    std::array<QStringView, 4> fields;
    if (splitFields(line, FieldSeparators::TabAndBlank, fields) < 4)
        return std::nullopt;
    return scorePercentOf(fields[1]);
}

void readResults(const QString &imagePath, const std::function<void(const ResultLine &)> &onLine)
{
    const QString resultsFile = resultsFileOf(imagePath);
    if (!QFileInfo(resultsFile).isFile())
        return;
    for (const QString &line : readTextFile(resultsFile).lines) {
        if (const std::optional<ResultLine> result = readResultLine(line))
            onLine(*result);
    }
}

bool hasResultAbove(const QString &resultsFile, int threshold)
{
    QByteArray bytes;
    if (QFile file(resultsFile); file.open(QIODevice::ReadOnly))
        bytes = file.readAll();
    else if (QFileInfo(resultsFile).isFile())
        bytes = readWholeFile(resultsFile); // throws the reason
    else
        return false;
    std::string_view text(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    if (text.starts_with("\xFF\xFE") || text.starts_with("\xFE\xFF")) {
        for (const QString &line : decodeText(bytes).lines) {
            if (const std::optional<int> percent = filterScoreOf(line); percent && *percent > threshold)
                return true;
        }
        return false;
    }
    // ANSI and UTF-8 are read as bytes: a multi-byte UTF-8 character never holds a TAB, a blank
    // or a line break, and a score is ASCII.
    const bool utf8 = text.starts_with("\xEF\xBB\xBF");
    if (utf8)
        text.remove_prefix(3);
    const auto decodeField = utf8 ? &fromUtf8Bytes : &fromAnsi;
    while (!text.empty()) {
        std::size_t end = 0;
        while (end < text.size() && text[end] != '\r' && text[end] != '\n')
            ++end;
        if (const std::optional<int> percent = filterScoreOfBytes(text.substr(0, end), decodeField);
            percent && *percent > threshold)
            return true;
        text.remove_prefix(end);
        // CR LF, a lone LF or a lone CR ends a line.
        if (text.starts_with("\r\n"))
            text.remove_prefix(2);
        else if (!text.empty())
            text.remove_prefix(1);
    }
    return false;
}

void keepEntriesWithResultAbove(const QString &folder, QStringList &entries, int threshold, const JobProgress &progress)
{
    if (threshold == 0)
        return;
    qsizetype kept = 0;
    qsizetype next = 0;
    // However the pass ends, the entries not yet looked at follow those kept.
    struct Compaction
    {
        QStringList &entries;
        qsizetype &kept;
        qsizetype &next;
        ~Compaction()
        {
            entries.remove(kept, next - kept);
        }
    } compaction{entries, kept, next};
    for (; next < entries.size(); ++next) {
        progress.advance(next, entries.size());
        if (hasResultAbove(resultsFileOf(pathInFolder(folder, entries[next])), threshold))
            entries.swapItemsAt(kept++, next);
    }
}

} // namespace rastrel
