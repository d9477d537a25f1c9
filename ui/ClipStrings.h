/*
 * Gives each clip-export text an index and holds one row of UTF-8 strings per language, read as
 * clipStrings[language][entry]. The export dialog and the progress strip look texts up by these
 * indices. The %1 to %3 markers are filled with QString::arg, in the order noted beside each
 * index.
 */
#pragma once
// The texts of clip export by language: the export dialog and the progress strip in the title.

#include "ui/UiStrings.h"

#include <array>

// The indices must follow the order of the strings in every row of the table below. A new text
// needs its own index, a higher kClipStringCount and a string in each row.
inline constexpr int kClipTitle = 0;
inline constexpr int kClipRange = 1;  ///< %1 from, %2 to (hh:mm:ss), %3 seconds
inline constexpr int kClipNoRange = 2;
inline constexpr int kClipLossless = 3;
inline constexpr int kClipOverlay = 4;
inline constexpr int kClipMainOnly = 5;
inline constexpr int kClipAllChannels = 6;
inline constexpr int kClipSaveAs = 7;
inline constexpr int kClipBrowse = 8;
inline constexpr int kClipExport = 9;
inline constexpr int kClipCancel = 10;
inline constexpr int kClipExists = 11;
inline constexpr int kClipNoFreeName = 12;
inline constexpr int kClipExporting = 13;  ///< %1 per cent
inline constexpr int kClipDone = 14;       ///< %1 the clip's path
inline constexpr int kClipFailed = 15;     ///< %1 the export's own message
inline constexpr int kClipCancelled = 16;
inline constexpr int kClipBusy = 17;
inline constexpr int kClipNoRecording = 18;
// This count sets the length of each row, so it must equal the number of indices above.
inline constexpr int kClipStringCount = 19;

/// clipStrings[language][entry], UTF-8.
inline constexpr std::array<std::array<const char*, kClipStringCount>, kLanguageCount> clipStrings{{
    {"Export clip", "From %1 to %2 (%3 s)",
     "No range is set: press I at its start and O at its end, or X around a G-sensor event.",
     "Lossless: the recording's own picture and sound", "With overlay: time, speed and place drawn in",
     "Main channel only", "All channels side by side", "Save as:", "Browse…", "Export", "Cancel",
     "That file exists: a free name is proposed.", "That file exists and no free name was found: choose another.",
     "Exporting… %1%", "Clip saved: %1", "Export failed: %1", "Export cancelled.", "An export is running.",
     "No recording is playing."},
    {"导出片段", "从 %1 到 %2（%3 秒）", "尚未设定范围：在开始处按 I，在结束处按 O，或按 X 选取 G-sensor 事件前后。",
     "无损：录像原有的画面与声音", "叠加信息：画面中显示时间、速度和位置", "仅主画面", "所有画面并排", "保存为：",
     "浏览…", "导出", "取消", "该文件已存在：已改用新的名称。", "该文件已存在且找不到可用的名称：请另选。",
     "正在导出… %1%", "片段已保存：%1", "导出失败：%1", "导出已取消。", "正在导出另一个片段。", "没有正在播放的录像。"},
    {"匯出片段", "從 %1 到 %2（%3 秒）", "尚未設定範圍：在開始處按 I，在結束處按 O，或按 X 選取 G-sensor 事件前後。",
     "無損：錄影原有的畫面與聲音", "疊加資訊：畫面中顯示時間、速度和位置", "僅主畫面", "所有畫面並排", "儲存為：",
     "瀏覽…", "匯出", "取消", "該檔案已存在：已改用新的名稱。", "該檔案已存在且找不到可用的名稱：請另選。",
     "正在匯出… %1%", "片段已儲存：%1", "匯出失敗：%1", "匯出已取消。", "正在匯出另一個片段。", "沒有正在播放的錄影。"},
}};
