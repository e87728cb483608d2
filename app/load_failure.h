// The text of the box shown when a file cannot be added to the store (add_file returned false):
// shared by the Open command, the viewer's command-line files and `kelto --info`. Its last line
// names the formats the reader takes: binary, and text in 8-bit characters or UTF-16LE.
#pragma once

namespace kelto {

inline constexpr const char* LOAD_FAILURE_MESSAGE =
    "[ ファイル読み込み中 ... ]\n\n   > \"ファイルの読み込みに失敗しました。\n"
    "   > (対応フォーマット: バイナリ、ASCII (8ビット文字またはUTF-16LE))";

}  // namespace kelto
