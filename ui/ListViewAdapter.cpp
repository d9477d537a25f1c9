/*
 * ListViewAdapter passes rows and cell colours straight to one colour list control. Colours cross
 * the boundary as packed 0x00BBGGRR integers and are converted to and from QColor at each call.
 */
#include "ui/ListViewAdapter.h"

#include "controls/ColorListCtrl.h"

QColor ColourFromRef(std::uint32_t colourRef)
{
    // Red is the low byte and the top byte is ignored. For example, 0x00336699 gives red 0x99,
    // green 0x66 and blue 0x33; RefFromColour packs it back the same way.
    return QColor(static_cast<int>(colourRef & 0xFF), static_cast<int>((colourRef >> 8) & 0xFF),
                  static_cast<int>((colourRef >> 16) & 0xFF));
}

std::uint32_t RefFromColour(const QColor& colour)
{
    return static_cast<std::uint32_t>(colour.red()) | (static_cast<std::uint32_t>(colour.green()) << 8) |
           (static_cast<std::uint32_t>(colour.blue()) << 16);
}

void ListViewAdapter::DeleteAllRows() { list_.DeleteAllRows(); }

void ListViewAdapter::AddRecordingRow(const QString& filePath, const QString& dateText, bool highlighted, int row,
                                      const QString& channels)
{
    list_.AddRecordingRow(filePath, dateText, highlighted, row, channels);
}

bool ListViewAdapter::SetCellBackground(int row, int column, std::uint32_t colour)
{
    // The control takes the colour before the column, and any nonzero return becomes true.
    return list_.SetCellBackground(row, ColourFromRef(colour), column) != 0;
}

std::uint32_t ListViewAdapter::WindowColour() const { return RefFromColour(list_.systemColour(ListColour::Window)); }
