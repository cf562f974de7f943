/*
 * Runs one showing on a worker thread. It decodes the image, rebuilds the cascade list from the
 * job's copied binary form and passes each cascade to the given detector. Progress is reported as
 * DetectionStep values: one Decoded step, one Cascade step per cascade walked, then one Done step.
 * Once abandoned() turns true, nothing more is reported.
 */
#include "detect/detectionjob.h"

#include "base/error.h"
#include "catalogue/colortext.h"
#include "catalogue/memtable.h"
#include "detect/picture.h"

namespace rastrel {

namespace {

// Thrown out of the walk when a newer showing made this one pointless.
struct Abandoned
{
};

// Every step carries the job's request number so that the receiver can drop the steps of a
// superseded showing.
DetectionStep startStep(quint64 request, DetectionStep::Kind kind)
{
    DetectionStep step;
    step.request = request;
    step.kind = kind;
    return step;
}

} // namespace

void runDetectionJob(const DetectionJob &job, const CascadeDetector &detect, const std::function<bool()> &abandoned,
    const std::function<void(DetectionStep &&)> &report)
{
    if (abandoned())
        return;
    DecodedImage image = DecodedImage::fromFile(job.fileName);
    // Decoding can take long, so the flag is asked again before anything is reported.
    if (abandoned())
        return;
    // This step is sent even for a null image, with null pictures and, when the file was refused
    // for its size, that reason as a log line.
    DetectionStep decoded = startStep(job.request, DetectionStep::Kind::Decoded);
    decoded.untouched = image.untouchedPicture();
    decoded.drawn = image.drawnPicture();
    if (!image.refusal().isEmpty())
        decoded.logLines.append(image.refusal());
    report(std::move(decoded));

    DetectionStep done = startStep(job.request, DetectionStep::Kind::Done);
    if (!image.isNull()) {
        MemTable cascadeList(job.cascadeListColumns);
        cascadeList.loadBinaryForm(job.cascadeList);
        QStringList pendingLines;
        try {
            detectWithCascades(
                cascadeList, job.exeFolder, {},
                [&](const QString &cascadeFile, const DecodedImage &decodedImage) {
                    // Throwing is the only way out of the walk from inside the detector; Abandoned
                    // is caught below and ends the job without a Done step.
                    if (abandoned())
                        throw Abandoned();
                    return detect(cascadeFile, decodedImage);
                },
                image, [&](const QString &line) { pendingLines.append(line); },
                [&](const CascadeDetections &found) {
                    image.drawBoxes(found.boxes, resolveColor(found.color, job.palette));
                    DetectionStep step = startStep(job.request, DetectionStep::Kind::Cascade);
                    // The lines logged since the last cascade go with this step and are taken out,
                    // so each line is reported once; lines logged after the last cascade go with
                    // Done.
                    step.logLines = std::exchange(pendingLines, {});
                    step.untouched = image.untouchedPicture();
                    step.drawn = image.drawnPicture();
                    step.boxes = found.boxes;
                    step.color = resolveColor(found.color, job.palette);
                    report(std::move(step));
                });
        } catch (const Abandoned &) {
            return;
        } catch (const std::exception &error) {
            // The error ends the walk but not the job: Done still follows and carries this line.
            pendingLines.append(QStringLiteral("Error: ") + errorText(error));
        }
        done.logLines = pendingLines;
    }
    report(std::move(done));
}

} // namespace rastrel
