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

// Empties a folder of sample files before new ones are made: removes every ".vec" file (any case)
// and the "<name>.vec.part<...>" files a stopped or killed sample tool leaves behind. Throws Error
// naming a file that cannot be removed.
void clearSampleFolder(const QString &folder);

// Joins the inputs into output: one header counting every sample, then each input's samples in
// order, streamed. Only regular files are read (a pipe would block the merge). A file whose header disagrees with its length, holds a negative count, or whose
// vector size differs from the others is refused with an error naming it, as is an empty input
// list. Files that hold no sample still give the vector size when no file holds one. Output (and headerOutput, when given, which receives the header alone) is replaced only
// when the merge succeeds.
SampleMergeResult mergeSampleFiles(const QStringList &inputs, const QString &output, const QString &headerOutput = {});

} // namespace rastrel
