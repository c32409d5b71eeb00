// SPDX-License-Identifier: MIT
// One process per data folder.
//
// Two processes on one data folder would each keep the game's state in memory
// and write it over the other's, the last to quit winning. So a process takes
// the folder before it uses anything in it: an exclusive lock (flock) on
// <folder>/catmerge.lock, held for the process's life and let go by the kernel
// when the process ends however it ends, so a killed process never leaves the
// folder taken. The file names the holder ("PID program") for the message of
// the one refused. A refused process changes nothing in the folder.
//
// Taking the folder also checks it: a path that is a file, a folder that cannot
// be made or cannot be written each fail with one line naming the path and
// what is wrong.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "engine/result.h"

namespace app {

class DataFolderLock {
public:
    DataFolderLock() = default;
    // Makes the folder when it is missing, then takes it for `holder` (the
    // program's name, as "catmerge play").
    static engine::Result<DataFolderLock> acquire(const std::filesystem::path& folder, std::string_view holder);
    ~DataFolderLock();
    DataFolderLock(DataFolderLock&& other) noexcept;
    DataFolderLock& operator=(DataFolderLock&& other) noexcept;
    DataFolderLock(const DataFolderLock&) = delete;
    DataFolderLock& operator=(const DataFolderLock&) = delete;

    bool held() const { return m_fd >= 0; }
    const std::filesystem::path& folder() const { return m_folder; }

    static constexpr const char* kFileName = "catmerge.lock";

private:
    DataFolderLock(std::filesystem::path folder, int fd) : m_folder(std::move(folder)), m_fd(fd) {}
    void release();

    std::filesystem::path m_folder;
    int m_fd = -1;
};

}  // namespace app
