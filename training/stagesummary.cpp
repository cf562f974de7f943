/*
 * Writes and reads the trainer's one-line summary of a finished stage. stageSummaryLine prints the
 * numbers with std::to_chars, which ignores the locale. readStageSummaryLine walks the trimmed
 * line with LineReader, taking each fixed piece of text and each number in turn, and accepts the
 * line only when everything matched up to its end.
 */
#include "training/stagesummary.h"

#include <charconv>
#include <cmath>

namespace rastrel {

namespace {

// Example: fixed(0.995, 6) gives "0.995000"; general uses eight significant digits and drops
// trailing zeros.
std::string fixed(double value, int decimals)
{
    char text[64];
    const auto written = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
    return std::string(text, written.ptr);
}

std::string general(double value)
{
    char text[64];
    const auto written = std::to_chars(text, text + sizeof text, value, std::chars_format::general, 8);
    return std::string(text, written.ptr);
}

// Reads the line piece by piece; any difference from the form makes it no summary.
class LineReader
{
public:
    explicit LineReader(std::string_view text)
        : m_text(text)
    {
    }

    bool literal(std::string_view expected)
    {
        if (m_text.substr(0, expected.size()) != expected)
            return false;
        m_text.remove_prefix(expected.size());
        return true;
    }

    template<typename Number>
    bool number(Number &value)
    {
        // from_chars takes no leading blank or plus sign. An int stops at a ".", so a fraction
        // where an int belongs fails at the next literal. A double may read "inf" or "nan", which
        // the caller refuses.
        const auto read = std::from_chars(m_text.data(), m_text.data() + m_text.size(), value);
        if (read.ec != std::errc() || read.ptr == m_text.data())
            return false;
        m_text.remove_prefix(size_t(read.ptr - m_text.data()));
        return true;
    }

    bool atEnd() const { return m_text.empty(); }

private:
    std::string_view m_text;
};

std::string_view trimmed(std::string_view text)
{
    // An all-blank line gives an empty view, which the first literal then refuses.
    constexpr std::string_view kBlank = " \t\r\n";
    const size_t first = text.find_first_not_of(kBlank);
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(kBlank) - first + 1);
}

} // namespace

std::string stageSummaryLine(const StageSummary &summary)
{
    return "Stage " + std::to_string(summary.stage) + " done: " + std::to_string(summary.weakClassifiers)
           + " weak classifiers, hit rate " + fixed(summary.hitRate, 6) + ", false alarm rate "
           + fixed(summary.falseAlarmRate, 6) + ", acceptance ratio " + general(summary.acceptanceRatio) + ", "
           + fixed(summary.seconds, 1) + " s";
}

std::optional<StageSummary> readStageSummaryLine(std::string_view line)
{
    StageSummary summary;
    LineReader reader(trimmed(line));
    // && stops at the first piece that fails; the partly filled summary is then not returned.
    const bool read = reader.literal("Stage ") && reader.number(summary.stage) && reader.literal(" done: ")
                      && reader.number(summary.weakClassifiers) && reader.literal(" weak classifiers, hit rate ")
                      && reader.number(summary.hitRate) && reader.literal(", false alarm rate ")
                      && reader.number(summary.falseAlarmRate) && reader.literal(", acceptance ratio ")
                      && reader.number(summary.acceptanceRatio) && reader.literal(", ")
                      && reader.number(summary.seconds) && reader.literal(" s") && reader.atEnd();
    // The parser accepts a minus sign and non-finite values, so these are checked after it.
    if (!read || summary.stage < 0 || summary.weakClassifiers < 0 || !std::isfinite(summary.hitRate)
        || !std::isfinite(summary.falseAlarmRate) || !std::isfinite(summary.acceptanceRatio)
        || !std::isfinite(summary.seconds))
        return std::nullopt;
    return summary;
}

} // namespace rastrel
