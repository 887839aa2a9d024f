// Helpers for tests that touch the game's files: a fresh temporary working
// folder per test (the game's paths are relative), byte-level file access and
// a capture of standard error.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <linux/capability.h>
#include <sys/resource.h>
#include <sys/syscall.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/game_fixture.h"
#include "tests/stderr_capture.h"

// ASSERT_TRUE for a std::optional, written as the plain `if` whose failing branch returns that
// clang-tidy's optional check can follow: the lines after it may use the value. More may be
// streamed into the message, as into ASSERT_TRUE's.
#define ASSERT_HAS_VALUE(optional) \
    if ((optional).has_value()) {  \
    } else                         \
        FAIL() << #optional " holds no value. "

namespace tav {

// Makes a new empty folder the working directory; goes back and removes it
// when destroyed.
class TempWorkFolder {
public:
    TempWorkFolder() : previous_(std::filesystem::current_path()) {
        std::string pattern = (std::filesystem::temp_directory_path() / "tav-test-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        folder_ = pattern;
        std::filesystem::current_path(folder_);
    }
    ~TempWorkFolder() {
        std::filesystem::current_path(previous_);
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    TempWorkFolder(const TempWorkFolder&) = delete;
    TempWorkFolder& operator=(const TempWorkFolder&) = delete;

private:
    std::filesystem::path previous_;
    std::filesystem::path folder_;
};

inline void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::filesystem::path p(path);
    if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

inline void WriteText(const std::string& path, const std::string& text) {
    WriteBytes(path, std::vector<uint8_t>(text.begin(), text.end()));
}

inline std::optional<std::vector<uint8_t>> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
}

// Every name in the folder, for checking that nothing was left behind.
inline std::vector<std::string> FolderNames(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Lets this process write at most `bytes` bytes into any one file while it
// lives, the way a full disk would stop a write part-way. Too-large writes
// fail with EFBIG instead of raising SIGXFSZ.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &old_);
        rlimit tight = old_;
        tight.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &tight);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, oldHandler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit old_{};
    void (*oldHandler_)(int) = nullptr;
};

// While it lives, this thread obeys file permissions even as root: the two capabilities that
// let root read and search past them leave its effective set (they stay permitted, and come
// back when it ends). So a test of an unreadable file means the same when run as root as
// when run by a player. Ok() is false only where the system refused the change.
class FilePermissionsObeyed {
public:
    FilePermissionsObeyed() {
        if (::syscall(SYS_capget, &header_, saved_) != 0) return;
        __user_cap_data_struct lowered[2] = {saved_[0], saved_[1]};
        for (const int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH})
            lowered[cap / 32].effective &= ~(1u << (cap % 32));
        ok_ = ::syscall(SYS_capset, &header_, lowered) == 0;
    }
    ~FilePermissionsObeyed() {
        if (ok_) ::syscall(SYS_capset, &header_, saved_);
    }
    FilePermissionsObeyed(const FilePermissionsObeyed&) = delete;
    FilePermissionsObeyed& operator=(const FilePermissionsObeyed&) = delete;
    bool Ok() const { return ok_; }

private:
    __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct saved_[2]{};
    bool ok_ = false;
};

// GameTest in a fresh temporary working folder.
class StorageTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        folder_.emplace();
    }
    void TearDown() override {
        folder_.reset();
        GameTest::TearDown();
    }

private:
    std::optional<TempWorkFolder> folder_;
};

}  // namespace tav
