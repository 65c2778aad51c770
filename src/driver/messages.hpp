#pragma once

#include <array>
#include <string>
#include <string_view>

#include "containers/container.hpp"
#include "format/kind_names.hpp"
#include "screen/console.hpp"

// The program's own texts, in UTF-8: the source texts of the translations (driver/language.hpp);
// the console gives them in the run's output encoding.
namespace zelv::messages {

// Marks one of the program's own texts: po/en.po holds an entry for each text so marked and for
// no other, which a test checks with xgettext (tests/check_catalogue.cmake).
constexpr std::string_view translatable(std::string_view source) { return source; }

// The usage text of /h, its nineteen lines in one: it is translated as one.
inline constexpr std::string_view kUsage = translatable(
    "ＭＳＸ SCREEN 5/7/8/12 グラフィックローダー [ZELV.EXE] Ver 2.00\n"
    "(C) 2026 The ZELV developers. MIT License.\n"
    " \n \n"
    "USSAGE : ZELV [/options] dir [/options]\n"
    " \n"
    "/d -----------SCREEN 8/12 の減色方法を誤差分散方もどきにする\n"
    "            （デフォルトはオーダードディザ）\n"
    "/r -----------rgb ファイルを作ります。\n"
    "/k -----------キー入力待ちします。\n"
    "/x -----------Ｘのドット比を修正しません\n"
    "/y -----------Ｙのドット比を修正しません\n"
    "/p -----------ＸＹのドット比を修正しません\n"
    "            （デフォルトはドット比 MSX(1,1) => PC98x1(1.25,0.93)）\n"
    "/m -----------Monoral color mode(only screen 8/12)\n"
    "/h,/? --------このメッセージを表示します。\n"
    "dir ----------表示したいファイルの名前を入れます。\n"
    "　　　　    　拡張子は必ず入れてください。\n"
    "　　　　      ワイルドカードも使えます。\n"
    "　　　　    　ディレクトリ名の場合は最後に \\ を入れる事。");

// How --help tells the kind from a name, from the kinds' rows: two of its lines.
inline constexpr auto kKindSentence = kind_names::help_sentence();
inline constexpr auto kKindLines = kind_names::wrap<2>(kKindSentence);
static_assert(kind_names::line_count(kKindSentence) == kKindLines.size(), "give --help a line");

// --help: the tool's own account of itself, in English; /h keeps the program's text above. Its
// lines are put together by driver/help.hpp.
inline constexpr auto kHelp = std::to_array<std::string_view>({
    "Usage: zelv [SWITCH]... [OPTION]... PATH...",
    "Show MSX SCREEN 2 to 12 pictures as the PC-98 viewer ZELV.EXE showed",
    "SCREEN 5/7/8/12. PATH is a file, a wildcard pattern or a directory; the kind",
    kKindLines[0],
    kKindLines[1],
    "Packed (0xFD) files of every bitmap kind are unpacked; COPY pictures (.GLk, or",
    "a kind's own name) show their part. Page 1 beside page 0 (NAME.S71 beside",
    "NAME.S70, NAME.S18 beside NAME.SC8, any case) makes an interlaced picture.",
    "A disk image (MSX-DOS FAT12/FAT16) or an archive (LZH/LHA, ZIP, 7z, tar,",
    "gzip/bzip2/xz) is a directory, known by its content; one inside another too:",
    "zelv disk.dsk, zelv \"pics.lzh/*.SC7\", zelv pics.zip/disk.dsk/SUB/",
    "Switches begin with / or -, in either case; only their second letter counts.",
    "",
});

// Then the switches and options (driver/switches.cpp), and these.
inline constexpr auto kHelpNotes = std::to_array<std::string_view>({
    "",
    "Space cuts a picture short; CTRL+C ends the run. A path beginning with / is",
    "taken as a path when it names an existing file or holds another /.",
    "",
});

// Then the keys of screen/keys.hpp, in one paragraph: the keys of each action as one phrase.
inline constexpr std::string_view kHelpKeys =
    "Keys at a wait (/k, --delay, the window after the last picture):";
struct KeyPhrase {
  std::string_view separator;  // before the phrase, but the first
  std::string_view before;     // the keys
  std::string_view after;
};
// Indexed by screen::BoundAction.
inline constexpr auto kKeyPhrases = std::to_array<KeyPhrase>({
    {"; ", "", " the next file"},
    {"; ", "", " the previous one"},
    {"; ", "", " the first"},
    {", ", "", " the last"},
    {"; ", "", " ends the run"},
    {"; ", "in the window ", " toggles fullscreen"},
    {"; ", "in the window ", " a whole scale bigger"},
    {", ", "", " smaller"},
    {", ", "", " its first size again"},
});
inline constexpr std::string_view kHelpOtherKeys = ". Any other key goes on to the next file.";

inline constexpr auto kHelpEnd = std::to_array<std::string_view>({
    "",
    "Exit status: 0 when every entry was shown and every output written; 2 when an",
    "entry could not be shown or a path matched nothing (the PC-98 program gave 0),",
    "each such entry named on standard error as \"zelv: PATH: WHY\"; 1 on a bad",
    "switch, a missing path argument, output that could not be written, a snapshot or",
    "export directory that cannot be used, or a display that cannot be had, whatever",
    "else failed; 128+N when ended by signal N.",
    "",
    "The program's own texts are Japanese in a Japanese locale and in the C and",
    "POSIX locales, else English; --help and the zelv: lines are English.",
    "",
    "Full documentation: man zelv",
});

inline constexpr std::string_view kMemoryError =
    translatable("ZELV Error : メモリーが確保できませんでした。\n");
inline constexpr std::string_view kNoFileName =
    translatable("ZELV Error : ファイル名がありません。\n");
inline constexpr std::string_view kNoMatch =
    translatable("ZELV Error : 該当するファイルがありません。");
inline constexpr std::string_view kUnsupported = translatable("ZELV Error : サポート範囲外です。");
inline constexpr std::string_view kBadSwitch =
    translatable("\nMSX Error : [%s]オプションが間違っています。( /h でヘルプ)\n");
inline constexpr std::string_view kCannotOpen = translatable("%s:が、オープン出来ませんでした。\n");
inline constexpr std::string_view kCannotWrite =
    translatable("%s:が、書き込み出来ませんでした。\n");
inline constexpr std::string_view kBell = "\a";

// Host messages, in English like the tool's long options; each a whole line on standard error.
inline constexpr std::string_view kProgram = "zelv";
inline constexpr std::string_view kCannotWriteOutput = "zelv: cannot write %s: %s\n";
inline constexpr std::string_view kCannotRead = "zelv: cannot read %s: %s\n";
inline constexpr std::string_view kCannotWriteStdout = "zelv: cannot write standard output: %s\n";
inline constexpr std::string_view kOutOfMemory = "zelv: out of memory\n";
// A switch or option refused, and why.
inline constexpr std::string_view kBadArgument = "zelv: %s: %s\n";
inline constexpr std::string_view kNoPath = "zelv: no file named\n";
// A path argument that brought no entry, named as typed.
inline constexpr std::string_view kNoSuchPath = "zelv: %s: no such file or directory\n";
inline constexpr std::string_view kNothingMatches = "zelv: %s: no file matches\n";
inline constexpr std::string_view kCannotWriteRgb = "zelv: cannot write %s\n";
inline constexpr std::string_view kCannotUseSnapshotDir =
    "zelv: cannot use snapshot directory %s: %s\n";
inline constexpr std::string_view kFrontEndFailed = "zelv: %s\n";
inline constexpr std::string_view kNothingShown =
    "zelv: no desktop or terminal to show the pictures on; --snapshot=DIR or --export=DIR saves "
    "them\n";
inline constexpr std::string_view kNoFont =
    "zelv: warning: GNU Unifont is not installed; snapshots show no text layer\n";
inline constexpr std::string_view kCannotUseExportDir =
    "zelv: cannot use export directory %s: %s\n";
inline constexpr std::string_view kCannotExportToStdout =
    "zelv: cannot export to standard output: %s\n";
inline constexpr std::string_view kStdoutIsTerminal = "standard output is a terminal";
inline constexpr std::string_view kTooManyForStdout =
    "zelv: --export=- writes one picture, but %s files match\n";
inline constexpr std::string_view kNoPictureForStdout =
    "zelv: no picture was written to standard output\n";
// Where a walk that waits stands, for the host's title and its wait: the position, the count,
// the name and what the picture is (none for an entry that drew nothing).
inline constexpr std::string_view kWalkPosition = "[%s/%s] %s";
inline constexpr std::string_view kWalkPicture = "[%s/%s] %s \u2014 SCREEN %s %s\u00d7%s";

// An entry that could not be shown, for scripts: one line each, naming the path as printed.
inline constexpr std::string_view kTooDeep =
    "zelv: %s: not entered: more than %s directories deep\n";
inline constexpr std::string_view kEntryNotAPicture = "zelv: %s: not a picture of its kind\n";
inline constexpr std::string_view kEntryCannotOpen = "zelv: %s: cannot open: %s\n";
inline constexpr std::string_view kEntryCannotRead = "zelv: %s: cannot read: %s\n";
// Page 1 beside a page 0 that is shown alone.
inline constexpr std::string_view kNotAPage =
    "zelv: %s: not a page of an interlaced picture; page 0 shown alone\n";

// A disk image or archive, or an entry in one, that is damaged or refused: the rest is still shown.
inline constexpr std::string_view kBadContainer = "zelv: %s: %s\n";
// The WHY of kBadContainer.
std::string_view container_reason(containers::ContainerError error);

// The progress of a long run that saves its pictures: done of those listed, and how fast.
std::string progress_line(std::size_t done, std::size_t listed, double per_second);

// One of the program's own texts above in the user's language and the run's output encoding.
std::string own_text(const screen::Console& console, std::string_view source);

}  // namespace zelv::messages
