// The reason told when a file cannot be added to the store and nothing more particular was said
// (add_file returned false without a box of its own: contents that are no STL file's): shared by
// the Open command, the viewer's command-line files and `kelto --info`. Its box names the file
// first, as every load box does; its last line names the formats the reader takes: binary, and
// text in 8-bit characters or UTF-16LE.
#pragma once

namespace kelto {

inline constexpr const char* LOAD_FAILURE_MESSAGE =
    "ファイルの読み込みに失敗しました。\n(対応フォーマット: バイナリ、ASCII (8ビット文字またはUTF-16LE))";

}  // namespace kelto
