// A file sink that writes each started block on a helper thread, so the
// caller formats the next block meanwhile. Only the write calls run there;
// the thread ends with the sink. Written bytes are handed to the disk as
// they come, so the sync that ends the file has little left to wait for.
#pragma once

#include "output/byteSink.h"
#include "parallel/backgroundWorker.h"

#include <sys/types.h>

class BackgroundFileSink : public ByteSink {
public:
    BackgroundFileSink(int fd, std::string path);

    void write(const char *data, std::size_t size) override;
    void start(const char *data, std::size_t size) override;
    void finish() override;
    void patch(std::size_t offset, const char *data, std::size_t size) override;

private:
    void written(std::size_t size);

    int m_fd;
    FileSink m_file;
    // Bytes written, and how many of them the disk was asked to take.
    off_t m_written = 0;
    off_t m_handedOver = 0;
    parallel::BackgroundWorker m_writer; // last: ends before the file
};
