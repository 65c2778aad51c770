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

// What --help adds after the usage text.
inline constexpr std::array<std::string_view, 6> kLongOptions = {
    "",
    "--display=MODE   auto (default), window, terminal or none",
    "--snapshot=DIR   write each screen to DIR/NNNN-NAME.png",
    "--help           show this text",
    "--version        show the version",
    "A path beginning with / is taken as a path when it names an existing file or holds another /.",
};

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
inline constexpr std::string_view kNoFont =
    "zelv: warning: GNU Unifont is not installed; snapshots show no text layer\n";

// `text` with its one "%s" replaced by `name` (raw bytes, in whatever encoding the name has).
std::string with_name(std::string_view text, std::string_view name);
// `text` with its two "%s" replaced by `first` and `second`, in order.
std::string with_names(std::string_view text, std::string_view first, std::string_view second);

}  // namespace zelv::messages
