#ifndef KX_APP_MESSAGES_H_
#define KX_APP_MESSAGES_H_

// Every text that kx_desc writes to the console, in the order in which a run
// can write them. 0xFE is the square bullet of the console's code page. Each
// "\n" goes out as CR LF (see Console).
namespace kx {

// Standard output.
inline constexpr char kBanner[] =
    "\nKX_DESC/2 v0.1.2 - Update area descriptions from FILEBONE.NA file.\n";
inline constexpr char kNotice[] =
    "Rewrites the descriptions in AREAFILE.KX in place; Linux console port.\n";
inline constexpr char kUsing[] = "Using %s\n";  // suite directory
inline constexpr char kCannotOpenIndex[] = "Cannot open %sAREAFILE.KXX\n";
inline constexpr char kCannotOpenRecords[] = "Cannot open %sAREAFILE.KX\n";
inline constexpr char kCannotFindList[] = "Cannot find %s file\n";

// Standard error, after the message above: the name as opened on this
// system and the system's reason.
inline constexpr char kOpenFailure[] = "kx_desc: %s: %s\n";

// Standard error, once, when another run holds AREAFILE.KX; this run then
// waits for it to finish.
inline constexpr char kWaitingForLock[] =
    "Waiting for another run to finish with %sAREAFILE.KX\n";
// Standard error, when the system has no lock for AREAFILE.KX.
inline constexpr char kCannotLock[] =
    "\n! Cannot lock %sAREAFILE.KX; going on without the lock\n";

// Standard error, reading the index.
inline constexpr char kIndexReadError[] = "\nError reading %sAREAFILE.KXX\n";
inline constexpr char kTooManyAreas[] =
    "\n! AREAFILE.KXX holds more than 2000 areas; only the first 2000 are "
    "updated\n";

// Standard output.
inline constexpr char kReadingNamed[] = "\xFE Reading %s file\n";
inline constexpr char kReadingDefault[] = "\xFE Reading FILEBONE.NA file\n";
inline constexpr char kInvalidLine[] = "\n! Invalid line #%ld: %s\n";

// Standard error, reading the list.
inline constexpr char kListReadError[] = "\nError reading %s file\n";

// Standard output.
inline constexpr char kUpdating[] = "\xFE Updating area descriptions\n";

// Straight to the terminal, once per area found.
inline constexpr char kProgressDot = '.';

// Standard error.
inline constexpr char kRecordUnreadable[] =
    "\n! Cannot read the record of area %s at offset %ld\n";
inline constexpr char kSeekError[] = "\nError in fseek Af\n";
inline constexpr char kWriteError[] = "\nError writing %sAREAFILE.KX\n";
inline constexpr char kOutOfMemory[] = "\nNot enough memory\n";

// Standard output, at the end of a complete run.
inline constexpr char kFoundCount[] =
    "\n\xFE %ld FILEBONE areas found and changed\n";

// Standard error, at the very end, when standard output could not be
// written.
inline constexpr char kOutputError[] = "\nError writing standard output\n";

// Every message of kx_desc in the order above, the progress dot left out:
// the table that its manual page's DIAGNOSTICS must list.
inline constexpr const char* kMessageTable[] = {
    kBanner,          kNotice,           kUsing,
    kCannotOpenIndex, kCannotOpenRecords, kCannotFindList,
    kOpenFailure,     kWaitingForLock,   kCannotLock,
    kIndexReadError,  kTooManyAreas,     kReadingNamed,
    kReadingDefault,  kInvalidLine,      kListReadError,
    kUpdating,        kRecordUnreadable, kSeekError,
    kWriteError,      kOutOfMemory,      kFoundCount,
    kOutputError,
};

// kx_areas: the same open, index and output messages, and its own prefix
// for the reason of an open failure.
inline constexpr char kAreasOpenFailure[] = "kx_areas: %s: %s\n";

// Every message of kx_areas, in the order in which it can print them: the
// table that its manual page's DIAGNOSTICS must list.
inline constexpr const char* kAreasMessageTable[] = {
    kCannotOpenIndex, kCannotOpenRecords, kAreasOpenFailure, kIndexReadError,
    kTooManyAreas,    kOutOfMemory,       kOutputError,
};

}  // namespace kx

#endif  // KX_APP_MESSAGES_H_
