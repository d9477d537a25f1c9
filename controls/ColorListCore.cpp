/*
 * Window-free helpers of the colour list: the per-row colour record, the check of the column
 * setup, pixel widths from percentages, the cells of a recording row, the choice of a row's look
 * and the x positions of the grid lines.
 */
#include "controls/ColorListCore.h"

#include <algorithm>

CMyLParam::CMyLParam(int count, QColor windowColour, QColor windowTextColour) : cellCount(std::max(count, 0))
{
    // fill with a size also resizes each list to cellCount entries.
    cellBackColours.fill(windowColour, cellCount);
    cellTextColours.fill(windowTextColour, cellCount);
}

// Missing input is reported before counts, and the title count before the width count.
CreateColumnsResult CheckColumns(const std::optional<QStringList>& titles,
                                 const std::optional<std::vector<std::uint8_t>>& widths, int columnCount)
{
    if (!titles || !widths)
        return ColumnsMissing;
    if (titles->size() != columnCount)
        return ColumnTitleCountWrong;
    if (static_cast<qsizetype>(widths->size()) != titles->size())
        return ColumnWidthCountWrong;
    return ColumnsCreated;
}

std::vector<int> ColumnWidths(int listWidth, const std::vector<std::uint8_t>& percentages)
{
    // Computed in 64 bits; for a list 420 wide, 25 percent gives 400 * 25 / 100 = 100 pixels.
    const long long total = std::max(0LL, static_cast<long long>(listWidth) - 20);
    std::vector<int> widths;
    widths.reserve(percentages.size());
    for (std::uint8_t percent : percentages)
        widths.push_back(static_cast<int>(total * percent / 100));
    return widths;
}

QStringList RecordingCells(const QString& filePath, const QString& dateText, const QString& channels)
{
    // With no slash lastIndexOf gives -1, so the whole path is kept; backslashes are not treated
    // as separators.
    QString title = filePath.mid(filePath.lastIndexOf(QLatin1Char('/')) + 1);
    const qsizetype dot = title.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0)
        title.truncate(dot);
    if (!channels.isEmpty())
        title += QStringLiteral(" (") + channels + u')';
    // A date text shorter than 12 characters leaves the third cell empty.
    return {title, dateText.left(10), dateText.mid(11)};
}

int ChooseLook(DrawAction action, bool highlighted, bool listFocused, bool focusRow)
{
    switch (action) {
    case DrawAction::FocusChanged:
        // On a focus change, a list without focus gives look 4 to every row it is asked about,
        // selected or not.
        if (!listFocused)
            return 4;
        return focusRow ? 1 : highlighted ? 2 : 3;
    case DrawAction::SelectionChanged:
        if (highlighted)
            return listFocused ? 2 : 4;
        return 3;
    case DrawAction::Entire: break;
    }
    // For a whole redraw, a list without focus shows selected rows as 4 and others as 3.
    if (!listFocused)
        return highlighted ? 4 : 3;
    return focusRow ? 1 : highlighted ? 2 : 3;
}

// Widths 100, 80, 60 with no scroll and a right edge of 200 give 99 and 179; the third sum, 240,
// stops the loop.
std::vector<int> GridLineXs(const std::vector<int>& columnWidths, int scrollX, int clientRight)
{
    std::vector<int> xs;
    long long x = -static_cast<long long>(scrollX);
    for (int w : columnWidths) {
        x += w;
        if (x >= clientRight)
            break;
        xs.push_back(static_cast<int>(x - 1));
    }
    return xs;
}
