/*
 * Writes samples to a temporary file beside the target and puts it under the target name only in
 * commit(). The constructor creates the file and starts a header that counts zero samples.
 * append() collects sample bytes in a memory buffer, and flush() writes that buffer out once it
 * reaches kFlushSize. commit() flushes the rest, writes the header again at offset zero with the
 * real count, syncs, closes and renames. A writer destroyed before a successful commit() closes
 * and deletes its temporary file.
 */
#include "vecfile.h"

#include "base/samplefileformat.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <limits>
#include <stdexcept>

#include <fcntl.h>
#include <unistd.h>

namespace rastrel {

namespace {

std::string header(std::int32_t count, int width, int height)
{
    return samplefile::encodeHeader({count, width * height});
}

std::string failure(const std::string &what, const std::string &path)
{
    return what + " " + path + ": " + std::strerror(errno);
}

// The folder a relative or absolute file path lies in, for messages.
std::string folderOf(const std::string &path)
{
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    return parent.empty() ? std::string(".") : parent.string();
}

} // namespace

VecFileWriter::VecFileWriter(std::string path, int width, int height)
    : m_path(std::move(path)), m_width(width), m_height(height)
{
    // width * height is multiplied in int, so the product is first checked in long long; both
    // sides must also be positive.
    if (width <= 0 || height <= 0 || static_cast<long long>(width) * height > std::numeric_limits<std::int32_t>::max())
        throw std::invalid_argument("sample size out of range");
    // O_EXCL refuses a file that already exists, so a leftover name from the same process id moves
    // on to the next attempt number; after attempt 100 the writer gives up.
    for (int attempt = 0;; ++attempt) {
        m_temporaryPath = m_path + ".part" + std::to_string(getpid()) + "-" + std::to_string(attempt);
        m_fd = ::open(m_temporaryPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (m_fd >= 0)
            break;
        if (errno == ENOENT)
            throw std::runtime_error("cannot write the sample file " + m_path + ": the folder " + folderOf(m_path)
                + " does not exist");
        if (errno != EEXIST || attempt == 100)
            throw std::runtime_error(failure("cannot write the sample file", m_path));
    }
    m_buffer = header(0, width, height);
}

VecFileWriter::~VecFileWriter()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        ::unlink(m_temporaryPath.c_str());
    }
}

void VecFileWriter::append(const cv::Mat &sample)
{
    CV_Assert(sample.type() == CV_8UC1 && sample.cols == m_width && sample.rows == m_height);
    if (m_count == std::numeric_limits<std::int32_t>::max())
        throw std::runtime_error("a sample file holds at most 2147483647 samples");
    // appendSample reads width * height bytes from the first row, which holds only for continuous
    // storage, so a view into a larger image is copied first.
    const cv::Mat pixels = sample.isContinuous() ? sample : sample.clone();
    samplefile::appendSample(m_buffer, pixels.ptr<std::uint8_t>(0), m_width * m_height);
    ++m_count;
    if (m_buffer.size() >= kFlushSize)
        flush();
}

void VecFileWriter::commit()
{
    flush();
    const std::string finalHeader = header(m_count, m_width, m_height);
    const auto headerSize = static_cast<ssize_t>(finalHeader.size());
    if (::pwrite(m_fd, finalHeader.data(), finalHeader.size(), 0) != headerSize || ::fsync(m_fd) != 0)
        throw std::runtime_error(failure("cannot write the sample file", m_path));
    const int fd = m_fd;
    // Cleared before close so the destructor neither closes this descriptor again nor deletes the
    // file; on a failure here the temporary file is deleted explicitly.
    m_fd = -1;
    if (::close(fd) != 0 || std::rename(m_temporaryPath.c_str(), m_path.c_str()) != 0) {
        const std::string message = failure("cannot write the sample file", m_path);
        ::unlink(m_temporaryPath.c_str());
        throw std::runtime_error(message);
    }
}

void VecFileWriter::flush()
{
    const char *bytes = m_buffer.data();
    size_t size = m_buffer.size();
    while (size > 0) {
        const ssize_t written = ::write(m_fd, bytes, size);
        // A write interrupted by a signal is retried, and a short write moves on to the remaining
        // bytes; a zero return counts as failure so the loop cannot spin.
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            throw std::runtime_error(failure("cannot write the sample file", m_path));
        bytes += written;
        size -= static_cast<size_t>(written);
    }
    m_buffer.clear();
}

} // namespace rastrel
