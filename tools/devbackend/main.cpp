// The local backend as a program: serves on 127.0.0.1 until SIGINT or SIGTERM.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "DevBackend.h"

int main(int argc, char** argv) {
    int port = 8787;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--port") == 0 && i + 1 < argc) {
            char* end = nullptr;
            long value = std::strtol(argv[++i], &end, 10);
            if (!end || *end || value < 0 || value > 65535) {
                std::fprintf(stderr, "vireloom-devbackend: bad port %s\n", argv[i]);
                return 2;
            }
            port = static_cast<int>(value);
        } else {
            std::fprintf(stderr, "usage: vireloom-devbackend [--port N]\n");
            return 2;
        }
    }
    // Block the stop signals before any thread starts, then wait for one of them here.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    vireloom::DevBackend backend;
    if (!backend.start(port)) {
        std::fprintf(stderr, "vireloom-devbackend: cannot listen on 127.0.0.1:%d\n", port);
        return 1;
    }
    std::printf("%s\n", backend.baseURL().c_str());
    std::fflush(stdout);
    int received = 0;
    sigwait(&signals, &received);
    backend.stop();
    return 0;
}
