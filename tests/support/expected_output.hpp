#pragma once

#include <string>

// What the program prints, written out by hand (UTF-8), for the end-to-end tests.
namespace zelv::testing {

inline const std::string kUsage =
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
    "\u3000\u3000\u3000\u3000    \u3000拡張子は必ず入れてください。\n"
    "\u3000\u3000\u3000\u3000      ワイルドカードも使えます。\n"
    "\u3000\u3000\u3000\u3000    \u3000ディレクトリ名の場合は最後に \\ を入れる事。\n";

inline const std::string kUnsupported = "ZELV Error : サポート範囲外です。\n";
inline const std::string kNoMatch = "ZELV Error : 該当するファイルがありません。\n";

inline std::string cannot_open(const std::string& name) {
  return name + ":が、オープン出来ませんでした。\n";
}

// The line for scripts of an entry that could not be shown (standard error).
inline std::string failed_entry(const std::string& path, const std::string& why) {
  return "zelv: " + path + ": " + why + "\n";
}
inline std::string not_a_picture(const std::string& path) {
  return failed_entry(path, "not a picture of its kind");
}

// The same texts in an English locale.
inline const std::string kUsageEnglish =
    "MSX SCREEN 5/7/8/12 graphics loader [ZELV.EXE] Ver 2.00\n"
    "(C) 2026 The ZELV developers. MIT License.\n"
    " \n \n"
    "USAGE : ZELV [/options] dir [/options]\n"
    " \n"
    "/d -----------SCREEN 8/12 colours reduced by carried error, not ordered dither\n"
    "            (the default is the ordered dither)\n"
    "/r -----------writes an rgb file.\n"
    "/k -----------waits for a key.\n"
    "/x -----------does not correct the X dot ratio\n"
    "/y -----------does not correct the Y dot ratio\n"
    "/p -----------does not correct the XY dot ratio\n"
    "            (the default dot ratio is MSX(1,1) => PC98x1(1.25,0.93))\n"
    "/m -----------Monochrome mode (only screen 8/12)\n"
    "/h,/? --------shows this message.\n"
    "dir ----------the name of the files to show.\n"
    "              Always give the extension.\n"
    "              Wildcards may be used.\n"
    "              For a directory, end its name with \\ .\n";
inline const std::string kUnsupportedEnglish = "ZELV Error : Not supported.\n";
inline const std::string kNoMatchEnglish = "ZELV Error : No file matches.\n";

// Exit statuses.
inline constexpr int kAllShown = 0;
inline constexpr int kRunFailed = 1;
inline constexpr int kEntryNotShown = 2;

}  // namespace zelv::testing
