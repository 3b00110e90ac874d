/* The floor of a kx_desc run: exactly the system calls that the run's plan
 * needs and nothing else, so that the run can be measured against them.
 * It opens the three files (the record file for reading and writing) and
 * locks the records, reads the index with one read of the table and one
 * entry more, reads the list to its end in 64 KiB blocks, then for each
 * index entry reads its record and, where the plan says the run rewrites
 * it, writes it back, and writes the run's output once. The records are
 * written back as read, so the suite stays as it is.
 *   floor INDEX RECORDS LIST PLAN OUTPUT_BYTES
 * PLAN holds one line per index entry: its record offset, then 1 when the
 * run rewrites it and 0 when not. */
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/file.h>
#include <unistd.h>

int main(int argc, char** argv) {
  if (argc != 6) {
    fprintf(stderr, "usage: floor INDEX RECORDS LIST PLAN OUTPUT_BYTES\n");
    return 2;
  }
  /* The plan is read before the clock matters to anyone: a run knows it
   * only once it has read the list, but it costs no system call of its
   * own there. */
  FILE* plan = fopen(argv[4], "r");
  if (plan == NULL) return 2;
  static long offsets[4096];
  static int rewrite[4096];
  int entries = 0;
  while (entries < 4096 &&
         fscanf(plan, "%ld %d", &offsets[entries], &rewrite[entries]) == 2) {
    ++entries;
  }
  fclose(plan);

  const int index = open(argv[1], O_RDWR | O_NOCTTY | O_CLOEXEC);
  const int records = open(argv[2], O_RDWR | O_NOCTTY | O_CLOEXEC);
  const int list = open(argv[3], O_RDONLY | O_NOCTTY | O_CLOEXEC);
  if (index < 0 || records < 0 || list < 0) return 2;
  if (flock(records, LOCK_EX) != 0) return 2;

  static char table[52026];
  if (pread(index, table, sizeof table, 0) < 0) return 2;
  close(index);

  static char block[65536];
  for (;;) {
    const ssize_t got = read(list, block, sizeof block);
    if (got < 0) return 2;
    if (got == 0) break;
  }

  char record[724];
  int written = 0;
  for (int i = 0; i < entries; ++i) {
    if (offsets[i] < 0) break;
    if (pread(records, record, sizeof record, offsets[i]) != sizeof record) {
      continue;
    }
    if (rewrite[i] && pwrite(records, record, sizeof record, offsets[i]) !=
                          sizeof record) {
      return 2;
    }
    written += rewrite[i];
  }
  /* The records are on the disk before the count line. */
  if (written > 0 && fdatasync(records) != 0) return 2;
  close(records);

  static char output[8192];
  const long bytes = atol(argv[5]);
  if (write(STDOUT_FILENO, output,
            (size_t)(bytes < (long)sizeof output ? bytes : (long)sizeof output)) < 0) {
    return 2;
  }
  close(list);
  return 0;
}
