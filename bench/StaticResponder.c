/* The floor of the server benchmark: a program that answers an MCP client with bytes it is given and
 * nothing else, built statically and, as the linked floor, against the libraries the server loads at
 * start. Run as "bench_static_responder <initialize reply> <tools/list
 * reply>"; each input line naming "tools/list" gets the second reply, any other line naming
 * "initialize" the first, every other line nothing. Both replies are given without their line feed. */
#include <string.h>
#include <sys/uio.h>
#include <unistd.h>

static void answer(const char* reply) {
    struct iovec pieces[2] = {{(void*)reply, strlen(reply)}, {"\n", 1}};
    (void)writev(1, pieces, 2);
}

static void handle(const char* line, const char* initializeReply, const char* listReply) {
    if (strstr(line, "\"tools/list\"") != NULL)
        answer(listReply);
    else if (strstr(line, "\"initialize\"") != NULL)
        answer(initializeReply);
}

int main(int argc, char** argv) {
    if (argc != 3)
        return 2;
    static char buffer[1 << 16];
    size_t used = 0;
    for (;;) {
        const ssize_t got = read(0, buffer + used, sizeof buffer - 1 - used);
        if (got <= 0)
            return 0;
        used += (size_t)got;
        buffer[used] = '\0';
        char* start = buffer;
        char* lineFeed = NULL;
        while ((lineFeed = strchr(start, '\n')) != NULL) {
            *lineFeed = '\0';
            handle(start, argv[1], argv[2]);
            start = lineFeed + 1;
        }
        used -= (size_t)(start - buffer);
        memmove(buffer, start, used);
        if (used == sizeof buffer - 1)
            used = 0; /* a line longer than the buffer is dropped */
    }
}
