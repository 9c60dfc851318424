// Where writers put their bytes: a file in the program, a string in tests.
#pragma once

#include <cstddef>
#include <string>

class ByteSink {
public:
    virtual ~ByteSink() = default;
    // Takes all size bytes or throws std::runtime_error.
    virtual void write(const char *data, std::size_t size) = 0;
    // Begins taking a block that the caller leaves untouched until finish()
    // returns; by default it is taken at once.
    virtual void start(const char *data, std::size_t size) { write(data, size); }
    // Waits until the block of start() is taken; throws its failure.
    virtual void finish() {}
    // Overwrites size bytes already taken, from offset: a count known only
    // at the end. Throws std::logic_error where the bytes are gone.
    virtual void patch(std::size_t offset, const char *data, std::size_t size);
};

class StringSink : public ByteSink {
public:
    void write(const char *data, std::size_t size) override { bytes.append(data, size); }
    void patch(std::size_t offset, const char *data, std::size_t size) override;
    std::string bytes;
};

// Writes to an open file descriptor; errors name the path and the reason.
class FileSink : public ByteSink {
public:
    FileSink(int fd, std::string path) : m_fd(fd), m_path(std::move(path)) {}
    void write(const char *data, std::size_t size) override;
    void patch(std::size_t offset, const char *data, std::size_t size) override;

private:
    int m_fd;
    std::string m_path;
};

// Counts bytes and drops them: measures the writers without a disk.
class CountingSink : public ByteSink {
public:
    void write(const char *, std::size_t size) override { count += size; }
    std::size_t count = 0;
};
