<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="ja_JP">
<!--
  Kelto's English: every Japanese text the program shows, with its translation. The program
  translates where a text is shown (the ribbon's table, the message seam, the status bar), not
  with tr() at each literal, so this file is kept by hand (or in Qt Linguist), not by lupdate.
  A text built from parts is one entry whose %1, %2 … stand for the parts ("%1 行目: %2"); the
  parts are translated in turn. The test Translation.EveryJapaneseTextOfTheSourceHasItsEnglish
  lists every Japanese text of the source without an entry here.
-->
<context>
    <name>Kelto</name>
    <message>
        <source>ホーム</source>
        <translation>Home</translation>
    </message>
    <message>
        <source>外形表示</source>
        <translation>Outline</translation>
    </message>
    <message>
        <source>断面</source>
        <translation>Section</translation>
    </message>
    <message>
        <source>勾配</source>
        <translation>Draft</translation>
    </message>
    <message>
        <source>設定</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>ファイル</source>
        <translation>File</translation>
    </message>
    <message>
        <source>表示</source>
        <translation>View</translation>
    </message>
    <message>
        <source>モデル表示</source>
        <translation>Display</translation>
    </message>
    <message>
        <source>バウンディングボックス</source>
        <translation>Bounding box</translation>
    </message>
    <message>
        <source>裏面表示</source>
        <translation>Back faces</translation>
    </message>
    <message>
        <source>視点</source>
        <translation>Viewpoint</translation>
    </message>
    <message>
        <source>型抜き</source>
        <translation>Release</translation>
    </message>
    <message>
        <source>ホイール</source>
        <translation>Wheel</translation>
    </message>
    <message>
        <source>型抜き判定</source>
        <translation>Release check</translation>
    </message>
    <message>
        <source>言語</source>
        <translation>Language</translation>
    </message>
    <message>
        <source>名前を付けて保存…</source>
        <translation>Save As…</translation>
    </message>
    <message>
        <source>現在のファイルをSTL、PLY、OBJ、3MFのファイルとして保存します。勾配の色はPLYと3MFに入ります。
名前を付けて保存</source>
        <translation>Saves the current file as an STL, PLY, OBJ or 3MF file. PLY and 3MF keep the draft colours.
Save As</translation>
    </message>
    <message>
        <source>アプリケーションの終了(&amp;X)</source>
        <translation>E&amp;xit</translation>
    </message>
    <message>
        <source>アプリケーションを終了し、ドキュメントの保存を指示
終了</source>
        <translation>Quits the application.
Exit</translation>
    </message>
    <message>
        <source>新規</source>
        <translation>New</translation>
    </message>
    <message>
        <source>上書き保存</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>クイック印刷</source>
        <translation>Quick Print</translation>
    </message>
    <message>
        <source>バージョン情報</source>
        <translation>About</translation>
    </message>
    <message>
        <source>プログラム情報、バージョン、著作権を表示します。
バージョン情報</source>
        <translation>Shows the program's information, version and copyright.
About</translation>
    </message>
    <message>
        <source>開く</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>STL、OBJ、PLY、OFF、3MFのファイルを開きます。</source>
        <translation>Opens STL, OBJ, PLY, OFF and 3MF files.</translation>
    </message>
    <message>
        <source>クリア</source>
        <translation>Clear</translation>
    </message>
    <message>
        <source>表示をクリアします。</source>
        <translation>Clears the view.</translation>
    </message>
    <message>
        <source>全体表示</source>
        <translation>Fit all</translation>
    </message>
    <message>
        <source>座標系</source>
        <translation>Triad</translation>
    </message>
    <message>
        <source>座標軸</source>
        <translation>Origin axes</translation>
    </message>
    <message>
        <source>ワイヤーフレーム</source>
        <translation>Wireframe</translation>
    </message>
    <message>
        <source>隠線消去</source>
        <translation>Hidden lines</translation>
    </message>
    <message>
        <source>シェーディング</source>
        <translation>Shading</translation>
    </message>
    <message>
        <source>シェーディング＋ワイヤ</source>
        <translation>Shading + wire</translation>
    </message>
    <message>
        <source>上面</source>
        <translation>Top</translation>
    </message>
    <message>
        <source>上 (+Z) から見ます。
上面</source>
        <translation>Looks from above (+Z).
Top</translation>
    </message>
    <message>
        <source>下面</source>
        <translation>Bottom</translation>
    </message>
    <message>
        <source>下 (-Z) から見ます。
下面</source>
        <translation>Looks from below (-Z).
Bottom</translation>
    </message>
    <message>
        <source>正面</source>
        <translation>Front</translation>
    </message>
    <message>
        <source>正面 (-Y) から見ます。
正面</source>
        <translation>Looks from the front (-Y).
Front</translation>
    </message>
    <message>
        <source>背面</source>
        <translation>Back</translation>
    </message>
    <message>
        <source>背面 (+Y) から見ます。
背面</source>
        <translation>Looks from the back (+Y).
Back</translation>
    </message>
    <message>
        <source>左側面</source>
        <translation>Left</translation>
    </message>
    <message>
        <source>左 (-X) から見ます。
左側面</source>
        <translation>Looks from the left (-X).
Left</translation>
    </message>
    <message>
        <source>右側面</source>
        <translation>Right</translation>
    </message>
    <message>
        <source>右 (+X) から見ます。
右側面</source>
        <translation>Looks from the right (+X).
Right</translation>
    </message>
    <message>
        <source>等角</source>
        <translation>Isometric</translation>
    </message>
    <message>
        <source>斜め上から等角に見ます。
等角</source>
        <translation>Looks isometrically from above at an angle.
Isometric</translation>
    </message>
    <message>
        <source>全モデル</source>
        <translation>All models</translation>
    </message>
    <message>
        <source>選択モデル</source>
        <translation>Current model</translation>
    </message>
    <message>
        <source>各モデル</source>
        <translation>Each model</translation>
    </message>
    <message>
        <source>XY断面</source>
        <translation>XY section</translation>
    </message>
    <message>
        <source>YZ断面</source>
        <translation>YZ section</translation>
    </message>
    <message>
        <source>ZX断面</source>
        <translation>ZX section</translation>
    </message>
    <message>
        <source>逆方向</source>
        <translation>Reverse</translation>
    </message>
    <message>
        <source>断面位置</source>
        <translation>Position</translation>
    </message>
    <message>
        <source>断面出力</source>
        <translation>Export section</translation>
    </message>
    <message>
        <source>現在の断面をSVGまたはDXFファイルに保存します。
断面出力</source>
        <translation>Saves the current section as an SVG or DXF drawing.
Export section</translation>
    </message>
    <message>
        <source>二分割の型で抜けない面 (スライドが必要な面) をマゼンタで表示します。
型抜き判定</source>
        <translation>Shows in magenta the trapped faces a two-part mould cannot release (they need a slide).
Release check</translation>
    </message>
    <message>
        <source>抜き方向から</source>
        <translation>From pull side</translation>
    </message>
    <message>
        <source>抜き方向の側から見ます。
抜き方向から</source>
        <translation>Looks from the side the pull direction points to.
From pull side</translation>
    </message>
    <message>
        <source>反対側から</source>
        <translation>From opposite</translation>
    </message>
    <message>
        <source>抜き方向の反対側から見ます。
反対側から</source>
        <translation>Looks from the side opposite the pull direction.
From opposite</translation>
    </message>
    <message>
        <source>非表示</source>
        <translation>Hidden</translation>
    </message>
    <message>
        <source>モデル色</source>
        <translation>Model colour</translation>
    </message>
    <message>
        <source>赤色</source>
        <translation>Red</translation>
    </message>
    <message>
        <source>ホイールを奥へ回すと縮小します (以前の方向)。
逆方向</source>
        <translation>Turning the wheel forward zooms out (the older direction).
Reverse</translation>
    </message>
    <message>
        <source>組立品として判定</source>
        <translation>Judge as assembly</translation>
    </message>
    <message>
        <source>型抜き判定で全ファイルを一つの組立品として判定します。オフのときは各ファイルを単独の部品として判定します。
組立品として判定</source>
        <translation>The release check judges all files together as one assembly. When off, each file is judged as a part of its own.
Judge as assembly</translation>
    </message>
    <message>
        <source>日本語</source>
        <translation>日本語</translation>
    </message>
    <message>
        <source>日本語で表示します。オフのときは環境の言語 (LANG など) に従います。次回の起動から有効です。
日本語</source>
        <translation>Shows Kelto in Japanese. When off, the environment's language (LANG and the like) decides. Takes effect at the next start.
日本語</translation>
    </message>
    <message>
        <source>英語で表示します。オフのときは環境の言語 (LANG など) に従います。次回の起動から有効です。
English</source>
        <translation>Shows Kelto in English. When off, the environment's language (LANG and the like) decides. Takes effect at the next start.
English</translation>
    </message>
    <message>
        <source>表示言語は次回の起動から変わります。</source>
        <translation>The display language changes at the next start.</translation>
    </message>
    <message>
        <source>ファイル(&amp;F)</source>
        <translation>&amp;File</translation>
    </message>
    <message>
        <source>最近使用したドキュメント</source>
        <translation>Recent Documents</translation>
    </message>
    <message>
        <source>見つからないファイルを一覧から削除(&amp;R)</source>
        <translation>&amp;Remove Missing Files from the List</translation>
    </message>
    <message>
        <source>削除または移動されたファイルを最近使用したドキュメントから外します。</source>
        <translation>Removes files that were deleted or moved from the recent documents.</translation>
    </message>
    <message>
        <source>一覧をクリア(&amp;C)</source>
        <translation>&amp;Clear the List</translation>
    </message>
    <message>
        <source>最近使用したドキュメントの一覧を空にします。</source>
        <translation>Empties the list of recent documents.</translation>
    </message>
    <message>
        <source>操作方法：【回転】左 【移動】右 【拡縮】中央、ホイール 【中心】右 【断面移動】Ctrl+左</source>
        <translation>Mouse: [Rotate] left  [Move] right  [Zoom] middle, wheel  [Centre] right  [Move section] Ctrl+left</translation>
    </message>
    <message>
        <source>数値を入力してください。断面位置は変わっていません。</source>
        <translation>Enter a number. The section position has not changed.</translation>
    </message>
    <message>
        <source>[ 選択ファイル ]  :  %1      [  %2   x   %3   x   %4  ]      %5  facets</source>
        <translation>[ Current file ]  :  %1      [  %2   x   %3   x   %4  ]      %5  facets</translation>
    </message>
    <message>
        <source>型抜き判定 %1: 抜けない面 %2 facets, 面積の %3</source>
        <translation>Release check %1: %2 trapped facets, %3 of the area</translation>
    </message>
    <message>
        <source>%1 抜けません</source>
        <translation>%1 trapped</translation>
    </message>
    <message>
        <source>体積 %1 mm³   表面積 %2 mm²   重心 (%3, %4, %5)</source>
        <translation>Volume %1 mm³   Area %2 mm²   Centre of volume (%3, %4, %5)</translation>
    </message>
    <message>
        <source>最大寸法1mm未満：単位はm/inch？</source>
        <translation>Largest side under 1 mm: units in m or inches?</translation>
    </message>
    <message>
        <source>最大寸法10,000mm超：単位はµm？</source>
        <translation>Largest side over 10,000 mm: units in µm?</translation>
    </message>
    <message>
        <source>STLファイル入力中...</source>
        <translation>Reading the file...</translation>
    </message>
    <message>
        <source>キャンセル</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>名前を付けて保存</source>
        <translation>Save As</translation>
    </message>
    <message>
        <source>[ 名前を付けて保存 ]</source>
        <translation>[ Save As ]</translation>
    </message>
    <message>
        <source>ファイルを保存できませんでした。</source>
        <translation>The file could not be saved.</translation>
    </message>
    <message>
        <source>保存するファイルがありません。</source>
        <translation>There is no file to save.</translation>
    </message>
    <message>
        <source>拡張子は .stl, .ply, .obj, .3mf のどれかです。</source>
        <translation>The extension must be .stl, .ply, .obj or .3mf.</translation>
    </message>
    <message>
        <source>読み込んだファイル自身には上書きしません。</source>
        <translation>A file that was read is never written over.</translation>
    </message>
    <message>
        <source>面が読み込まれていません。</source>
        <translation>No facets have been read.</translation>
    </message>
    <message>
        <source>[ 断面出力 ]</source>
        <translation>[ Export section ]</translation>
    </message>
    <message>
        <source>断面を保存できませんでした。</source>
        <translation>The section could not be saved.</translation>
    </message>
    <message>
        <source>[ %1 ... ]</source>
        <translation>[ %1 ... ]</translation>
    </message>
    <message>
        <source>   &gt; %1</source>
        <translation>   &gt; %1</translation>
    </message>
    <message>
        <source>終了します。</source>
        <translation>The program ends.</translation>
    </message>
    <message>
        <source>このファイルは読み込みません。</source>
        <translation>This file is not loaded.</translation>
    </message>
    <message>
        <source>ファイルの読み込みに失敗しました。</source>
        <translation>The file could not be read.</translation>
    </message>
    <message>
        <source>(対応フォーマット: バイナリ、ASCII (8ビット文字またはUTF-16LE))</source>
        <translation>(Formats read: binary, ASCII (8-bit characters or UTF-16LE))</translation>
    </message>
    <message>
        <source>%1
ファイルを開けませんでした。(%2)</source>
        <translation>%1
The file could not be opened. (%2)</translation>
    </message>
    <message>
        <source>%1
ファイルを読み込めませんでした。(%2)</source>
        <translation>%1
The file could not be read. (%2)</translation>
    </message>
    <message>
        <source>ファイルが途中で終わっています。</source>
        <translation>The file ends early.</translation>
    </message>
    <message>
        <source>ファイルが途中で終わっています。(%1 バイト)</source>
        <translation>The file ends early. (%1 bytes)</translation>
    </message>
    <message>
        <source>ファイルが途中で終わっています。(%1 facets には %2 バイトが必要ですが、%3 バイトしかありません)</source>
        <translation>The file ends early. (%1 facets need %2 bytes, but there are only %3)</translation>
    </message>
    <message>
        <source>ファイルが途中で終わっています。(%1 行目、%2 番目の facet の途中)</source>
        <translation>The file ends early. (line %1, inside facet %2)</translation>
    </message>
    <message>
        <source>通常のファイルではありません。</source>
        <translation>This is not a regular file.</translation>
    </message>
    <message>
        <source>%1
このファイルは読み込めません。(%2)</source>
        <translation>%1
This file cannot be read. (%2)</translation>
    </message>
    <message>
        <source>形式が分かりません</source>
        <translation>the format is unknown</translation>
    </message>
    <message>
        <source>頂点番号 %1 は範囲外です。頂点は %2 個です</source>
        <translation>vertex index %1 is out of range; there are %2 vertices</translation>
    </message>
    <message>
        <source>面の頂点数が合いません</source>
        <translation>the faces' vertex counts do not add up</translation>
    </message>
    <message>
        <source>%1 facets は多すぎます</source>
        <translation>%1 facets are too many</translation>
    </message>
    <message>
        <source>STLファイルの読み込みに失敗しました。</source>
        <translation>The STL file could not be read.</translation>
    </message>
    <message>
        <source>メモリが不足しています。</source>
        <translation>Not enough memory.</translation>
    </message>
    <message>
        <source>ファイル数が制限値を超えています。</source>
        <translation>Too many files.</translation>
    </message>
    <message>
        <source>ファイル数が制限値を超えています。(%1 個まで)</source>
        <translation>Too many files. (%1 at most)</translation>
    </message>
    <message>
        <source>%1 個のファイルを読み込みませんでした。(%2 から)</source>
        <translation>%1 files were not read. (from %2 on)</translation>
    </message>
    <message>
        <source>すでにロード済みです。</source>
        <translation>This file is already loaded.</translation>
    </message>
    <message>
        <source>%1 行目: %2</source>
        <translation>Line %1: %2</translation>
    </message>
    <message>
        <source>「%1」がありません。</source>
        <translation>"%1" is missing.</translation>
    </message>
    <message>
        <source>数値として読めません。</source>
        <translation>This is not a number.</translation>
    </message>
    <message>
        <source>facet の数が上限 (%1) を超えています。</source>
        <translation>More facets than the limit (%1).</translation>
    </message>
    <message>
        <source>facet 数が上限 (%1) を超えています。(%2 facets)</source>
        <translation>More facets than the limit (%1). (%2 facets)</translation>
    </message>
    <message>
        <source>OBJ: %1</source>
        <translation>OBJ: %1</translation>
    </message>
    <message>
        <source>OFF: %1</source>
        <translation>OFF: %1</translation>
    </message>
    <message>
        <source>PLY: %1</source>
        <translation>PLY: %1</translation>
    </message>
    <message>
        <source>3MF: %1</source>
        <translation>3MF: %1</translation>
    </message>
    <message>
        <source>%1 番目の面の頂点番号 %2 は範囲外です。それまでの頂点は %3 個です</source>
        <translation>face %1: vertex index %2 is out of range; only %3 vertices come before it</translation>
    </message>
    <message>
        <source>読み込めない行があります</source>
        <translation>a line cannot be read</translation>
    </message>
    <message>
        <source>面 (f) がありません</source>
        <translation>there are no faces (f)</translation>
    </message>
    <message>
        <source>%1がありません</source>
        <translation>%1 is missing</translation>
    </message>
    <message>
        <source>%1が数値ではありません: "%2"</source>
        <translation>%1 is not a number: "%2"</translation>
    </message>
    <message>
        <source>「OFF」がありません</source>
        <translation>"OFF" is missing</translation>
    </message>
    <message>
        <source>"%1" の形式は読めません</source>
        <translation>the form "%1" cannot be read</translation>
    </message>
    <message>
        <source>バイナリ形式は読めません</source>
        <translation>the binary form cannot be read</translation>
    </message>
    <message>
        <source>個数の行がありません</source>
        <translation>the line of counts is missing</translation>
    </message>
    <message>
        <source>頂点数</source>
        <translation>the vertex count</translation>
    </message>
    <message>
        <source>面数</source>
        <translation>the face count</translation>
    </message>
    <message>
        <source>頂点が多すぎます</source>
        <translation>too many vertices</translation>
    </message>
    <message>
        <source>ファイルが途中で終わっています (頂点の %1 個目)</source>
        <translation>the file ends early (at vertex %1)</translation>
    </message>
    <message>
        <source>ファイルが途中で終わっています (面の %1 個目)</source>
        <translation>the file ends early (at face %1)</translation>
    </message>
    <message>
        <source>ファイルが途中で終わっています (%1 の %2 個目)</source>
        <translation>the file ends early (at %1 number %2)</translation>
    </message>
    <message>
        <source>x 座標</source>
        <translation>the x coordinate</translation>
    </message>
    <message>
        <source>y 座標</source>
        <translation>the y coordinate</translation>
    </message>
    <message>
        <source>z 座標</source>
        <translation>the z coordinate</translation>
    </message>
    <message>
        <source>面の頂点数</source>
        <translation>the face's vertex count</translation>
    </message>
    <message>
        <source>頂点番号</source>
        <translation>a vertex index</translation>
    </message>
    <message>
        <source>リストの個数</source>
        <translation>a list count</translation>
    </message>
    <message>
        <source>型 "%1" は読めません</source>
        <translation>the type "%1" cannot be read</translation>
    </message>
    <message>
        <source>見出しが end_header で終わっていません</source>
        <translation>the header does not end with end_header</translation>
    </message>
    <message>
        <source>先頭が "ply" ではありません</source>
        <translation>the file does not start with "ply"</translation>
    </message>
    <message>
        <source>format の行が短すぎます</source>
        <translation>the format line is too short</translation>
    </message>
    <message>
        <source>形式 "%1" は読めません</source>
        <translation>the format "%1" cannot be read</translation>
    </message>
    <message>
        <source>element の行は名前と個数です</source>
        <translation>an element line holds a name and a count</translation>
    </message>
    <message>
        <source>element %1 の個数が読めません</source>
        <translation>the count of element %1 cannot be read</translation>
    </message>
    <message>
        <source>element の前に property があります</source>
        <translation>a property comes before any element</translation>
    </message>
    <message>
        <source>リストの個数の型は整数です</source>
        <translation>a list's count type must be an integer</translation>
    </message>
    <message>
        <source>property の行が読めません</source>
        <translation>a property line cannot be read</translation>
    </message>
    <message>
        <source>見出しの行 "%1" が読めません</source>
        <translation>the header line "%1" cannot be read</translation>
    </message>
    <message>
        <source>format の行がありません</source>
        <translation>the format line is missing</translation>
    </message>
    <message>
        <source>頂点 (vertex) に x, y, z がありません</source>
        <translation>the vertex element lacks x, y, z</translation>
    </message>
    <message>
        <source>面 (face) に vertex_indices がありません</source>
        <translation>the face element lacks vertex_indices</translation>
    </message>
    <message>
        <source>頂点 (vertex) の要素がありません</source>
        <translation>there is no vertex element</translation>
    </message>
    <message>
        <source>面 (face) の要素がありません</source>
        <translation>there is no face element</translation>
    </message>
    <message>
        <source>%1が負か整数ではありません</source>
        <translation>%1 is negative or not a whole number</translation>
    </message>
    <message>
        <source>頂点番号が負か整数ではありません</source>
        <translation>a vertex index is negative or not a whole number</translation>
    </message>
    <message>
        <source>数値ではありません: "%1"</source>
        <translation>not a number: "%1"</translation>
    </message>
    <message>
        <source>zip の目次が壊れています</source>
        <translation>the zip directory is broken</translation>
    </message>
    <message>
        <source>zip ファイルではありません</source>
        <translation>this is not a zip file</translation>
    </message>
    <message>
        <source>zip の目次がありません</source>
        <translation>the zip directory is missing</translation>
    </message>
    <message>
        <source>zip の項目が圧縮後の大きさを偽っています (%1 バイト)</source>
        <translation>a zip entry misstates its compressed size (%1 bytes)</translation>
    </message>
    <message>
        <source>zip の項目が圧縮前の大きさを偽っています (%1 バイト)</source>
        <translation>a zip entry misstates its uncompressed size (%1 bytes)</translation>
    </message>
    <message>
        <source>展開すると %1 バイトを超え、使えるメモリ (%2 バイト) に収まりません</source>
        <translation>unpacked it would exceed %1 bytes and not fit the memory available (%2 bytes)</translation>
    </message>
    <message>
        <source>部品の入れ子が深すぎます</source>
        <translation>the components are nested too deeply</translation>
    </message>
    <message>
        <source>三角形の頂点番号 %1 は範囲外です</source>
        <translation>triangle vertex index %1 is out of range</translation>
    </message>
    <message>
        <source>造形する物 (build item) がありません</source>
        <translation>there is no build item</translation>
    </message>
    <message>
        <source>三角形がありません</source>
        <translation>there are no triangles</translation>
    </message>
    <message>
        <source>lib3mf のエラー (%1)</source>
        <translation>lib3mf error (%1)</translation>
    </message>
    <message>
        <source>GPUメモリ取得中</source>
        <translation>Getting GPU memory</translation>
    </message>
    <message>
        <source>データがGPUメモリに一度に確保できる大きさを超えています。</source>
        <translation>The data is larger than the GPU memory can allocate at once.</translation>
    </message>
    <message>
        <source>"メモリの取得ができませんでした。</source>
        <translation>Memory could not be allocated.</translation>
    </message>
    <message>
        <source>スワップチェーン画像取得中</source>
        <translation>Acquiring a swapchain image</translation>
    </message>
    <message>
        <source>スワップチェーンの画像を取得できませんでした。 (%1)</source>
        <translation>A swapchain image could not be acquired. (%1)</translation>
    </message>
    <message>
        <source>validationが有効です</source>
        <translation>Validation is on</translation>
    </message>
    <message>
        <source>画面保存中</source>
        <translation>Saving the picture</translation>
    </message>
    <message>
        <source>画像用バッファの作成に失敗しました。</source>
        <translation>The picture's buffer could not be created.</translation>
    </message>
    <message>
        <source>画像用メモリが見つかりません。</source>
        <translation>No memory for the picture was found.</translation>
    </message>
    <message>
        <source>画像用メモリの確保に失敗しました。</source>
        <translation>The picture's memory could not be allocated.</translation>
    </message>
    <message>
        <source>保存する画像がありません。</source>
        <translation>There is no picture to save.</translation>
    </message>
    <message>
        <source>この画面の画像は読み出せないため、保存できません。</source>
        <translation>This screen's image cannot be read back, so it cannot be saved.</translation>
    </message>
    <message>
        <source>この画面の画素形式は保存できません。</source>
        <translation>This screen's pixel format cannot be saved.</translation>
    </message>
    <message>
        <source>"%1" が見つかりません。</source>
        <translation>"%1" was not found.</translation>
    </message>
    <message>
        <source>検証レイヤー取得中</source>
        <translation>Getting the validation layer</translation>
    </message>
    <message>
        <source>インスタンス・エクステンション取得中</source>
        <translation>Getting the instance extensions</translation>
    </message>
    <message>
        <source>Vulkanインスタンス作成中</source>
        <translation>Creating the Vulkan instance</translation>
    </message>
    <message>
        <source>Vulkanインスタンス作成</source>
        <translation>Creating the Vulkan instance</translation>
    </message>
    <message>
        <source>ICD が見つかりません。</source>
        <translation>No ICD was found.</translation>
    </message>
    <message>
        <source>拡張機能が見つかりません。</source>
        <translation>An extension was not found.</translation>
    </message>
    <message>
        <source>インスタンスの作成に失敗しました。</source>
        <translation>The instance could not be created.</translation>
    </message>
    <message>
        <source>物理デバイス取得中</source>
        <translation>Getting the physical device</translation>
    </message>
    <message>
        <source>物理デバイスの取得に失敗しました。</source>
        <translation>No physical device could be obtained.</translation>
    </message>
    <message>
        <source>論理デバイス作成中</source>
        <translation>Creating the logical device</translation>
    </message>
    <message>
        <source>デバイス・エクステンション取得中</source>
        <translation>Getting the device extensions</translation>
    </message>
    <message>
        <source>デバッグ用関数のポインタ取得中</source>
        <translation>Getting the debug functions</translation>
    </message>
    <message>
        <source>"%1" の関数の取得に失敗しました。</source>
        <translation>The functions of "%1" could not be obtained.</translation>
    </message>
    <message>
        <source>デバッグメッセンジャー作成中</source>
        <translation>Creating the debug messenger</translation>
    </message>
    <message>
        <source>メモリの取得に失敗しました。</source>
        <translation>Memory could not be obtained.</translation>
    </message>
    <message>
        <source>"%1" の呼び出しでエラーが発生しました。</source>
        <translation>The call to "%1" failed.</translation>
    </message>
    <message>
        <source>キューの取得中</source>
        <translation>Getting the queues</translation>
    </message>
    <message>
        <source>対応しているキューが見つかりません。</source>
        <translation>No suitable queue was found.</translation>
    </message>
    <message>
        <source>サーフェス作成中</source>
        <translation>Creating the surface</translation>
    </message>
    <message>
        <source>サーフェスの作成に失敗しました。</source>
        <translation>The surface could not be created.</translation>
    </message>
    <message>
        <source>論理デバイスの作成に失敗しました。</source>
        <translation>The logical device could not be created.</translation>
    </message>
    <message>
        <source>同期オブジェクト作成中</source>
        <translation>Creating the sync objects</translation>
    </message>
    <message>
        <source>フェンスまたはセマフォの作成に失敗しました。</source>
        <translation>A fence or semaphore could not be created.</translation>
    </message>
    <message>
        <source>グラフィックス用のキューが見つかりません。</source>
        <translation>No graphics queue was found.</translation>
    </message>
    <message>
        <source>画像形式の確認中</source>
        <translation>Checking the image formats</translation>
    </message>
    <message>
        <source>描画用の画素形式が見つかりません。</source>
        <translation>No pixel format to draw in was found.</translation>
    </message>
    <message>
        <source>コマンドプール作成中</source>
        <translation>Creating the command pool</translation>
    </message>
    <message>
        <source>コマンドプールの作成に失敗しました。</source>
        <translation>The command pool could not be created.</translation>
    </message>
    <message>
        <source>%1 でエラー が発生しました。</source>
        <translation>%1 failed.</translation>
    </message>
    <message>
        <source>スワップチェーン作成中</source>
        <translation>Creating the swapchain</translation>
    </message>
    <message>
        <source>このプレゼントモードはサポートされていません。</source>
        <translation>This present mode is not supported.</translation>
    </message>
    <message>
        <source>イメージの作成に失敗しました。</source>
        <translation>The image could not be created.</translation>
    </message>
    <message>
        <source>メモリの割り当てに失敗しました。</source>
        <translation>Memory could not be bound.</translation>
    </message>
    <message>
        <source>イメージ・ビューの作成に失敗しました。</source>
        <translation>The image view could not be created.</translation>
    </message>
    <message>
        <source>レンダーパス作成中</source>
        <translation>Creating the render pass</translation>
    </message>
    <message>
        <source>レンダーパスの作成に失敗しました。</source>
        <translation>The render pass could not be created.</translation>
    </message>
    <message>
        <source>フレームバッファ作成中</source>
        <translation>Creating the framebuffers</translation>
    </message>
    <message>
        <source>フレームバッファの作成に失敗しました。</source>
        <translation>The framebuffer could not be created.</translation>
    </message>
    <message>
        <source>スワップチェーンの作成に失敗しました。</source>
        <translation>The swapchain could not be created.</translation>
    </message>
    <message>
        <source>デプス・イメージ作成中</source>
        <translation>Creating the depth image</translation>
    </message>
    <message>
        <source>セレクト・イメージ作成中</source>
        <translation>Creating the select image</translation>
    </message>
    <message>
        <source>描画イメージ作成中</source>
        <translation>Creating the drawing image</translation>
    </message>
    <message>
        <source>コマンドバッファ作成中</source>
        <translation>Creating the command buffers</translation>
    </message>
    <message>
        <source>コマンドバッファの取得に失敗しました。</source>
        <translation>The command buffers could not be obtained.</translation>
    </message>
    <message>
        <source>解析</source>
        <translation>Analysis</translation>
    </message>
    <message>
        <source>計測</source>
        <translation>Measure</translation>
    </message>
    <message>
        <source>肉厚</source>
        <translation>Thickness</translation>
    </message>
    <message>
        <source>投影面積</source>
        <translation>Projected area</translation>
    </message>
    <message>
        <source>健全性</source>
        <translation>Mesh health</translation>
    </message>
    <message>
        <source>各面を肉厚で色分けします (薄い赤から厚い青まで、しきい値より薄い面はマゼンタ、測れない面は灰色)。</source>
        <translation>Colours every facet by its wall thickness (thin red to thick blue; facets thinner than the limit in magenta, unmeasured ones in grey).</translation>
    </message>
    <message>
        <source>しきい値…</source>
        <translation>Limit…</translation>
    </message>
    <message>
        <source>これより薄い肉厚をマゼンタで示します。</source>
        <translation>Walls thinner than this are shown in magenta.</translation>
    </message>
    <message>
        <source>しきい値</source>
        <translation>Limit</translation>
    </message>
    <message>
        <source>色の範囲…</source>
        <translation>Colour range…</translation>
    </message>
    <message>
        <source>色分けの範囲 (赤の下限と青の上限) を設定します。</source>
        <translation>Sets the colour scale (the red lower end and the blue upper end).</translation>
    </message>
    <message>
        <source>色の範囲</source>
        <translation>Colour range</translation>
    </message>
    <message>
        <source>抜き方向に投影した外形を塗りつぶして抜き方向から表示し、投影面積と型締力をステータスバーに示します。</source>
        <translation>Fills the outline projected along the pull direction, views it down the pull and shows the projected area and clamp force in the status bar.</translation>
    </message>
    <message>
        <source>型内圧力…</source>
        <translation>Cavity pressure…</translation>
    </message>
    <message>
        <source>型締力の計算に使う型内圧力 (MPa) を設定します。</source>
        <translation>Sets the cavity pressure (MPa) used for the clamp force.</translation>
    </message>
    <message>
        <source>型内圧力</source>
        <translation>Cavity pressure</translation>
    </message>
    <message>
        <source>距離</source>
        <translation>Distance</translation>
    </message>
    <message>
        <source>クリックした2点の距離とそのX、Y、Z成分を計測します。頂点と辺の中点に吸着します (Ctrlを押すと吸着しません)。</source>
        <translation>Measures the distance between two clicked points and its X, Y and Z parts. Snaps to corners and edge midpoints (hold Ctrl not to snap).</translation>
    </message>
    <message>
        <source>角度</source>
        <translation>Angle</translation>
    </message>
    <message>
        <source>クリックした2つの面のなす角度を計測します。</source>
        <translation>Measures the angle between two clicked faces.</translation>
    </message>
    <message>
        <source>直径</source>
        <translation>Diameter</translation>
    </message>
    <message>
        <source>縁の3点を通る円の直径と中心を計測します。Shift+クリックで縁の稜線を一周たどって計測します。</source>
        <translation>Measures the diameter and centre of the circle through three points on a rim. Shift+click follows the rim's edge loop.</translation>
    </message>
    <message>
        <source>計測クリア</source>
        <translation>Clear</translation>
    </message>
    <message>
        <source>計測結果をすべて消去します (Esc)。</source>
        <translation>Clears every measurement (Esc).</translation>
    </message>
    <message>
        <source>健全性チェック</source>
        <translation>Health check</translation>
    </message>
    <message>
        <source>穴、開いた辺、非多様体エッジ、裏返しの面、縮退した面、交差する面を調べて表示します。</source>
        <translation>Finds and shows holes, open edges, non-manifold edges, flipped facets, degenerate facets and crossing facets.</translation>
    </message>
    <message>
        <source>修復して保存…</source>
        <translation>Repair and save…</translation>
    </message>
    <message>
        <source>現在のファイルを修復して、別のSTLファイルに保存します。縮退した面と重複した面を除き、面の向きを揃え、単純な穴を塞ぎます。</source>
        <translation>Repairs the current file and saves it as another STL file: removes degenerate and duplicate facets, orients the facets consistently and fills simple holes.</translation>
    </message>
    <message>
        <source>修復して保存</source>
        <translation>Repair and save</translation>
    </message>
    <message>
        <source>問題なし</source>
        <translation>No problems</translation>
    </message>
    <message>
        <source>読み込んだファイルを修復したもので上書きしますか？</source>
        <translation>Overwrite the loaded file with the repaired one?</translation>
    </message>
    <message>
        <source>問題一覧</source>
        <translation>Problems</translation>
    </message>
    <message>
        <source>問題</source>
        <translation>Problem</translation>
    </message>
    <message>
        <source>大きさ</source>
        <translation>Size</translation>
    </message>
    <message>
        <source>健全性チェック中...</source>
        <translation>Checking mesh health...</translation>
    </message>
    <message>
        <source>閉じています</source>
        <translation>closed</translation>
    </message>
    <message>
        <source>開いています</source>
        <translation>open</translation>
    </message>
    <message>
        <source>これより薄い肉厚をマゼンタで示します:</source>
        <translation>Walls thinner than this are shown in magenta:</translation>
    </message>
    <message>
        <source>下限 (赤):</source>
        <translation>Lower end (red):</translation>
    </message>
    <message>
        <source>上限 (青):</source>
        <translation>Upper end (blue):</translation>
    </message>
    <message>
        <source>型内圧力 (MPa):</source>
        <translation>Cavity pressure (MPa):</translation>
    </message>
    <message>
        <source>0より大きい数値を入力してください。設定は変わっていません。</source>
        <translation>Enter a number above 0. The setting is unchanged.</translation>
    </message>
    <message>
        <source>修復して保存: 縮退した面 %1、重複した面 %2 を除き、裏返しの面 %3、シェル %4 を反転、穴 %5 を %6 面で塞ぎました : %7</source>
        <translation>Repair and save: removed %1 degenerate and %2 duplicate facets, turned %3 flipped facets in %4 shells, filled %5 holes with %6 facets: %7</translation>
    </message>
    <message>
        <source> (まだ開いています: 開いた辺 %1、穴 %2、非多様体エッジ %3、向きの合わない辺 %4)</source>
        <translation> (still open: %1 open edges, %2 holes, %3 non-manifold edges, %4 inconsistent edges)</translation>
    </message>
    <message>
        <source>[ 修復して保存 ]</source>
        <translation>[ Repair and save ]</translation>
    </message>
    <message>
        <source>コピー</source>
        <translation>Copy</translation>
    </message>
    <message>
        <source>計測結果をテキストとしてクリップボードにコピーします (Ctrl+C)。</source>
        <translation>Copies the measurements to the clipboard as text (Ctrl+C).</translation>
    </message>
    <message>
        <source>この面の縁に閉じた稜線が見つかりません。穴の縁の近くをクリックしてください。</source>
        <translation>No closed edge loop was found on this face's rim. Click near the rim of a hole.</translation>
    </message>
    <message>
        <source>3点が一直線上にあるため、円が決まりません。</source>
        <translation>The three points lie on one line, so they define no circle.</translation>
    </message>
    <message>
        <source>面の向きが決まらないため、角度を計測できません。</source>
        <translation>A face has no defined direction, so the angle cannot be measured.</translation>
    </message>
    <message>
        <source>%1 … 他 %2 件</source>
        <translation>%1 … %2 more</translation>
    </message>
    <message>
        <source>%1 辺</source>
        <translation>%1 edges</translation>
    </message>
    <message>
        <source>%1 面</source>
        <translation>%1 facets</translation>
    </message>
    <message>
        <source>長さ %1</source>
        <translation>length %1</translation>
    </message>
    <message>
        <source>裏返しの面</source>
        <translation>Flipped facets</translation>
    </message>
    <message>
        <source>非多様体エッジ</source>
        <translation>Non-manifold edges</translation>
    </message>
    <message>
        <source>交差</source>
        <translation>Crossing</translation>
    </message>
    <message>
        <source>面 %1 / %2</source>
        <translation>facets %1 / %2</translation>
    </message>
    <message>
        <source>面 %1: %2</source>
        <translation>facet %1: %2</translation>
    </message>
    <message>
        <source>縮退</source>
        <translation>degenerate</translation>
    </message>
    <message>
        <source>重複</source>
        <translation>duplicate</translation>
    </message>
    <message>
        <source>開いた辺</source>
        <translation>open edge</translation>
    </message>
    <message>
        <source>裏返し</source>
        <translation>flipped</translation>
    </message>
    <message>
        <source>穴</source>
        <translation>Hole</translation>
    </message>
    <message>
        <source>健全性チェック ファイル %1: %2</source>
        <translation>Health check file %1: %2</translation>
    </message>
    <message>
        <source>投影面積 %1: %2 mm², 型締力 %3 kN (%4 MPa)</source>
        <translation>Projected area %1: %2 mm², clamp force %3 kN (%4 MPa)</translation>
    </message>
    <message>
        <source>距離 %1: %2 (X %3, Y %4, Z %5)</source>
        <translation>Distance %1: %2 (X %3, Y %4, Z %5)</translation>
    </message>
    <message>
        <source>角度 %1: %2</source>
        <translation>Angle %1: %2</translation>
    </message>
    <message>
        <source>直径 %1: %2, 中心 %3</source>
        <translation>Diameter %1: %2, centre %3</translation>
    </message>
    <message>
        <source>肉厚 測定できません</source>
        <translation>Wall thickness not measurable</translation>
    </message>
    <message>
        <source>肉厚 %1 (しきい値未満)</source>
        <translation>Wall thickness %1 (below the limit)</translation>
    </message>
    <message>
        <source>肉厚 %1</source>
        <translation>Wall thickness %1</translation>
    </message>
    <message>
        <source>%1 頂点</source>
        <translation>%1 corner</translation>
    </message>
    <message>
        <source>%1 中点</source>
        <translation>%1 midpoint</translation>
    </message>
</context>
</TS>
