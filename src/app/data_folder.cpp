// SPDX-License-Identifier: MIT
#include "app/data_folder.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace app {

namespace fs = std::filesystem;

namespace {

// What the holder wrote: "PID program", or empty.
std::string readHolder(int fd) {
    // At most 255 bytes are read, from offset 0 and without moving the file position. An empty
    // file, as when the holder has locked it but not yet written its line, and a failed read both
    // give an empty string.
    char buf[256];
    const ssize_t n = ::pread(fd, buf, sizeof buf - 1, 0);
    if (n <= 0) return {};
    std::string text(buf, static_cast<std::size_t>(n));
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text;
}

std::string describeHolder(const std::string& holder) {
    if (holder.empty()) return "another process";
    // Splits at the first space only, so a program name may contain spaces: "4120 my game" becomes
    // "process 4120 (my game)".
    const auto space = holder.find(' ');
    if (space == std::string::npos) return "process " + holder;
    return "process " + holder.substr(0, space) + " (" + holder.substr(space + 1) + ")";
}

}  // namespace

engine::Result<DataFolderLock> DataFolderLock::acquire(const fs::path& folder, std::string_view holder) {
    const std::string name = folder.string();
    std::error_code ec;
    const auto status = fs::status(folder, ec);
    if (fs::exists(status) && !fs::is_directory(status))
        return engine::Error{"the data folder " + name + " is a file, not a folder"};
    if (!fs::exists(status)) {
        fs::create_directories(folder, ec);
        if (ec) return engine::Error{"the data folder " + name + " cannot be made: " + ec.message()};
    }
    const fs::path file = folder / kFileName;
    // The file is not truncated on opening, since that would erase the current holder's line
    // before the lock is won. O_CLOEXEC keeps a program started later from inheriting the
    // descriptor and with it the lock.
    const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return engine::Error{"the data folder " + name + " cannot be written: " + std::strerror(errno)};
    // Fails at once instead of waiting. The kernel drops the lock when the holding process ends,
    // so a file left by a crash does not block the next start.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Saved first, because the read and the close below can overwrite errno.
        const int err = errno;
        const std::string who = readHolder(fd);
        ::close(fd);
        if (err == EWOULDBLOCK)
            return engine::Error{"the data folder " + name + " is in use by " + describeHolder(who) +
                                 "; quit it first, or give another --data-dir"};
        return engine::Error{"the data folder " + name + " cannot be locked: " + std::strerror(err)};
    }
    const std::string line = std::to_string(::getpid()) + " " + std::string(holder) + "\n";
    // Written only once the lock is held. Truncating first keeps the tail of a longer old line
    // from surviving behind a shorter one.
    if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, line.data(), line.size(), 0) != static_cast<ssize_t>(line.size())) {
        const int err = errno;
        ::close(fd);
        return engine::Error{"the data folder " + name + " cannot be written: " + std::strerror(err)};
    }
    return DataFolderLock(folder, fd);
}

DataFolderLock::~DataFolderLock() { release(); }

DataFolderLock::DataFolderLock(DataFolderLock&& other) noexcept
    : m_folder(std::move(other.m_folder)), m_fd(other.m_fd) {
    // Without this, the moved-from object's destructor would close the descriptor and drop the
    // lock.
    other.m_fd = -1;
}

DataFolderLock& DataFolderLock::operator=(DataFolderLock&& other) noexcept {
    if (this != &other) {
        // Gives up the lock held so far before taking the other; the self-assignment check keeps
        // this from closing the very descriptor being moved.
        release();
        m_folder = std::move(other.m_folder);
        m_fd = other.m_fd;
        other.m_fd = -1;
    }
    return *this;
}

void DataFolderLock::release() {
    if (m_fd < 0) return;
    // The file stays: removing it could race a process that has just opened it.
    ::close(m_fd);
    // Makes a repeated release do nothing, so a descriptor number reused elsewhere is not closed
    // by mistake.
    m_fd = -1;
}

}  // namespace app
