/* A minimal reader of a list: finds each line with memchr and takes its
 * first six words, as the least that any reader of such a list must do,
 * and prints how many lines had six. It reads the list in 64 KiB blocks;
 * a line cut by the end of a block is kept and completed by the next.
 *   line_reader LIST */
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

static char block[65536 + 256];

/* The number of words, up to six, of the line at `line` of `size` bytes. */
static int Words(const char* line, size_t size) {
  int words = 0;
  size_t at = 0;
  while (words < 6 && at < size) {
    while (at < size && line[at] == ' ') ++at;
    if (at == size) break;
    ++words;
    while (at < size && line[at] != ' ') ++at;
  }
  return words;
}

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: line_reader LIST\n");
    return 2;
  }
  const int fd = open(argv[1], O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 2;
  long full = 0;
  size_t kept = 0; /* bytes of a cut line at the start of the block */
  for (;;) {
    const ssize_t got = read(fd, block + kept, sizeof block - 256 - kept);
    if (got < 0) return 2;
    const size_t size = kept + (size_t)got;
    const char* at = block;
    const char* end = block + size;
    for (;;) {
      const char* newline = memchr(at, '\n', (size_t)(end - at));
      if (newline == NULL) break;
      full += Words(at, (size_t)(newline - at)) == 6;
      at = newline + 1;
    }
    kept = (size_t)(end - at);
    if (got == 0) {
      if (kept > 0) full += Words(at, kept) == 6;
      break;
    }
    /* A line longer than a block is taken as far as the block holds it. */
    if (kept > 65536 - 4096) kept = 0;
    memmove(block, at, kept);
  }
  close(fd);
  printf("%ld\n", full);
  return 0;
}
