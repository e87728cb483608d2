// The text of the box shown when a file cannot be added to the store (add_file returned false):
// shared by the Open command, the viewer's command-line files and `kelto --info`.
#pragma once

namespace kelto {

inline constexpr const char* LOAD_FAILURE_MESSAGE =
    "[ ファイル読み込み中 ... ]\n\n   > \"ファイルの読み込みに失敗しました。\n"
    "   > (ASCIIフォーマットはUTF-16LEのみ対応)";

}  // namespace kelto
