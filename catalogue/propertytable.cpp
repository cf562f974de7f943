/*
 * Fills a MemTable with the fixed property list a new cascade starts from, and answers questions
 * about it. fillBuiltinProperties replaces every row with one row per entry of kBuiltinRows, keyed
 * by a numeric field index. propertyRow and propertyValue look a row up by that index, and
 * checkPropertyValue decides whether some text may become a row's value. All of them reach cells
 * through the FieldIndex, FieldValue and FieldName column positions, so the table passed in must
 * have columns laid out to match. An index past the table's columns throws from the table's
 * bounds-checked access.
 */
#include "catalogue/propertytable.h"

#include "base/error.h"
#include "base/integertext.h"

namespace rastrel {

namespace {

constexpr const char *null = nullptr;
constexpr const char *kCascade = "Cascade Property";
constexpr const char *kSampling = "Sampling";
constexpr const char *kTraining = "Training";

// Shown as the hint of the Color row.
constexpr const char *kColorHint =
        "Cascade color will be used, when presenting cascade detection on the image. Various colors can be "
        "inputed: clBlack, clMaroon, clGreen, clOlive, clNavy, clPurple, clTeal, clGray, clSilver, clRed, "
        "clLime, clYellow, clBlue, clFuchsia, clAqua, clLtGray, clDkGray, clWhite, clMoneyGreen, clSkyBlue, "
        "clCream, clMedGray, clNone, clDefault, clWebSnow, clWebFloralWhite, clWebLavenderBlush, clWebOldLace, "
        "clWebIvory, clWebCornSilk, clWebBeige, clWebAntiqueWhite, clWebWheat, clWebAliceBlue, clWebGhostWhite, "
        "clWebLavender, clWebSeashell, clWebLightYellow, clWebPapayaWhip, clWebNavajoWhite, clWebMoccasin, "
        "clWebBurlywood, clWebAzure, clWebMintcream, clWebHoneydew, clWebLinen, clWebLemonChiffon, "
        "clWebBlanchedAlmond, clWebBisque, clWebPeachPuff, clWebTan, clWebYellow, clWebDarkOrange, clWebRed, "
        "clWebDarkRed, clWebMaroon, clWebIndianRed, clWebSalmon, clWebCoral, clWebGold, clWebTomato, "
        "clWebCrimson, clWebBrown, clWebChocolate, clWebSandyBrown, clWebLightSalmon, clWebLightCoral, "
        "clWebOrange, clWebOrangeRed, clWebFirebrick, clWebSaddleBrown, clWebSienna, clWebPeru, "
        "clWebDarkSalmon, clWebRosyBrown, clWebPaleGoldenrod, clWebLightGoldenrodYellow, clWebOlive, "
        "clWebForestGreen, clWebGreenYellow, clWebChartreuse, clWebLightGreen, clWebAquamarine, clWebSeaGreen, "
        "clWebGoldenRod, clWebKhaki, clWebOliveDrab, clWebGreen, clWebYellowGreen, clWebLawnGreen, "
        "clWebPaleGreen, clWebMediumAquamarine, clWebMediumSeaGreen, clWebDarkGoldenRod, clWebDarkKhaki, "
        "clWebDarkOliveGreen, clWebDarkgreen, clWebLimeGreen, clWebLime, clWebSpringGreen, "
        "clWebMediumSpringGreen, clWebDarkSeaGreen, // greens/blues lightseagreen -> navy, clWebLightSeaGreen, "
        "clWebPaleTurquoise, clWebLightCyan, clWebLightBlue, clWebLightSkyBlue, clWebCornFlowerBlue, "
        "clWebDarkBlue, clWebIndigo, clWebMediumTurquoise, clWebTurquoise, clWebCyan, clWebAqua, "
        "clWebPowderBlue, clWebSkyBlue, clWebRoyalBlue, clWebMediumBlue, clWebMidnightBlue, clWebDarkTurquoise, "
        "clWebCadetBlue, clWebDarkCyan, clWebTeal, clWebDeepskyBlue, clWebDodgerBlue, clWebBlue, clWebNavy, // "
        "violets/pinks darkviolet -> pink, clWebDarkViolet, clWebDarkOrchid, clWebMagenta, clWebFuchsia, "
        "clWebDarkMagenta, clWebMediumVioletRed, clWebPaleVioletRed, clWebBlueViolet, clWebMediumOrchid, "
        "clWebMediumPurple, clWebPurple, clWebDeepPink, clWebLightPink, clWebViolet, clWebOrchid, clWebPlum, "
        "clWebThistle, clWebHotPink, clWebPink, clWebLightSteelBlue, clWebMediumSlateBlue, clWebLightSlateGray, "
        "clWebWhite, clWebLightgrey, clWebGray, clWebSteelBlue, clWebSlateBlue, clWebSlateGray, "
        "clWebWhiteSmoke, clWebSilver, clWebDimGray, clWebMistyRose, clWebDarkSlateBlue, clWebDarkSlategray, "
        "clWebGainsboro, clWebDarkGray, clWebBlack.";

// One property as it is first stored: each member becomes one cell of the row, and a null pointer
// becomes a null cell.
struct BuiltinRow
{
    // Unique across the whole list (1 to 7 cascade, 100 to 117 sampling, 200 to 220 training).
    // Names repeat between groups, such as "vec", "bg", "w" and "h", so this number, not the name,
    // tells properties apart.
    int fieldIndex;
    const char *category;
    const char *name;
    const char *value;
    // Argument placeholder text such as "<number_of_samples>"; null on some rows.
    const char *valueForm;
    bool disabled; // stored as true, or null when false
    const char *hint;
};

// Every new cascade starts from these rows, in this order.
constexpr BuiltinRow kBuiltinRows[] = {
    // Cascade Property
    {1, kCascade, "Name", null, null, false,
        "Name of cascade to use, it'll be used as the name of the directory where all related cascade files will be stored."},
    {2, kCascade, "Total Negitives", null, null, true, null},
    {3, kCascade, "Total Positives", null, null, true, null},
    {4, kCascade, "Width", null, null, false, null},
    {5, kCascade, "Height", null, null, false, null},
    {6, kCascade, "Color", "clGreen", null, false, kColorHint},
    {7, kCascade, "Enabled", "True", null, false, "Indication whether to show cascade when running detection"},
    // Sampling: options of the sample tool
    {100, kSampling, "vec", null, "<vec_file_name>", false,
        "Name of the output file containing the positive samples for training."},
    {101, kSampling, "img", null, "<image_file_name>", false, "Source object image (e.g., a company logo)."},
    {102, kSampling, "bg", null, "<background_file_name>", false,
        "Background description file; contains a list of images which are used as a background for randomly "
        "distorted versions of the object."},
    {103, kSampling, "num", null, "<number_of_samples>", false, "Number of positive samples to generate."},
    {104, kSampling, "bgcolor", "0", "<background_color>", false,
        "The background colour, which is treated as transparent; grayscale images are assumed. Compression "
        "artefacts blur it, so a tolerance can be given with -bgthresh: every pixel between bgcolor-bgthresh and "
        "bgcolor+bgthresh counts as transparent."},
    {105, kSampling, "bgthresh", "0", "<background_color_threshold>", false, ""},
    {106, kSampling, "inv", null, null, false, "If specified, colors will be inverted."},
    {107, kSampling, "randinv", null, null, false, "If specified, colors will be inverted randomly."},
    {108, kSampling, "maxidev", "8", "<max_intensity_deviation>", false,
        "Maximal intensity deviation of pixels in foreground samples."},
    {109, kSampling, "maxxangle", "1.1", "<max_x_rotation_angle>", false, null},
    {110, kSampling, "maxyangle", "1.1", "<max_y_rotation_angle>", false, null},
    {111, kSampling, "maxzangle", "0.5", "<max_z_rotation_angle>", false,
        "Maximum rotation angles must be given in radians."},
    {112, kSampling, "show", null, null, false,
        "Useful debugging option. If specified, each sample will be shown. Pressing Esc will continue the samples "
        "creation process without."},
    {113, kSampling, "w", "16", "<sample_width>", false, "Width (in pixels) of the output samples."},
    {114, kSampling, "h", "16", "<sample_height>", false, "Height (in pixels) of the output samples."},
    {115, kSampling, "pngoutput", null, null, false,
        "With this option the sample tool writes a collection of PNG samples, each with a matching annotation "
        "file, instead of one vec file."},
    {116, kSampling, "samples", "1500", null, false, "Max samples to generate"},
    {117, kSampling, "rngseed", "1", "<random_seed>", false,
        "Seed of every random choice of a training run (the background list and the sample distortions): the "
        "same seed and the same images give the same cascade."},
    // Training: options of the cascade training tool
    {200, kTraining, "data", null, "<cascade_dir_name>", true, "Where the trained classifier should be stored."},
    {201, kTraining, "vec", null, "<vec_file_name>", true,
        "vec-file with positive samples (created by opencv_createsamples utility)."},
    {202, kTraining, "bg", null, "<background_file_name>", false, "Background description file."},
    {203, kTraining, "numPos", null, "<number_of_positive_samples>", true, null},
    {204, kTraining, "numNeg", null, "<number_of_negative_samples>", true,
        "Number of positive/negative samples used in training for every classifier stage."},
    {205, kTraining, "numStages", "20", "<number_of_stages>", false, "Number of cascade stages to be trained."},
    {206, kTraining, "precalcValBufSize", "4096", "<precalculated_vals_buffer_size_in_Mb>", false,
        "Size of buffer for precalculated feature values (in Mb)."},
    {207, kTraining, "precalcIdxBufSize", "4096", "<precalculated_idxs_buffer_size_in_Mb>", false,
        "Size of buffer for precalculated feature indices (in Mb). The more memory you have the faster the "
        "training process."},
    {208, kTraining, "baseFormatSave", null, null, false,
        "This argument is actual in case of Haar-like features. If it is specified, the cascade will be saved in "
        "the old format."},
    {209, kTraining, "acceptanceRatioBreakValue", "-1", null, false,
        "Decides how precisely the model keeps learning and when it stops. A good guideline is to train no "
        "further than 10e-5, so that the model does not overtrain on its samples. The default of -1 switches "
        "this check off."},
    {210, kTraining, "stageTYpe", null, "<BOOST(default)>", false,
        "Type of stages. Only boosted classifier are supported as a stage type at the moment."},
    {211, kTraining, "featureType", null, "<{HAAR(default), LBP}>", false,
        "Type of features: HAAR - Haar-like features, LBP - local binary patterns."},
    {212, kTraining, "w", "16", "<sampleWidth>", true, null},
    {213, kTraining, "h", "16", "<sampleHeight>", true,
        "Size of training samples (in pixels). Must have exactly the same values as used during training samples "
        "creation (opencv_createsamples utility)."},
    {214, kTraining, "bt", null, "<{DAB, RAB, LB, GAB(default)}>", false,
        "Type of boosted classifiers: DAB - Discrete AdaBoost, RAB - Real AdaBoost, LB - LogitBoost, GAB - Gentle "
        "AdaBoost."},
    {215, kTraining, "minHitRate", "0.999", "<min_hit_rate>", false,
        "Minimal desired hit rate for each stage of the classifier. Overall hit rate may be estimated as "
        "(min_hit_rate ^ number_of_stages) [Viola2004]."},
    {216, kTraining, "maxFalseAlarmRate", "0.5", "<max_false_alarm_rate>", false,
        "The largest false-alarm rate wanted for each stage of the classifier. The overall false-alarm rate is "
        "about max_false_alarm_rate ^ number_of_stages [Viola2004]."},
    {217, kTraining, "weightTrimRate", null, "<weight_trim_rate>", false,
        "Specifies whether trimming should be used and its weight. A decent choice is 0.95."},
    {218, kTraining, "maxDepth", null, "<max_depth_of_weak_tree>", false,
        "Maximal depth of a weak tree. A decent choice is 1, that is case of stumps."},
    {219, kTraining, "maxWeakCount", null, "<max_weak_tree_count>", false,
        "The largest number of weak trees in each stage. A stage takes as many weak trees as it needs, up to "
        "this count, to reach the -maxFalseAlarmRate."},
    {220, kTraining, "mode", "ALL", "<BASIC (default) | CORE | ALL>", false,
        "Which Haar feature set training uses: BASIC takes only the upright features, ALL also takes the full "
        "set rotated by 45 degrees [Rainer2002]."},
};

// A null pointer gives a null cell, while "" gives a present but empty QString. A text column
// keeps that empty text, but fitting it to a boolean or integer column turns it into null.
Cell textCell(const char *text)
{
    return text ? Cell(QString::fromLatin1(text)) : Cell();
}

} // namespace

// Clearing first makes the appended rows get record numbers 1, 2, 3 and so on, in list order, and
// leaves no rows from before.
void fillBuiltinProperties(MemTable &table)
{
    table.clear();
    for (const BuiltinRow &row : kBuiltinRows) {
        // Cells are matched to table columns by position: index, category, name, value, hint,
        // value form, disabled. A table with more columns gets nulls in the rest, and one with
        // fewer than seven makes appendRow throw std::invalid_argument. Each appendRow also makes
        // its row current and emits rowInserted.
        table.appendRow({Cell(std::int64_t{row.fieldIndex}), textCell(row.category), textCell(row.name),
            textCell(row.value), textCell(row.hint), textCell(row.valueForm),
            row.disabled ? Cell(true) : Cell()});
    }
    // After the appends the last row is current; this moves the selection back to the first
    // property and announces the change.
    table.setCurrentRow(0);
}

// A linear scan that returns the first row whose FieldIndex cell holds a 64-bit integer equal to
// fieldIndex, and -1 when no row does. A null or text cell in that column never matches.
int propertyRow(const MemTable &table, int fieldIndex)
{
    for (int row = 0; row < table.rowCount(); ++row) {
        const Cell &number = table.cell(row, FieldIndex);
        if (const auto *value = std::get_if<std::int64_t>(&number); value && *value == fieldIndex)
            return row;
    }
    return -1;
}

QString propertyValue(const MemTable &table, int fieldIndex)
{
    const int row = propertyRow(table, fieldIndex);
    // An absent property and a null value both give an empty QString, so a caller cannot tell them
    // apart from the result.
    return row >= 0 ? table.text(row, FieldValue) : QString();
}

// Throws Error when value may not be stored in row tableRow; returns normally when it may. TAB, CR
// and LF are refused for every property. A few properties are also held to whole numbers: Width,
// Height, the stage count and the two sample counters.
void checkPropertyValue(const MemTable &table, int tableRow, const QString &value)
{
    // The property file has one line per property and TABs between its fields.
    if (value.contains(u'\t') || value.contains(u'\r') || value.contains(u'\n'))
        throw Error(QStringLiteral("A property value cannot contain a TAB or a line break."));
    // The index is read back through its text, so "105" gives 105. A null index gives empty text,
    // which toInt turns into 0, and that matches none of the whole-number properties.
    const int fieldIndex = table.text(tableRow, FieldIndex).toInt();
    // Read as whole numbers later: the size when the cascade is selected, the stage count when
    // training starts, and the sample counters, which may be empty ("count the files").
    const bool counter = fieldIndex == kPositiveCountProperty || fieldIndex == kNegativeCountProperty;
    // Any property outside this set takes free text past the separator check.
    const bool wholeNumber = counter || fieldIndex == kWidthProperty || fieldIndex == kHeightProperty
        || fieldIndex == kStageCountProperty;
    // Whole-number properties pass when parseInteger accepts the text. The counters also pass when
    // the text is empty or only spaces. For example, "  " passes for Total Positives but not for
    // Width unless parseInteger accepts it.
    if (!wholeNumber || parseInteger(value) || (counter && value.trimmed().isEmpty()))
        return;
    // The message names the property by the text of its FieldName cell, followed by the rejected
    // value as typed.
    throw Error(QStringLiteral("The property %1 takes a whole number; '%2' is not one.")
                    .arg(table.text(tableRow, FieldName), value));
}

} // namespace rastrel
