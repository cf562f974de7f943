#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>

namespace rastrel {

struct SampleMergeResult
{
    std::int32_t sampleCount = 0;
    std::int32_t vectorSize = 0;
    int fileCount = 0;
};

// The sample files of a folder that take part in a merge: extension ".vec" (with case) and longer
// than a header, in name order.
QStringList mergeableSampleFiles(const QString &folder);

// Joins the inputs into output: one header counting every sample, then each input's samples in
// order, streamed. A file whose header disagrees with its length, holds a negative count, or whose
// vector size differs from the others is refused with an error naming it, as is an empty input
// list. Output (and headerOutput, when given, which receives the header alone) is replaced only
// when the merge succeeds.
SampleMergeResult mergeSampleFiles(const QStringList &inputs, const QString &output, const QString &headerOutput = {});

} // namespace rastrel
