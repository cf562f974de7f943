/*
 * Checks sizeListEntries and sampleSize against fixed cases. sizeListEntries is expected to give a
 * size's positive divisors in ascending order, then its multiples from two to ten times over, all
 * as decimal text, leaving out any multiple outside the 32-bit range. A parameterised suite
 * compares it with plain trial division for sizes above 2^24. sampleSize is expected to put eight
 * on the shorter side, and to throw Error when a side is not positive or the result does not fit.
 */
#include "base/error.h"
#include "catalogue/sizelist.h"

#include <gtest/gtest.h>

#include <limits>

namespace rastrel {
namespace {

// Turns numbers into their decimal texts so expected lists can be written as numbers; long long
// holds every 32-bit value and every product used here.
QStringList numbers(std::initializer_list<long long> values)
{
    QStringList texts;
    for (const long long value : values)
        texts.append(QString::number(value));
    return texts;
}

TEST(SizeListTest, DivisorsThenMultiples)
{
    EXPECT_EQ(sizeListEntries(400),
        numbers({1, 2, 4, 5, 8, 10, 16, 20, 25, 40, 50, 80, 100, 200, 400, 800, 1200, 1600, 2000, 2400, 2800, 3200,
            3600, 4000}));
    EXPECT_EQ(sizeListEntries(300),
        numbers({1, 2, 3, 4, 5, 6, 10, 12, 15, 20, 25, 30, 50, 60, 75, 100, 150, 300, 600, 900, 1200, 1500, 1800,
            2100, 2400, 2700, 3000}));
    // A size of 1 has the single divisor 1, so the list is 1 followed by the multiples 2 to 10.
    EXPECT_EQ(sizeListEntries(1), numbers({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    // 49 has only 1, 7 and 49 as divisors; the multiples then run from 98 up to 490.
    EXPECT_EQ(sizeListEntries(49), numbers({1, 7, 49, 98, 147, 196, 245, 294, 343, 392, 441, 490}));
    EXPECT_EQ(sizeListEntries(7919),
        numbers({1, 7919, 15838, 23757, 31676, 39595, 47514, 55433, 63352, 71271, 79190}));
}

TEST(SizeListTest, ZeroAndNegativeSizesGiveOnlyMultiples)
{
    // Zero has no positive divisor, and each of its nine multiples is 0, so the same text repeats
    // nine times.
    EXPECT_EQ(sizeListEntries(0), QStringList(9, QStringLiteral("0")));
    // A negative size has no positive divisor; -5 times 2 to 10 gives -10 down to -50.
    EXPECT_EQ(sizeListEntries(-5), numbers({-10, -15, -20, -25, -30, -35, -40, -45, -50}));
}

// Multiples beyond the 32-bit range are left out, not wrapped around.
TEST(SizeListTest, MultiplesThatOverflowAreLeftOut)
{
    const QStringList entries = sizeListEntries(300'000'000);
    // 7 times 300,000,000 is 2,100,000,000, which fits; 8 times it is 2,400,000,000, beyond
    // 2,147,483,647. So the list ends with the divisor 300,000,000 and six multiples.
    EXPECT_EQ(entries.mid(entries.size() - 7),
        numbers({300'000'000, 600'000'000, 900'000'000, 1'200'000'000, 1'500'000'000, 1'800'000'000, 2'100'000'000}));
    EXPECT_EQ(sizeListEntries(-300'000'000),
        numbers({-600'000'000, -900'000'000, -1'200'000'000, -1'500'000'000, -1'800'000'000, -2'100'000'000}));
    // The largest int32 has only 1 and itself as divisors here, and even twice it overflows, so no
    // multiple follows.
    EXPECT_EQ(sizeListEntries(std::numeric_limits<std::int32_t>::max()), numbers({1, 2147483647}));
    // The smallest int32 is negative, so it has no positive divisors, and every multiple lies
    // below the range, leaving the list empty.
    EXPECT_EQ(sizeListEntries(std::numeric_limits<std::int32_t>::min()), QStringList());
}

TEST(SizeListTest, LargeSizesListExactDivisors)
{
    // 2,000,000,000 = 2^10 * 5^9 has 11 * 10 divisors and no multiple that fits.
    const QStringList entries = sizeListEntries(2'000'000'000);
    ASSERT_EQ(entries.size(), 110);
    // Starting at 0 lets the first comparison accept any positive divisor; each later entry must
    // be larger, so the list must be strictly ascending.
    long long previous = 0;
    for (const QString &entry : entries) {
        const long long d = entry.toLongLong();
        EXPECT_GT(d, previous);
        EXPECT_EQ(2'000'000'000 % d, 0) << d;
        previous = d;
    }
    EXPECT_EQ(entries.back(), QStringLiteral("2000000000"));
}

class SizeListBruteForceTest : public testing::TestWithParam<std::int32_t>
{
};

// Beyond 2^24 single-precision quotients stop telling divisors apart; compare with plain trial.
TEST_P(SizeListBruteForceTest, MatchesTrialDivision)
{
    const std::int32_t n = GetParam();
    QStringList expected;
    // Trial division over every d from 1 to n gives the divisors in ascending order, the order the
    // function is expected to use.
    for (std::int32_t d = 1; d <= n; ++d) {
        if (n % d == 0)
            expected.append(QString::number(d));
    }
    // m is long long, so n * m is computed in 64 bits; each chosen value times 10 stays within the
    // 32-bit range, so all nine multiples are expected.
    for (long long m = 2; m <= 10; ++m)
        expected.append(QString::number(n * m));
    EXPECT_EQ(sizeListEntries(n), expected);
}

// The last value, 24,249,225, is built from many small primes and so has many divisors, and it
// lies above 2^24 like the others.
INSTANTIATE_TEST_SUITE_P(AboveSinglePrecision, SizeListBruteForceTest,
    testing::Values((1 << 24) + 1, (1 << 24) + 2, (1 << 24) + 3, (1 << 24) + 43, 3 * 5 * 7 * 11 * 13 * 17 * 19 * 5));

struct SampleSizeCase
{
    std::int32_t width;
    std::int32_t height;
    QSize sample;
};

class SampleSizeTest : public testing::TestWithParam<SampleSizeCase>
{
};

TEST_P(SampleSizeTest, EightOnTheShortSide)
{
    const SampleSizeCase &c = GetParam();
    EXPECT_EQ(sampleSize(c.width, c.height), c.sample) << c.width << " x " << c.height;
}

// The cases fit eight on the shorter side and eight times the whole-number quotient of long over
// short on the other: 300 x 400 gives 400 / 300 = 1, so 8 x 8; 1000 x 300 gives 3, so 24 x 8.
INSTANTIATE_TEST_SUITE_P(Sizes, SampleSizeTest,
    testing::Values(SampleSizeCase{400, 400, {8, 8}}, SampleSizeCase{200, 400, {8, 16}},
        SampleSizeCase{400, 200, {16, 8}}, SampleSizeCase{300, 400, {8, 8}}, SampleSizeCase{1000, 300, {24, 8}},
        SampleSizeCase{1, 1, {8, 8}}, SampleSizeCase{1, 268'435'455, {8, 2'147'483'640}}));

TEST(SampleSizeTest, RefusesSizesThatAreNotPositive)
{
    // Each pair has at least one side that is zero or negative; reaching ADD_FAILURE means no
    // Error was thrown.
    for (const auto &[width, height] : {std::pair{0, 400}, {400, 0}, {-1, 400}, {400, -400}}) {
        try {
            sampleSize(width, height);
            ADD_FAILURE() << width << " x " << height << " was accepted";
        } catch (const Error &error) {
            EXPECT_EQ(error.message(), QStringLiteral("Width and height must be positive numbers"));
        }
    }
}

TEST(SampleSizeTest, RefusesASampleSideBeyondTheIntegerRange)
{
    // 268,435,456 times 8 is 2^31, one more than the largest int32, so the long side no longer
    // fits; one less gave 2,147,483,640 above.
    EXPECT_THROW(sampleSize(1, 268'435'456), Error);
    EXPECT_THROW(sampleSize(std::numeric_limits<std::int32_t>::max(), 1), Error);
}

} // namespace
} // namespace rastrel
