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
inline constexpr char kReadingNamed[] = "\xFE Reading %s file\n";
inline constexpr char kReadingDefault[] = "\xFE Reading FILEBONE.NA file\n";
inline constexpr char kInvalidLine[] = "\n! Invalid line #%ld: %s\n";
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

// Every message of kx_desc in the order above, the progress dot left out:
// the table that its manual page's DIAGNOSTICS must list.
inline constexpr const char* kMessageTable[] = {
    kBanner,          kNotice,           kUsing,
    kCannotOpenIndex, kCannotOpenRecords, kCannotFindList,
    kReadingNamed,    kReadingDefault,   kInvalidLine,
    kUpdating,        kRecordUnreadable, kSeekError,
    kWriteError,      kOutOfMemory,      kFoundCount,
};

}  // namespace kx

#endif  // KX_APP_MESSAGES_H_
