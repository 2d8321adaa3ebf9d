// What a child process wrote into a pipe, read to its end.
#pragma once

#include <string>

#include <unistd.h>

// Everything that comes through fd until the writers close it; fd is closed.
inline std::string readToEnd(int fd) {
    std::string text;
    char buffer[4096];
    ssize_t got;
    while ((got = read(fd, buffer, sizeof buffer)) > 0) {
        text.append(buffer, static_cast<std::size_t>(got));
    }
    close(fd);
    return text;
}
