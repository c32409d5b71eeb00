// SPDX-License-Identifier: MIT
#include "engine/files.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <system_error>

#include "engine/log.h"

namespace engine {

namespace fs = std::filesystem;

// Reads, writes and lists files under one root folder. Paths given to a Files object go through
// resolve, which normalizes them and refuses any that leave the root by their text; failures come
// back as Result or Status values, or as a logged false from the two queries. Writes fill a
// temporary file and rename it over the target, so a reader finds the old content or the new, not
// a mixture. Static callers share the current() object. This function is a separate, stricter
// check on the text alone: an empty answer means no problem.
std::string relativePathProblem(std::string_view path) {
    if (path.empty()) return "the path is empty";
    if (path.find('\0') != std::string_view::npos) return "the path contains a NUL byte";
    if (path.find('\\') != std::string_view::npos) return "the path contains a backslash (use '/')";
    if (path.front() == '/') return "absolute paths are not allowed";
    std::size_t start = 0;
    // Whole segments are compared, so "a..b" passes and "a/../b" does not. The <= lets the empty
    // segment after a trailing '/' be visited before the loop ends.
    while (start <= path.size()) {
        auto end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        if (path.substr(start, end - start) == "..") return "'..' may not leave the folder";
        start = end + 1;
    }
    return {};
}

namespace {

Files*& currentSlot() {
    static Files* files = nullptr;
    return files;
}

std::string quoted(std::string_view path) { return "'" + std::string(path) + "'"; }

std::string errnoText(int err) { return std::error_code(err, std::generic_category()).message(); }

// Writes all of `data` to `fd`, riding out short writes and signals.
bool writeAll(int fd, const std::uint8_t* data, std::size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// Makes a rename in `folder` durable.
void syncFolder(const fs::path& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // Best effort: the rename has already happened, so a failure here is not reported.
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

Files::Files(fs::path dataFolder) : m_root(fs::absolute(std::move(dataFolder)).lexically_normal()) {
    // "a/b/" normalizes to "a/b/" with an empty last element; drop it so that
    // containment checks compare whole segments.
    if (!m_root.has_filename() && m_root.has_parent_path() && m_root != m_root.root_path()) {
        m_root = m_root.parent_path();
    }
}

Files::~Files() {
    if (currentSlot() == this) currentSlot() = nullptr;
}

fs::path Files::defaultDataPath() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return fs::path(xdg) / "catmerge";
    if (const char* home = std::getenv("HOME"); home && *home) return fs::path(home) / ".local/share/catmerge";
    return fs::current_path() / "catmerge-data";
}

Files& Files::current() {
    // The fallback is built on first need and once only, so the environment is read a single time.
    // After setCurrent(nullptr), or once the current object is destroyed, calls come back here.
    if (!currentSlot()) {
        static Files fallback(defaultDataPath());
        currentSlot() = &fallback;
    }
    return *currentSlot();
}

void Files::setCurrent(Files* files) { currentSlot() = files; }

fs::path Files::dataPath() { return current().root(); }

// Takes relative paths and absolute ones inside the root. With root /d, "a/../b" gives /d/b,
// "/d/a/" gives /d/a, and "../x" becomes /x and is refused. Nothing needs to exist on disk, since
// the work is purely on the text.
Result<fs::path> Files::resolve(std::string_view path) const {
    if (path.find('\0') != std::string_view::npos) return Error{"data path contains a NUL byte"};
    if (path.empty() || path == ".") return m_root;
    fs::path p(path);
    fs::path full = (p.is_absolute() ? p : m_root / p).lexically_normal();
    if (!full.has_filename() && full != full.root_path()) full = full.parent_path();
    fs::path rel = full.lexically_relative(m_root);
    // Comparing the first segment rather than a string prefix keeps /data2 out of a root /data (it
    // reads "../data2") and still accepts a name such as "..notes".
    if (rel.empty() || *rel.begin() == "..") {
        return Error{"data path " + quoted(path) + " is outside the data folder " + m_root.string()};
    }
    return full;
}

bool Files::exists(std::string_view path) const {
    auto full = resolve(path);
    if (!full) {
        Log::warning("files: " + full.error());
        return false;
    }
    std::error_code ec;
    return fs::exists(full.value(), ec);
}

bool Files::isFolder(std::string_view path) const {
    auto full = resolve(path);
    if (!full) {
        Log::warning("files: " + full.error());
        return false;
    }
    std::error_code ec;
    return fs::is_directory(full.value(), ec);
}

Result<std::vector<std::uint8_t>> Files::readBytes(std::string_view path) const {
    auto full = resolve(path);
    if (!full) return Error{full.error()};
    std::error_code ec;
    // Checked first because opening a folder for reading can succeed on POSIX systems and fail
    // only at the read.
    if (fs::is_directory(full.value(), ec)) return Error{full->string() + ": is a folder, not a file"};
    std::ifstream in(full.value(), std::ios::binary);
    if (!in) {
        int err = errno;
        return Error{full->string() + ": cannot read: " + errnoText(err)};
    }
    std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad()) return Error{full->string() + ": read failed"};
    return bytes;
}

Result<std::string> Files::readText(std::string_view path) const {
    auto bytes = readBytes(path);
    if (!bytes) return Error{bytes.error()};
    return std::string(bytes->begin(), bytes->end());
}

// Only the root is created on demand; a missing subfolder is an error, so call createFolder first.
// The temporary file sits in the target's own folder because rename cannot cross file systems.
// Until the rename, an existing target is untouched.
Status Files::writeBytes(std::string_view path, std::span<const std::uint8_t> bytes) const {
    auto full = resolve(path);
    if (!full) return Error{full.error()};
    if (full.value() == m_root) return Error{"cannot write over the data folder itself"};
    fs::path folder = full->parent_path();
    std::error_code ec;
    if (folder == m_root) fs::create_directories(m_root, ec);
    if (!fs::is_directory(folder, ec))
        return Error{full->string() + ": the folder " + folder.string() + " does not exist"};
    if (fs::is_directory(full.value(), ec)) return Error{full->string() + ": is a folder, not a file"};

    // Unique within the process and across processes sharing the folder.
    static std::atomic<unsigned> counter{0};
    fs::path temp = folder / ("." + full->filename().string() + ".tmp-" + std::to_string(::getpid()) + "-" +
                              std::to_string(counter++));
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        int err = errno;
        return Error{full->string() + ": cannot create a temporary file: " + errnoText(err)};
    }
    auto fail = [&](const char* what) -> Status {
        // Saved first, as close and unlink can overwrite errno.
        int err = errno;
        ::close(fd);
        ::unlink(temp.c_str());
        return Error{full->string() + ": " + what + ": " + errnoText(err)};
    };
    if (!writeAll(fd, bytes.data(), bytes.size())) return fail("write failed");
    // The data must reach the disk before the rename; otherwise a crash could leave the final name
    // on incomplete content.
    if (::fsync(fd) != 0) return fail("flush to disk failed");
    // Does not use fail(), which would close the descriptor a second time.
    if (::close(fd) != 0) {
        int err = errno;
        ::unlink(temp.c_str());
        return Error{full->string() + ": close failed: " + errnoText(err)};
    }
    if (::rename(temp.c_str(), full->c_str()) != 0) {
        int err = errno;
        ::unlink(temp.c_str());
        return Error{full->string() + ": cannot replace the file: " + errnoText(err)};
    }
    syncFolder(folder);
    return {};
}

Status Files::writeText(std::string_view path, std::string_view text) const {
    return writeBytes(path, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

Status Files::createFolder(std::string_view path) const {
    auto full = resolve(path);
    if (!full) return Error{full.error()};
    std::error_code ec;
    fs::create_directories(full.value(), ec);
    if (ec) return Error{full->string() + ": cannot create the folder: " + ec.message()};
    if (!fs::is_directory(full.value(), ec)) return Error{full->string() + ": exists and is not a folder"};
    return {};
}

// Deletes a folder with all its contents. A path that does not exist counts as success.
Status Files::remove(std::string_view path) const {
    auto full = resolve(path);
    if (!full) return Error{full.error()};
    if (full.value() == m_root) return Error{"refusing to delete the data folder itself"};
    std::error_code ec;
    fs::remove_all(full.value(), ec);
    if (ec) return Error{full->string() + ": cannot delete: " + ec.message()};
    return {};
}

Result<std::vector<FileEntry>> Files::list(std::string_view path) const {
    auto full = resolve(path);
    if (!full) return Error{full.error()};
    std::error_code ec;
    // The root may not exist until the first write, so its absence reads as an empty listing; a
    // missing subfolder is an error.
    if (full.value() == m_root && !fs::exists(m_root, ec)) return std::vector<FileEntry>{};
    if (!fs::is_directory(full.value(), ec)) return Error{full->string() + ": is not a folder"};
    std::vector<FileEntry> entries;
    fs::directory_iterator it(full.value(), ec), end;
    if (ec) return Error{full->string() + ": cannot list: " + ec.message()};
    for (; it != end; it.increment(ec)) {
        if (ec) return Error{full->string() + ": cannot list: " + ec.message()};
        FileEntry e;
        e.name = it->path().filename().string();
        // A separate code, so an entry that vanishes or cannot be read meanwhile is listed with
        // size 0 instead of ending the listing.
        std::error_code sub;
        e.isFolder = it->is_directory(sub);
        if (!e.isFolder) {
            auto size = it->file_size(sub);
            e.size = sub ? 0 : size;
        }
        entries.push_back(std::move(e));
    }
    // A failed increment turns the iterator into the end iterator, so the loop stops and the error
    // shows up only here.
    if (ec) return Error{full->string() + ": cannot list: " + ec.message()};
    std::sort(entries.begin(), entries.end(), [](const FileEntry& a, const FileEntry& b) { return a.name < b.name; });
    return entries;
}

}  // namespace engine
