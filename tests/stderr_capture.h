// A capture of what the game writes to standard error (platform/report.h), for tests and the
// fuzz targets: file descriptor 2 goes into a pipe while it lives. A pipe, not a file: a test
// that limits the size of files (a full disk) limits only the game's. It holds 64 KiB unread,
// far more than the few lines a test makes the game write.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <string>

namespace tav {

class StderrCapture {
public:
    StderrCapture() {
        std::fflush(stderr);
        if (::pipe(pipe_) != 0) throw std::runtime_error("cannot capture standard error");
        ::fcntl(pipe_[0], F_SETFL, O_NONBLOCK);
        saved_ = ::dup(STDERR_FILENO);
        if (saved_ < 0 || ::dup2(pipe_[1], STDERR_FILENO) < 0)
            throw std::runtime_error("cannot capture standard error");
    }
    ~StderrCapture() {
        std::fflush(stderr);
        ::dup2(saved_, STDERR_FILENO);
        ::close(saved_);
        ::close(pipe_[0]);
        ::close(pipe_[1]);
    }
    StderrCapture(const StderrCapture&) = delete;
    StderrCapture& operator=(const StderrCapture&) = delete;

    // Everything written so far.
    std::string Text() const {
        std::fflush(stderr);
        char block[4096];
        ssize_t got = 0;
        while ((got = ::read(pipe_[0], block, sizeof block)) > 0)
            text_.append(block, static_cast<size_t>(got));
        return text_;
    }
    // Number of complete lines written.
    int Lines() const {
        const std::string text = Text();
        return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
    }

private:
    int pipe_[2] = {-1, -1};
    int saved_ = -1;
    mutable std::string text_;
};

}  // namespace tav
