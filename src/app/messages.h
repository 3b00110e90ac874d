#ifndef KX_APP_MESSAGES_H_
#define KX_APP_MESSAGES_H_

// Every text that the two programs write to the console: kx_desc's, in the
// order in which a run can write them, then kx_areas'. 0xFE is the square
// bullet of the console's code page. Each "\n" of kx_desc's goes out as
// CR LF (see Console).
#include <cstddef>

#include "run/area_export.h"
#include "app/message.h"
#include "app/options.h"

namespace kx {

// Standard error, instead of a run: the command line was not understood,
// what was wrong first (the program's name, then the problem), then the
// usage line, which -h shows first too. It names every option that the
// parser (app/options.h) takes.
inline constexpr Message<Text, Text> kUsageProblem{"%s: %s\n"};
inline constexpr Message<> kUsage{
    "Usage: kx_desc [-h] [-V] [-n] [-v] [-c] "
    "[--backup FILE | --backups DIR [--keep N]] [--wait SECONDS] "
    "[--max-changes N] [--log FILE] [--from CHARSET] [--] "
    "[list | --restore BACKUP]\n"};

// The problems of a command line, as kUsageProblem says them: an option
// (as typed, without its value) the program does not have, a dash among
// the letters of short options (the word), an option that takes no value
// or needs one, a value that an option cannot take (the value), and
// options that do not go together.
inline constexpr Message<Text> kUnknownOption{"unknown option '%s'"};
inline constexpr Message<Text> kDashAmongLetters{
    "unknown option character '-' in '%s'"};
inline constexpr Message<Text> kTakesNoValue{"option '%s' takes no value"};
inline constexpr Message<Text> kNeedsAValue{"option '%s' needs a value"};
inline constexpr Message<Text> kBadWait{
    "option '--wait' needs a number of seconds, not '%s'"};
inline constexpr Message<Text> kBadChangeLimit{
    "option '--max-changes' needs a whole number of areas, or a percentage "
    "up to 100%%, not '%s'"};
inline constexpr Message<Text> kBadKeep{
    "option '--keep' needs a number of folders from 1 on, not '%s'"};
inline constexpr Message<> kMaxChangesWithoutCheck{
    "option '--max-changes' goes with '--check'"};
inline constexpr Message<> kToWithoutExport{
    "option '--to' goes with '--export'"};
inline constexpr Message<> kLogWithoutCheck{
    "option '--log' goes with '--check'"};
inline constexpr Message<> kQuietWithoutCheck{
    "option '-q' goes with '--check'"};
inline constexpr Message<Text> kOptionTwice{
    "option '--%s' names one file and was given twice"};
inline constexpr Message<> kBackupAndBackups{
    "'--backup' and '--backups' are one or the other"};
inline constexpr Message<> kKeepWithoutBackups{
    "option '--keep' goes with '--backups'"};
inline constexpr Message<> kRestoreWithList{
    "option '--restore' takes no list or '--from': the descriptions come "
    "from the backup"};
inline constexpr Message<> kDiffWithOthers{
    "option '--diff' takes no list, '--check', '--export', '--records' or "
    "'--from'"};
inline constexpr Message<> kExportWithOthers{
    "option '--export' takes no list, '--check' or '-t'"};
inline constexpr Message<> kNoProblem{""};
// The character set of --from or --to (as typed): not a name a set can
// have, or one the system does not know.
inline constexpr Message<Text> kNoCharsetName{
    "'%s' is no character set's name"};
inline constexpr Message<Text> kUnknownCharset{"unknown character set '%s'"};

// Standard output, instead of a run: -h (after the usage line) and -V.
inline constexpr Message<> kHelp{
    "Rewrites the descriptions of the areas of the suite in KESTRIX that the\n"
    "backbone list (FILEBONE.NA by default; - for standard input) names.\n"
    "  -n, --dry-run       show what a run would change, and change nothing\n"
    "  -v, --verbose       a line for each record rewritten\n"
    "  -c, --changed-only  rewrite only the descriptions that change\n"
    "  --backup FILE       copy AREAFILE.KX to FILE before the first record\n"
    "                      is written to it; a run that writes none leaves\n"
    "                      FILE as it was\n"
    "  --backups DIR       make in DIR, before the first record is written,\n"
    "                      a new folder named by the UTC time with the index\n"
    "                      and the records as they were\n"
    "  --keep N            with --backups: keep only the newest N folders\n"
    "  --restore BACKUP    put back each description field, byte for byte,\n"
    "                      that differs from BACKUP (a --backup file or a\n"
    "                      --backups folder); takes no list\n"
    "  --max-changes N     write nothing (exit 3) when the run would give\n"
    "                      more than N areas (N%%: N percent of the index's\n"
    "                      entries) a new description\n"
    "  --log FILE          append to FILE a line with the time for each\n"
    "                      record written and one for the run (UTF-8, LF)\n"
    "  --wait SECONDS      wait at most SECONDS for another run on the suite\n"
    "                      to finish (0: not at all); by default, as long as\n"
    "                      it takes\n"
    "  --from CHARSET      the list's character set (UTF-8, ISO-8859-1, ...);\n"
    "                      of what is not ASCII, the suite keeps only what\n"
    "                      stands in the first 16 characters of \"tag\n"
    "                      description\"; the list reader makes the rest\n"
    "                      spaces\n"
    "  -h, --help          show this help\n"
    "  -V, --version       show the version\n"
    "Exit codes: 0 a complete run; 1 the run failed after the files were\n"
    "opened (the reason is on standard error); 2 the command line was not\n"
    "understood; 3 over --max-changes, nothing written; 255 a file could\n"
    "not be opened. A run that an interrupt stops ends as the interrupt\n"
    "asks, once its records are on the disk. The manual page, kx_desc(1)\n"
    "(kx_desc.html beside the Windows programs), says more.\n"};
inline constexpr Message<Text> kVersion{"kx_desc %s\n"};

// After the help, where options are written with a slash too (Windows).
inline constexpr Message<> kSlashHelp{
    "Each option may also be written with a slash: /n, /dry-run, /backup:FILE\n"
    "or /backup FILE. Long names are taken in any case; single letters only\n"
    "as shown, since /v and /V are two options.\n"};
inline constexpr Message<> kAreasSlashHelp{
    "Each option may also be written with a slash: /t, /tsv, /check,\n"
    "/records:FILE or /records FILE. Long names are taken in any case;\n"
    "single letters only as shown.\n"};

// Standard error, first, when more than one list is named (the program's
// name, the second operand, and how many more there are).
inline constexpr Message<Text, Text> kIgnoredList{
    "%s: only the first list is read; %s is ignored\n"};
inline constexpr Message<Text, Text, Number> kIgnoredLists{
    "%s: only the first list is read; %s and %ld more are ignored\n"};

// Standard output.
inline constexpr Message<> kBanner{
    "\nKX_DESC/2 v0.1.2 - Update area descriptions from FILEBONE.NA file.\n"};
// The system the program is a port for: "Linux" or "Windows".
inline constexpr Message<Text> kNotice{
    "Rewrites the descriptions in AREAFILE.KX in place; %s console port.\n"};
inline constexpr Message<Text> kUsing{"Using %s\n"};  // suite directory
inline constexpr Message<Text> kCannotOpenIndex{"Cannot open %sAREAFILE.KXX\n"};
inline constexpr Message<Text> kCannotOpenRecords{
    "Cannot open %sAREAFILE.KX\n"};
inline constexpr Message<Text> kCannotFindList{"Cannot find %s file\n"};

// Standard error, after the message above, and after every line that says
// that a file or standard output could not be read, written, flushed or
// closed: the program, the name as the system has it, and the system's
// reason; where a name that was not found was taken from the current
// directory, which one (with KESTRIX not set, for the area files). Both
// programs print these.
inline constexpr Message<Text, Text, Text> kSystemReason{"%s: %s: %s\n"};
inline constexpr Message<Text, Text, Text, Text> kOpenFailureHere{
    "%s: %s: %s (looked for in the current directory, %s)\n"};
inline constexpr Message<Text, Text, Text, Text> kOpenFailureNoSuite{
    "%s: %s: %s (KESTRIX is not set, so the suite was looked for in the "
    "current directory, %s)\n"};
inline constexpr char kStandardOutputName[] = "standard output";

// Standard error, instead of a run, when the log of --log (its name as
// the system has it) cannot be opened, and why; nothing is read then.
inline constexpr Message<Text, Text, Text> kLogCannotOpen{
    "%s: the log %s cannot be opened: %s; nothing was read\n"};

// Standard error, instead of a run, when --backup names one of the run's
// own files (the name as given, then which file it is).
inline constexpr Message<Text, Text> kBackupIsRunFile{
    "kx_desc: %s cannot be the backup: it is %s; nothing was written\n"};
inline constexpr char kSuiteRecordsFile[] = "the suite's AREAFILE.KX";
inline constexpr char kSuiteIndexFile[] = "the suite's AREAFILE.KXX";
inline constexpr char kTheList[] = "the list";
inline constexpr char kTheRecordsRead[] = "the records read";
// The same, when the name is in use by something that is no regular file,
// which a backup renamed over it would destroy.
inline constexpr char kALink[] = "a symbolic link";
inline constexpr char kAFolder[] = "a folder";
inline constexpr char kNoRegularFile[] = "a device, a FIFO or a socket";
// Standard error, instead of a run, when --log names one of the run's own
// files, a backup, or the backup restored from (the name as given, then
// which file it is).
inline constexpr Message<Text, Text, Text> kLogIsRunFile{
    "%s: %s cannot be the log: it is %s; nothing was written\n"};
inline constexpr char kTheBackup[] = "the backup";
inline constexpr char kInABackupFolder[] = "a file of the backups' folders";
inline constexpr char kTheRestoreSource[] = "the backup restored from";

// Standard error, instead of a run, when --backup or --backups names the
// backup being restored from, or a folder that holds it (the name as
// given, then the backup restored from).
inline constexpr Message<Text, Text> kBackupIsRestoreSource{
    "kx_desc: %s cannot take the backup: it is or holds %s, the backup "
    "restored from; nothing was written\n"};

// Standard error, instead of a run, when the backup (as named) could not
// be made where it is to go: the folder is missing or cannot be written
// (the system's reason).
inline constexpr Message<Text, Text> kBackupCannotBeMade{
    "kx_desc: the backup %s cannot be made: %s; nothing was written\n"};
// The reasons of it when --backups names no folder, nor a name to make one.
inline constexpr char kAFileNoFolder[] = "it is a file, not a folder";
inline constexpr char kNoFileNoFolder[] =
    "it is a device, a FIFO or a socket, not a folder";
inline constexpr char kALinkToNothing[] = "it is a symbolic link to nothing";

// Standard error, once, when another run holds AREAFILE.KX; this run then
// waits for it to finish.
inline constexpr Message<Text> kWaitingForLock{
    "Waiting for another run to finish with %sAREAFILE.KX\n"};
// Standard error, instead of a run, when another run still held
// AREAFILE.KX once the --wait seconds were over.
inline constexpr Message<Text, Number> kLockGaveUp{
    "kx_desc: another run still holds %sAREAFILE.KX after %ld seconds; "
    "nothing was written\n"};
// Standard error, when the system has no lock for AREAFILE.KX.
inline constexpr Message<Text> kCannotLock{
    "\n! Cannot lock %sAREAFILE.KX; going on without the lock\n"};

// Standard error, reading the index.
inline constexpr Message<Text> kIndexReadError{
    "\nError reading %sAREAFILE.KXX\n"};
inline constexpr Message<> kTooManyAreas{
    "\n! AREAFILE.KXX holds more than 2000 areas; only the first 2000 are "
    "updated\n"};

// Standard error, with --from, for each line of the list that holds a byte
// sequence not valid in its character set (program, line, set).
inline constexpr Message<Text, Number, Text> kInvalidText{
    "%s: line %ld of the list is not valid %s; each such sequence is read "
    "as \"?\"\n"};

// Standard output.
inline constexpr Message<Text> kReadingNamed{"\xFE Reading %s file\n"};
inline constexpr Message<> kReadingDefault{"\xFE Reading FILEBONE.NA file\n"};
inline constexpr Message<Number, Text> kInvalidLine{
    "\n! Invalid line #%ld: %s\n"};

// Standard error, reading the list.
inline constexpr Message<Text> kListReadError{"\nError reading %s file\n"};
// Standard error, with --restore or --diff, when the backup (as named)
// could not be read whole; the system's reason follows.
inline constexpr Message<Text> kBackupReadError{"\nError reading %s\n"};

// Standard error, without --from, once the list is read, when it looks
// like a list saved as UTF-8 (the program's name).
inline constexpr Message<Text> kByteOrderMark{
    "%s: the list starts with a UTF-8 byte-order mark; read it with "
    "--from UTF-8\n"};
// Standard error (the program's name), once the list is read, without a
// --from of UTF-16 or UTF-32: a list that starts as one saved as UTF-16
// does, or that holds zero bytes and no area line.
inline constexpr Message<Text> kListInUtf16{
    "%s: the list starts with a UTF-16 byte-order mark; read it with "
    "--from UTF-16\n"};
inline constexpr Message<Text> kNotATextList{
    "%s: the list holds zero bytes and no area line: this is not a text "
    "list\n"};
inline constexpr Message<Text> kListInUtf8{
    "%s: the list holds UTF-8 characters; read it with --from UTF-8, or each "
    "is taken as two or three characters of code page 437\n"};

// Standard error, with --restore, for each area that the backup (as
// named) does not cover (entry number, tag, backup); and instead of a run
// when it covers none of the suite's areas.
inline constexpr Message<Number, Text, Text> kRestoreNotCovered{
    "kx_desc: entry %lu (%s) is not in the backup %s; its description is "
    "left as it is\n"};
inline constexpr Message<Text> kRestoreCoversNone{
    "kx_desc: the backup %s covers none of the suite's areas; nothing was "
    "written\n"};


// Standard error, instead of the update, with --max-changes: how many
// areas a run would give a new description ("area" or "areas"), and the
// limit.
inline constexpr Message<Number, Text, Number> kTooManyChanges{
    "kx_desc: the run would give %ld %s a new description, over the limit "
    "of %ld; nothing was written\n"};

// Standard output.
inline constexpr Message<> kUpdating{"\xFE Updating area descriptions\n"};

// Straight to the terminal, once per area found.
inline constexpr char kProgressDot = '.';

// Standard output, in a dry run and in a verbose run, once per record
// rewritten instead of its dot: the tag, the description stored now and the
// one the run stores.
inline constexpr Message<Text, Text, Text> kAreaLine{"%s: \"%s\" -> \"%s\"\n"};

// Standard error.
inline constexpr Message<Text, Number> kRecordUnreadable{
    "\n! Cannot read the record of area %s at offset %ld\n"};
inline constexpr Message<> kSeekError{"\nError in fseek Af\n"};
// Standard error, after it: the entry (number, tag, offset) and what was
// rewritten before it, or in a dry run what a run would have rewritten.
inline constexpr Message<Number, Text, Number> kBadOffsetOne{
    "kx_desc: entry %lu (%s) has the record offset %ld; 1 area was rewritten "
    "before it\n"};
inline constexpr Message<Number, Text, Number, Number> kBadOffsetMany{
    "kx_desc: entry %lu (%s) has the record offset %ld; %ld areas were "
    "rewritten before it\n"};
inline constexpr Message<Number, Text, Number> kBadOffsetDryOne{
    "kx_desc: entry %lu (%s) has the record offset %ld; a run would rewrite "
    "1 area before it\n"};
inline constexpr Message<Number, Text, Number, Number> kBadOffsetDryMany{
    "kx_desc: entry %lu (%s) has the record offset %ld; a run would rewrite "
    "%ld areas before it\n"};
// Standard error, just before the first record would have been written:
// the backup (its name as the system has it) could not be made, and why.
inline constexpr Message<Text, Text> kBackupFailed{
    "kx_desc: the backup %s could not be made: %s; no record was written\n"};
// Standard error, as the backup is made, for each file of it (its name as
// the system has it) that could not be given the permissions of
// AREAFILE.KX, and why: it is made all the same, for its owner alone.
inline constexpr Message<Text, Text> kBackupPermissions{
    "kx_desc: the backup %s could not be given the permissions of "
    "AREAFILE.KX: %s; only its owner may read it\n"};
inline constexpr Message<Text> kWriteError{"\nError writing %sAREAFILE.KX\n"};
// Standard error, after it and the system's reason (kSystemReason), when a
// record could not be written: the entry (number, tag, offset) and how
// many were rewritten before it.
inline constexpr Message<Number, Text, Number> kRecordNotWrittenOne{
    "kx_desc: entry %lu (%s): its record at offset %ld could not be written; "
    "1 area was rewritten before it\n"};
inline constexpr Message<Number, Text, Number, Number> kRecordNotWrittenMany{
    "kx_desc: entry %lu (%s): its record at offset %ld could not be written; "
    "%ld areas were rewritten before it\n"};
// Standard error, when the records changed during the run so that an
// entry (number, tag) would have been one change past the limit: how many
// areas were rewritten before it.
inline constexpr Message<Number, Text, Number, Number, Text, Text>
    kChangeLimitReached{
    "kx_desc: entry %lu (%s) would be a change past the limit of %ld; %ld "
    "%s %s rewritten before it\n"};
// Standard error, when an interrupt (by its name) stopped the run before
// an entry (number, tag), and how many areas were rewritten before it.
inline constexpr Message<Text, Number, Text> kStoppedOne{
    "kx_desc: stopped by %s at entry %lu (%s); 1 area was rewritten before "
    "it\n"};
inline constexpr Message<Text, Number, Text, Number> kStoppedMany{
    "kx_desc: stopped by %s at entry %lu (%s); %ld areas were rewritten "
    "before it\n"};
// Standard error, when an interrupt (by its name) came while the run
// waited for another run's lock: the run ends with nothing written.
inline constexpr Message<Text> kStoppedWaiting{
    "kx_desc: stopped by %s while waiting for the lock; nothing was "
    "written\n"};
inline constexpr Message<> kOutOfMemory{"\nNot enough memory\n"};
// Standard error, when anything else stopped the work (the program's name,
// what the library said): the system could not give what the program asked
// for, such as its source of random keys.
inline constexpr Message<Text, Text> kUnexpectedError{
    "%s: %s; the work ended there\n"};

// Standard output, at the end of a complete run, and of a complete dry run.
inline constexpr Message<Number> kFoundCount{
    "\n\xFE %ld FILEBONE areas found and changed\n"};
// The count and the word for it ("area" or "areas"), then how many of
// those would get a description other than the one they hold.
inline constexpr Message<Number, Text, Number> kDryRunCount{
    "\n\xFE %ld FILEBONE %s would be rewritten, %ld with a new description; "
    "nothing was written\n"};

// Standard error (the program's name), after kx_desc's count and with
// kx_areas --check, when the list names no area of a suite that has some.
inline constexpr Message<Text> kNothingListed{
    "%s: the list names none of the suite's areas\n"};

// Standard error, last, when --backup was asked for and the run wrote no
// record: the backup (as named) keeps what it held.
inline constexpr Message<Text> kBackupKept{
    "kx_desc: no record was written, so the backup %s was left as it was\n"};
inline constexpr Message<Text> kBackupNotMade{
    "kx_desc: no record was written, so the backup %s was not made\n"};
inline constexpr Message<Text> kNoBackupMade{
    "kx_desc: no record was written, so no backup was made in %s\n"};
// Standard error, after a run with --keep that ended well: an old folder
// of the backups left (it holds more than a backup), or not removed (the
// system's reason), or the backups that could not be read.
inline constexpr Message<Text> kKeepLeftAlone{
    "kx_desc: %s holds more than a backup; --keep left it as it is\n"};
inline constexpr Message<Text, Text> kKeepFailed{
    "kx_desc: the old backup %s could not be removed: %s\n"};
inline constexpr Message<Text, Text> kKeepUnreadable{
    "kx_desc: the backups in %s could not be read: %s; none was removed\n"};
// Standard error, with --keep: an old folder removed (the N of --keep); a
// folder dated later than this run (the clock stood ahead when it was
// made), which is never counted or removed; removals that may not be on
// the disk (the folder of backups, the system's reason).
inline constexpr Message<Text, Number> kKeepRemoved{
    "kx_desc: the old backup %s was removed (--keep %ld)\n"};
inline constexpr Message<Text> kKeepDatedLater{
    "kx_desc: %s is dated later than this run, so the clock stood ahead "
    "when it was made; --keep left it as it is\n"};
inline constexpr Message<Text, Text> kKeepUnsynced{
    "kx_desc: the removals in %s may not be on the disk: %s\n"};
// Standard error, last, with --backups, when the run wrote: the folder
// that holds the index and the records as they were before it.
inline constexpr Message<Text> kBackupMade{
    "kx_desc: the index and the records as they were before this run are in "
    "%s\n"};
// The same with --backup: the file (as named) that holds the records.
inline constexpr Message<Text> kBackupFileMade{
    "kx_desc: the records as they were before this run are in %s\n"};

// The lines of the log of --log, each after the local time and the
// program (kLogLine): a record written (entry number, tag, the description
// as it was and as written, in UTF-8), and the run's end (a dry run's
// mark, what the run read and its name, records written, of those
// changed, the backup made or none, how it ended).
inline constexpr Message<Text, Text, Text> kLogLine{"%s %s %s\n"};
inline constexpr Message<Number, Text, Text, Text> kLogWrote{
    "wrote entry %lu %s \"%s\" -> \"%s\""};
inline constexpr Message<Text, Text, Text, Number, Number, Text, Text, Text>
    kLogEnded{
        "ended: %s%s \"%s\", %ld written, %ld changed, backup %s%s, %s"};
// What the run's line notes before how it ended: the old backups that
// --keep removed (each quoted), and that a line before it was lost.
inline constexpr Message<Text> kLogRemoved{", removed %s"};
inline constexpr Message<> kLogLineLost{", a line of this log was lost"};
inline constexpr char kLogDryRun[] = "dry run, ";
inline constexpr char kLogList[] = "list";
inline constexpr char kLogRestoreFrom[] = "restore from";
inline constexpr Message<Text> kLogQuoted{"\"%s\""};
inline constexpr Message<> kLogNoBackup{"none"};
inline constexpr Message<Text> kLogStopped{"stopped by %s"};
inline constexpr Message<Text> kLogStoppedWaiting{
    "stopped by %s while waiting for the lock"};
inline constexpr Message<Number> kLogExit{"exit %d"};
// The line of kx_areas --check --log for a night it refused: the first
// reason it gave (its first error, as standard error showed it), and its
// exit status.
inline constexpr Message<Text, Number> kLogRefused{"refused: %s, exit %d"};
inline constexpr char kLogNoReason[] = "no reason was given";

// Standard error, at the very end, when a line of the log (its name as
// the system has it) could not be written, and why.
inline constexpr Message<Text, Text, Text> kLogWriteFailed{
    "%s: the log %s could not be written: %s\n"};

// Standard error, at the very end, when standard output could not be
// written.
inline constexpr Message<> kOutputError{"\nError writing standard output\n"};

// Every message of kx_desc in the order above, the progress dot left out:
// the table that its manual page's DIAGNOSTICS must list.
inline constexpr const char* kMessageTable[] = {
    kUsageProblem.Format(), kUsage.Format(), kIgnoredList.Format(),
    kIgnoredLists.Format(), kBanner.Format(), kNotice.Format(), kUsing.Format(),
    kLogCannotOpen.Format(), kCannotOpenIndex.Format(),
    kCannotOpenRecords.Format(), kCannotFindList.Format(),
    kSystemReason.Format(), kOpenFailureHere.Format(),
    kOpenFailureNoSuite.Format(), kLogIsRunFile.Format(),
    kBackupIsRunFile.Format(), kBackupIsRestoreSource.Format(),
    kBackupCannotBeMade.Format(), kWaitingForLock.Format(),
    kLockGaveUp.Format(), kStoppedWaiting.Format(), kCannotLock.Format(),
    kIndexReadError.Format(),
    kTooManyAreas.Format(), kReadingNamed.Format(), kReadingDefault.Format(),
    kInvalidText.Format(), kInvalidLine.Format(), kListReadError.Format(),
    kBackupReadError.Format(), kListInUtf16.Format(), kNotATextList.Format(),
    kByteOrderMark.Format(), kListInUtf8.Format(), kRestoreNotCovered.Format(),
    kRestoreCoversNone.Format(), kTooManyChanges.Format(), kUpdating.Format(),
    kAreaLine.Format(), kRecordUnreadable.Format(), kSeekError.Format(),
    kBadOffsetOne.Format(), kBadOffsetMany.Format(), kBadOffsetDryOne.Format(),
    kBadOffsetDryMany.Format(), kBackupFailed.Format(),
    kBackupPermissions.Format(), kWriteError.Format(),
    kRecordNotWrittenOne.Format(), kRecordNotWrittenMany.Format(),
    kChangeLimitReached.Format(), kStoppedOne.Format(), kStoppedMany.Format(),
    kOutOfMemory.Format(), kUnexpectedError.Format(), kFoundCount.Format(),
    kDryRunCount.Format(), kNothingListed.Format(), kBackupKept.Format(),
    kBackupNotMade.Format(), kNoBackupMade.Format(), kKeepLeftAlone.Format(),
    kKeepFailed.Format(), kKeepUnreadable.Format(), kKeepRemoved.Format(),
    kKeepDatedLater.Format(), kKeepUnsynced.Format(), kBackupMade.Format(),
    kBackupFileMade.Format(), kOutputError.Format(), kLogWriteFailed.Format(),
};

// "area" or "areas", and "was" or "were", as `count` asks.
[[nodiscard]] constexpr const char* AreaWord(long count) {
  return count == 1 ? "area" : "areas";
}
[[nodiscard]] constexpr const char* WasWord(long count) {
  return count == 1 ? "was" : "were";
}

// kx_areas. Its table and report go to standard output with the system's
// own line ends (LF on Linux, CR LF on Windows); every message goes to
// standard error, so that the table stays a table.
// The usage line, for -h and after a command line not understood; the
// help follows it.
inline constexpr Message<> kAreasUsage{
    "Usage: kx_areas [-h] [-V] [-t] [--check [-q] [--max-changes N] "
    "[--log FILE]] "
    "[--export [--to CHARSET]] [--records FILE] [--from CHARSET] [--] "
    "[list | --diff BACKUP]\n"};
inline constexpr Message<> kAreasHelp{
    "Lists the areas of the suite in KESTRIX; with a backbone list (- for\n"
    "standard input), shows what kx_desc would do with it. Writes nothing\n"
    "but the log of --check --log.\n"
    "  -t, --tsv        tab-separated values with a header line, for scripts\n"
    "  --check          exit 1 when a run with the list would be refused,\n"
    "                   stop at a bad offset, skip an area or match no area;\n"
    "                   say why\n"
    "  -q, --quiet      with --check: print the reasons only\n"
    "  --max-changes N  with --check: exit 1 when a run would give more than\n"
    "                   N areas (N%%: N percent) a new description\n"
    "  --log FILE       with --check: append a line to FILE (kx_desc's log)\n"
    "                   for a night refused, with the reason\n"
    "  --export         write the suite's areas as a list that kx_desc reads\n"
    "                   (CR LF line ends), to edit descriptions as text\n"
    "  --records FILE   read the records from FILE (a backup) in place of\n"
    "                   the suite's AREAFILE.KX\n"
    "  --diff BACKUP    each area whose description field differs from\n"
    "                   BACKUP (a --backup file or a --backups folder);\n"
    "                   exit 0 none, 1 some, 255 a failure\n"
    "  --from CHARSET   the list's character set (UTF-8, ISO-8859-1, ...);\n"
    "                   of what is not ASCII, a run keeps only what stands\n"
    "                   in the first 16 characters of \"tag description\"\n"
    "  -h, --help       show this help\n"
    "  -V, --version    show the version\n"
    "Exit codes: 0 done; 1 with --check, a run is not safe to make, or the\n"
    "index, the list or standard output failed; 2 the command line was not\n"
    "understood; 255 a file could not be opened. The manual page,\n"
    "kx_areas(1) (kx_areas.html beside the Windows programs), says more.\n"};
inline constexpr Message<Text> kAreasVersion{"kx_areas %s\n"};
// With --records, in place of "Cannot open %sAREAFILE.KX": the file named.
inline constexpr Message<Text> kAreasCannotOpenNamed{"Cannot open %s\n"};


// Standard error, when the index holds more entries than are shown: how
// many it holds.
inline constexpr Message<Number> kAreasTooManyAreas{
    "\n! AREAFILE.KXX holds %lu areas; only the first 2000 are shown\n"};

// Standard error, with --check: each reason a run with the list is not
// safe to make (entry number, tag, offset).
inline constexpr Message<Number, Text, Number> kCheckBadOffset{
    "kx_areas: entry %lu (%s) has the record offset %ld; a run would stop "
    "there\n"};
inline constexpr Message<Number, Text, Number> kCheckNoRecord{
    "kx_areas: entry %lu (%s) has no whole record at offset %ld; a run would "
    "skip it\n"};
// The same with --records, whose file (as named) was judged in place of
// the suite's own records.
inline constexpr Message<Number, Text, Number, Text> kCheckNoRecordIn{
    "kx_areas: entry %lu (%s) has no whole record at offset %ld of %s, the "
    "records judged in place of the suite's AREAFILE.KX\n"};
// Standard error, with --check and --max-changes: how many areas a run
// would give a new description ("area" or "areas"), and the limit.
inline constexpr Message<Number, Text, Number> kCheckTooManyChanges{
    "kx_areas: a run would give %ld %s a new description, over the limit of "
    "%ld\n"};
// Standard error, with --check, for each area file that a run could not
// open for writing: its name as the system has it, and the system's reason.
inline constexpr Message<Text, Text> kCheckRefused{
    "kx_areas: a run would be refused: %s: %s\n"};

// --export, to standard output with CR LF line ends on every system, as
// the list it makes: the first line (the suite directory as the system
// names it, the file the records were read from, the version, the local
// time), then a line per area (tag, description), or a comment for an area
// that a list cannot give back as it is stored (the area's line with each
// control byte as "?"), which is then named on standard error with the
// reason (entry number, tag, reason).
inline constexpr Message<Text, Text, Text, Text> kExportHeading{
    "%% Areas of the suite in %s, records from %s, exported by kx_areas %s "
    "on %s\n"};
// With --to, the same heading naming the character set it is written in.
inline constexpr Message<Text, Text, Text, Text, Text> kExportHeadingIn{
    "%% Areas of the suite in %s, records from %s, exported by kx_areas %s "
    "in %s on %s\n"};
inline constexpr char kExportLine[] = "AREA %s 0 - %s\n";
inline constexpr Message<Text> kExportText{"%s\n"};  // a line made already
inline constexpr Message<Text> kExportComment{"%%%s\n"};
inline constexpr Message<Number, Text, Text> kExportCommented{
    "kx_areas: entry %lu (%s) is exported as a comment: %s\n"};
// After the export, for each area that a run of the export would rewrite
// all the same (entry number, tag, why): another entry of its tag has the
// line, or it shares its record with another entry.
inline constexpr Message<Number, Text, Text> kExportWouldRewrite{
    "kx_areas: entry %lu (%s) would be rewritten by a run of the export: "
    "%s\n"};
// Why an area is exported as a comment (the third argument of
// kExportCommented), by what stands in the way of its line.
[[nodiscard]] constexpr const char* ExportReason(NotALine why) {
  switch (why) {
    case NotALine::kNone: break;
    case NotALine::kTagTooLong:
      return "the index gives its tag a length over 20";
    case NotALine::kTagNotOneWord: return "its tag is not one word";
    case NotALine::kTagExported:
      return "its tag was exported already, on an earlier line";
    case NotALine::kLengthOver50:
      return "its description's length byte is over 50";
    case NotALine::kBreaksLine:
      return "it holds a line end, a Ctrl-Z or a zero byte";
    case NotALine::kEdgeSpace:
      return "its description begins or ends with a space";
    case NotALine::kFewerThanTwoWords:
      return "its description has fewer than two words";
    case NotALine::kTooLong:
      return "its tag and description are longer than the 59 characters the "
             "list reader keeps";
    case NotALine::kCleanedAway:
      return "it holds characters that the list reader turns into spaces";
    case NotALine::kNotReadBack:
      return "the list reader would not give it back as it is stored";
    case NotALine::kCharsetLacks:
      return "it holds a character that the character set of --to lacks";
  }
  return "";
}
inline constexpr char kExportByTag[] = "another entry of its tag has the line";
inline constexpr char kExportBySharedRecord[] =
    "another entry shares its record";
inline constexpr Message<Number, Text, Number> kExportNotRead{
    "kx_areas: entry %lu (%s) has no whole record at offset %ld; it is not "
    "exported\n"};
inline constexpr Message<Number, Text, Number, Number> kExportBadOffset{
    "kx_areas: entry %lu (%s) has the record offset %ld; it and the %lu "
    "entries after it are not exported, since a run stops there\n"};

// --diff: a row for each entry whose description field differs from the
// backup's (entry number, tag, what differs, the text now and the
// backup's), then a summary after an empty line; on standard error, each
// area the backup (as named) does not cover, and a backup that covers
// none of them.
// The headings of the columns of the table and of the diff.
inline constexpr char kColumnEntry[] = "Entry";
inline constexpr char kColumnTag[] = "Tag";
inline constexpr char kColumnOffset[] = "Offset";
inline constexpr char kColumnStatus[] = "Status";
inline constexpr char kColumnDescription[] = "Description";
inline constexpr char kColumnDiffers[] = "Differs";
inline constexpr char kColumnNowBackup[] = "Now -> Backup";
inline constexpr Message<Text, Text, Text, Text> kDiffHeading{
    "%5s  %-20s  %-10s  %s\n"};
inline constexpr Message<Number, Text, Text, Text, Text> kDiffRow{
    "%5u  %-20s  %-10s  %s -> %s\n"};
inline constexpr char kDiffText[] = "text";        // the texts differ
inline constexpr char kDiffAfterText[] = "after text";  // only what follows
inline constexpr char kDiffTsvHeader[] = "entry\ttag\tdiffers\tnow\tbackup";
inline constexpr Message<Number, Number, Text, Text, Number> kDiffSummary{
    "%ld of %ld %s differ from the backup %s; %ld not in it\n"};
inline constexpr Message<Number, Text, Number> kDiffNoRecord{
    "kx_areas: entry %lu (%s) has no whole record at offset %ld; it is not "
    "compared\n"};
inline constexpr Message<Number, Text, Text> kDiffNotCovered{
    "kx_areas: entry %lu (%s) is not in the backup %s; it is not compared\n"};
inline constexpr Message<Text> kDiffCoversNone{
    "kx_areas: the backup %s covers none of the suite's areas\n"};

// The table: entry number, tag, record offset, status, description; in a
// report, an area that would change shows "current -> new". On a terminal
// every line fits its width (kAreasDefaultWidth where it cannot be told):
// the new description goes on a line of its own, under the description
// column (kAreasIndent), and what is too long ends in kAreasCutMark.
inline constexpr Message<Text, Text, Text, Text, Text> kAreasHeading{
    "%5s  %-20s  %11s  %-11s  %s\n"};
inline constexpr Message<Number, Text, Number, Text, Text> kAreasRow{
    "%5u  %-20s  %11ld  %-11s  %s\n"};
inline constexpr Message<Number, Text, Number, Text, Text, Text>
    kAreasChangeRow{
    "%5u  %-20s  %11ld  %-11s  %s -> %s\n"};
inline constexpr char kAreasChangeArrow[] = " -> ";
inline constexpr std::size_t kAreasIndent = 54;
inline constexpr std::size_t kAreasDefaultWidth = 80;
inline constexpr char kAreasCutMark[] = "...";
// An area of the list that the suite lacks: "-" where it has no entry
// number and no offset.
inline constexpr char kNoValue[] = "-";
inline constexpr Message<Text, Text, Text, Text, Text> kAreasMissingRow{
    "%5s  %-20s  %11s  %-11s  %s\n"};
// The summary, after an empty line: each count ("area" or "areas" after
// the first and the last).
inline constexpr Message<Number, Text, Number, Number, Number, Number,
                           Number, Number, Number, Text>
    kAreasSummary{
    "%ld %s in the suite: %ld change, %ld same, %ld unlisted, "
    "%ld no record, %ld bad offset, %ld not reached; %ld %s of the list "
    "missing from the suite"};

// The tab-separated form: a header, then a row per area with these fields.
inline constexpr char kAreasTsvHeader[] =
    "entry\ttag\toffset\tstatus\tdescription\tnew";

// The status of an area: without a list, and with one.
inline constexpr char kStatusOk[] = "ok";
inline constexpr char kStatusTooLong[] = "too long";  // length byte over 50
inline constexpr char kStatusNoRecord[] = "no record";
inline constexpr char kStatusBadOffset[] = "bad offset";
inline constexpr char kStatusChange[] = "change";
inline constexpr char kStatusSame[] = "same";
inline constexpr char kStatusUnlisted[] = "unlisted";
inline constexpr char kStatusNotReached[] = "not reached";
inline constexpr char kStatusMissing[] = "missing";

// Every message of kx_areas, in the order in which it can print them: the
// table that its manual page's DIAGNOSTICS must list.
inline constexpr const char* kAreasMessageTable[] = {
    kUsageProblem.Format(), kAreasUsage.Format(), kIgnoredList.Format(),
    kIgnoredLists.Format(), kLogCannotOpen.Format(), kLogIsRunFile.Format(),
    kCannotOpenIndex.Format(),
    kCannotOpenRecords.Format(), kAreasCannotOpenNamed.Format(),
    kCannotFindList.Format(), kSystemReason.Format(), kOpenFailureHere.Format(),
    kOpenFailureNoSuite.Format(), kIndexReadError.Format(),
    kAreasTooManyAreas.Format(), kInvalidText.Format(), kInvalidLine.Format(),
    kListReadError.Format(), kBackupReadError.Format(), kListInUtf16.Format(),
    kNotATextList.Format(), kByteOrderMark.Format(), kListInUtf8.Format(),
    kCheckBadOffset.Format(), kCheckNoRecord.Format(),
    kCheckNoRecordIn.Format(), kCheckTooManyChanges.Format(),
    kNothingListed.Format(), kCheckRefused.Format(), kExportCommented.Format(),
    kExportNotRead.Format(), kExportBadOffset.Format(),
    kExportWouldRewrite.Format(), kDiffNoRecord.Format(),
    kDiffNotCovered.Format(), kDiffCoversNone.Format(), kOutOfMemory.Format(),
    kUnexpectedError.Format(), kOutputError.Format(), kLogWriteFailed.Format(),
};

// In the journal, each line of a message carries a priority: an error's
// (3) for the messages that say a run failed or was refused, a notice's
// (5) for those that only say what was done, a warning's (4) for every
// other message of standard error; standard output's other lines carry
// none (the service's own, information).
inline constexpr const char* kErrorMessages[] = {
    kUsageProblem.Format(), kCannotOpenIndex.Format(),
    kCannotOpenRecords.Format(), kAreasCannotOpenNamed.Format(),
    kCannotFindList.Format(), kSystemReason.Format(), kOpenFailureHere.Format(),
    kOpenFailureNoSuite.Format(), kLogCannotOpen.Format(),
    kLogIsRunFile.Format(), kBackupIsRunFile.Format(),
    kBackupIsRestoreSource.Format(), kBackupCannotBeMade.Format(),
    kLockGaveUp.Format(), kIndexReadError.Format(), kListReadError.Format(),
    kBackupReadError.Format(), kListInUtf16.Format(), kNotATextList.Format(),
    kRestoreCoversNone.Format(), kTooManyChanges.Format(), kRecordUnreadable.Format(),
    kSeekError.Format(), kBadOffsetOne.Format(), kBadOffsetMany.Format(),
    kBadOffsetDryOne.Format(), kBadOffsetDryMany.Format(),
    kBackupFailed.Format(), kWriteError.Format(), kRecordNotWrittenOne.Format(),
    kRecordNotWrittenMany.Format(), kChangeLimitReached.Format(),
    kStoppedOne.Format(), kStoppedMany.Format(), kStoppedWaiting.Format(),
    kOutOfMemory.Format(), kUnexpectedError.Format(), kOutputError.Format(),
    kLogWriteFailed.Format(), kCheckBadOffset.Format(), kCheckNoRecord.Format(),
    kCheckNoRecordIn.Format(), kCheckTooManyChanges.Format(),
    kCheckRefused.Format(), kDiffCoversNone.Format(),
};
inline constexpr const char* kNoticeMessages[] = {
    kWaitingForLock.Format(), kBackupKept.Format(), kBackupNotMade.Format(),
    kNoBackupMade.Format(), kKeepRemoved.Format(), kBackupMade.Format(),
    kBackupFileMade.Format(),
};

}  // namespace kx

#endif  // KX_APP_MESSAGES_H_
