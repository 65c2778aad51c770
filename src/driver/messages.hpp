#pragma once

#include <array>
#include <string>
#include <string_view>

// The program's own texts, in UTF-8; the console gives them in the run's output encoding.
namespace zelv::messages {

inline constexpr std::array<std::string_view, 19> kUsage = {
    "ＭＳＸ SCREEN 5/7/8/12 グラフィックローダー [ZELV.EXE] Ver 2.00",
    "(C) 2026 The ZELV developers. MIT License.",
    " \n ",
    "USSAGE : ZELV [/options] dir [/options]",
    " ",
    "/d -----------SCREEN 8/12 の減色方法を誤差分散方もどきにする",
    "            （デフォルトはオーダードディザ）",
    "/r -----------rgb ファイルを作ります。",
    "/k -----------キー入力待ちします。",
    "/x -----------Ｘのドット比を修正しません",
    "/y -----------Ｙのドット比を修正しません",
    "/p -----------ＸＹのドット比を修正しません",
    "            （デフォルトはドット比 MSX(1,1) => PC98x1(1.25,0.93)）",
    "/m -----------Monoral color mode(only screen 8/12)",
    "/h,/? --------このメッセージを表示します。",
    "dir ----------表示したいファイルの名前を入れます。",
    "　　　　    　拡張子は必ず入れてください。",
    "　　　　      ワイルドカードも使えます。",
    "　　　　    　ディレクトリ名の場合は最後に \\ を入れる事。",
};

// --help: the tool's own account of itself, in English; /h keeps the program's text above.
inline constexpr auto kHelp = std::to_array<std::string_view>({
    "Usage: zelv [SWITCH]... [OPTION]... PATH...",
    "Show MSX SCREEN 2/4/5/6/7/8/10/11/12 pictures as the PC-98 viewer ZELV.EXE",
    "showed SCREEN 5/7/8/12. PATH is a file, a wildcard pattern or a directory; the",
    "kind is the third letter of the extension (2, 4, 5, 6, 7, 8, A, B, C or S).",
    "Switches begin with / or -, in either case; only their second letter counts.",
    "",
    "  /d              SCREEN 8/12 by carried error instead of ordered dither",
    "  /m              SCREEN 8/12 in plain grey",
    "  /n              SCREEN 8/12 in dithered grey",
    "  /f              no level curve for SCREEN 8/12 colours",
    "  /x              no horizontal dot-ratio correction",
    "  /y              no vertical dot-ratio correction",
    "  /p              no dot-ratio correction at all",
    "  /r              write the 16 colours set for each picture to NAME.rgb",
    "  /k              ring and wait for a key after each file",
    "  /h, /?          the program's own usage text (in Japanese)",
    "  --display=MODE  auto (the default): a window on a desktop, else the terminal,",
    "                  else none; or window, terminal, none",
    "  --terminal=FORM how the terminal shows pictures: kitty, sixel, iterm,",
    "                  symbols, or auto (the default: the environment, else ask)",
    "  --snapshot=DIR  write each screen as DIR/NNNN-NAME.png",
    "  --export=DIR    write each picture as DIR/NAME.png in the MSX's own colours",
    "  --export=-      write the one selected picture to standard output as PNG",
    "  --help          show this text",
    "  --version       show the version and the libraries zelv was built with",
    "",
    "Space cuts a picture short; CTRL+C ends the run. A path beginning with / is",
    "taken as a path when it names an existing file or holds another /.",
    "",
    "Keys at a wait: Right, Down, PageDown, Space, Enter or n the next file; Left,",
    "Up, PageUp, Backspace or p the previous one; Home the first, End the last; q or",
    "Escape ends the run; in the window f or F11 toggles fullscreen. Any other key",
    "goes on to the next file.",
    "",
    "Exit status: 0 after the last file, also when a path matches nothing; 1 on a bad",
    "switch, a missing path, output that could not be written, a snapshot or export",
    "directory that cannot be used, or a display that cannot be had; 128+N when ended",
    "by signal N.",
    "",
    "Full documentation: man zelv",
});

inline constexpr std::string_view kMemoryError = "ZELV Error : メモリーが確保できませんでした。\n";
inline constexpr std::string_view kNoFileName = "ZELV Error : ファイル名がありません。\n";
inline constexpr std::string_view kNoMatch = "ZELV Error : 該当するファイルがありません。";
inline constexpr std::string_view kUnsupported = "ZELV Error : サポート範囲外です。";
inline constexpr std::string_view kBadSwitch =
    "\nMSX Error : [%s]オプションが間違っています。( /h でヘルプ)\n";
inline constexpr std::string_view kCannotOpen = "%s:が、オープン出来ませんでした。\n";
inline constexpr std::string_view kCannotWrite = "%s:が、書き込み出来ませんでした。\n";
inline constexpr std::string_view kBell = "\a";

// Host messages, in English like the tool's long options; each a whole line on standard error.
inline constexpr std::string_view kProgram = "zelv";
inline constexpr std::string_view kCannotWriteOutput = "zelv: cannot write %s: %s\n";
inline constexpr std::string_view kCannotRead = "zelv: cannot read %s: %s\n";
inline constexpr std::string_view kCannotWriteStdout = "zelv: cannot write standard output: %s\n";
inline constexpr std::string_view kOutOfMemory = "zelv: out of memory\n";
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
inline constexpr std::string_view kTooManyForStdout =
    "zelv: --export=- writes one picture, but %s files match\n";
inline constexpr std::string_view kNoPictureForStdout =
    "zelv: no picture was written to standard output\n";

// `text` with its one "%s" replaced by `name` (raw bytes, in whatever encoding the name has).
std::string with_name(std::string_view text, std::string_view name);

}  // namespace zelv::messages
