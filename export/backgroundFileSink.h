// A file sink that writes each started block on a helper thread, so the
// caller formats the next block meanwhile. Only the write calls run there;
// the thread ends with the sink.
#pragma once

#include "backgroundWorker.h"
#include "byteSink.h"

class BackgroundFileSink : public ByteSink {
public:
    BackgroundFileSink(int fd, std::string path);

    void write(const char *data, std::size_t size) override;
    void start(const char *data, std::size_t size) override;
    void finish() override;

private:
    FileSink m_file;
    parallel::BackgroundWorker m_writer; // last: ends before the file
};
