// A file sink that writes each started block on a helper thread, so the
// caller formats the next block meanwhile. Only the write calls run there;
// the thread ends with the sink. Written bytes are handed to the disk as
// they come, so the sync that ends the file has little left to wait for.
#pragma once

#include "byteSink.h"

#include <condition_variable>
#include <exception>
#include <mutex>
#include <sys/types.h>
#include <thread>

class BackgroundFileSink : public ByteSink {
public:
    BackgroundFileSink(int fd, std::string path);
    ~BackgroundFileSink() override;
    BackgroundFileSink(const BackgroundFileSink &) = delete;
    BackgroundFileSink &operator=(const BackgroundFileSink &) = delete;

    void write(const char *data, std::size_t size) override;
    void start(const char *data, std::size_t size) override;
    void finish() override;

private:
    void run();
    void written(std::size_t size);

    int m_fd;
    FileSink m_file;
    // Bytes written, and how many of them the disk was asked to take.
    off_t m_written = 0;
    off_t m_handedOver = 0;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    const char *m_data = nullptr;
    std::size_t m_size = 0;
    bool m_pending = false;
    bool m_stop = false;
    std::exception_ptr m_failure;
    std::thread m_thread; // last, so it starts after the rest is set up
};
