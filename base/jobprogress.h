#pragma once

#include "base/error.h"

#include <QString>

#include <functional>

namespace rastrel {

// Thrown out of a job the user stopped; what the job finished before stays done.
class JobStopped : public Error
{
public:
    JobStopped()
        : Error(QStringLiteral("The job was stopped."))
    {
    }
};

// How a long job over many files tells how far it has got and learns that it is to stop. A job
// given none (the command line, tests) runs through without telling.
class JobProgress
{
public:
    // `done` of `total` items are through.
    using Advanced = std::function<void(qsizetype done, qsizetype total)>;
    // The file the job works on or has just changed, for the user to see.
    using Noted = std::function<void(const QString &file)>;

    JobProgress() = default;
    JobProgress(Advanced advanced, Noted noted, std::function<bool()> stopRequested)
        : m_advanced(std::move(advanced))
        , m_noted(std::move(noted))
        , m_stopRequested(std::move(stopRequested))
    {
    }

    // Called before each item: throws JobStopped when the job is to stop there.
    void advance(qsizetype done, qsizetype total) const
    {
        if (m_stopRequested && m_stopRequested())
            throw JobStopped();
        if (m_advanced)
            m_advanced(done, total);
    }

    void note(const QString &file) const
    {
        if (m_noted)
            m_noted(file);
    }

private:
    Advanced m_advanced;
    Noted m_noted;
    std::function<bool()> m_stopRequested;
};

} // namespace rastrel
